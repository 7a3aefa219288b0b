/*
 * Builds the command line's standard output and error lines. CTableOutput only stores rows in the
 * order AddRow receives them. Text renders them either as an indented JSON array of objects keyed
 * by column name, or as a tab-separated header followed by one line per row, each cell passed
 * through Escape. Print writes that text to stdout and flushes it. PrintError filters its text
 * through TerminalSafe before writing it to stderr.
 */
#include "clioutput.h"

#include <cstdio>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/quietuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// Handles each UTF-16 unit on its own: "a<TAB>b" becomes "a\tb", and U+001B or U+009B become
// "\x1B" or "\x9B", in uppercase and padded to two digits.
QString Escape(const QString& text)
{
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        switch (u) {
        case u'\\':
            escaped += u"\\\\"_s;
            break;
        case u'\t':
            escaped += u"\\t"_s;
            break;
        case u'\n':
            escaped += u"\\n"_s;
            break;
        case u'\r':
            escaped += u"\\r"_s;
            break;
        default:
            // ESC, CSI (also as U+009B) and their kind would let a title rewrite the member's terminal.
            if (u < 0x20 || (u >= 0x7f && u <= 0x9f)) {
                escaped += u"\\x"_s + QString::number(u, 16).toUpper().rightJustified(2, u'0');
            } else {
                escaped += c;
            }
        }
    }
    return escaped;
}

// Booleans print as 1 or 0 instead of QVariant's "true" or "false"; every other value uses
// QVariant::toString.
QString AsText(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool() ? u"1"_s : u"0"_s;
    }
    return value.toString();
}

} // namespace

CTableOutput::CTableOutput(const QStringList& columns, bool json) : m_columns(columns), m_json(json) {}

void CTableOutput::AddRow(const QVariantList& values)
{
    m_rows.append(values);
}

QByteArray CTableOutput::Text() const
{
    QByteArray out;
    if (m_json) {
        QJsonArray array;
        for (const QVariantList& row : m_rows) {
            QJsonObject object;
            // A row shorter or longer than the header is cut to the shorter of the two in JSON,
            // while the tab-separated form below writes every value of the row.
            for (qsizetype i = 0; i < m_columns.size() && i < row.size(); ++i) {
                object.insert(m_columns[i], QJsonValue::fromVariant(row[i]));
            }
            array.append(object);
        }
        out = QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        // Column names are written as given, without Escape.
        out = m_columns.join(u'\t').toUtf8() + '\n';
        for (const QVariantList& row : m_rows) {
            QStringList cells;
            for (const QVariant& value : row) {
                cells.append(Escape(AsText(value)));
            }
            out += cells.join(u'\t').toUtf8() + '\n';
        }
    }
    return out;
}

void CTableOutput::Print() const
{
    const QByteArray out = Text();
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text)
{
    // Much of what is said here comes from the service (an update's text, album titles).
    std::fprintf(stderr, "albrevo-cli: %s\n",
                 CQuietUserInteraction::TerminalSafe(text, true).toLocal8Bit().constData());
}
