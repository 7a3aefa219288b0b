#include "clioutput.h"

#include <cstdio>

#include <QJsonDocument>
#include <QJsonObject>

#include "app/quietuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

QString Escape(QString text)
{
    text.replace(u'\\', u"\\\\"_s);
    text.replace(u'\t', u"\\t"_s);
    text.replace(u'\n', u"\\n"_s);
    text.replace(u'\r', u"\\r"_s);
    return text;
}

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

void CTableOutput::Print() const
{
    QByteArray out;
    if (m_json) {
        QJsonArray array;
        for (const QVariantList& row : m_rows) {
            QJsonObject object;
            for (qsizetype i = 0; i < m_columns.size() && i < row.size(); ++i) {
                object.insert(m_columns[i], QJsonValue::fromVariant(row[i]));
            }
            array.append(object);
        }
        out = QJsonDocument(array).toJson(QJsonDocument::Indented);
    } else {
        out = m_columns.join(u'\t').toUtf8() + '\n';
        for (const QVariantList& row : m_rows) {
            QStringList cells;
            for (const QVariant& value : row) {
                cells.append(Escape(AsText(value)));
            }
            out += cells.join(u'\t').toUtf8() + '\n';
        }
    }
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fflush(stdout);
}

void PrintError(const QString& text)
{
    // Much of what is said here comes from the service (an update's text, album titles).
    std::fprintf(stderr, "albrevo-cli: %s\n",
                 CQuietUserInteraction::TerminalSafe(text, true).toLocal8Bit().constData());
}
