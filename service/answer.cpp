/*
 * Holds a command answer as a success flag plus an ordered list of key/value lines and turns it
 * into wire bytes. Set keeps one line per key, while SetRecord only appends. Encode writes the
 * status line first, then every line with its value passed through EscapeAnswerValue.
 */
#include "answer.h"

#include "platform/codepage.h"

using namespace Qt::StringLiterals;

CAnswer CAnswer::Success()
{
    return CAnswer(true);
}

CAnswer CAnswer::Failure(const QString& error, const QString& url, const QString& urlMessage)
{
    CAnswer answer(false);
    answer.Set(u"Error"_s, error);
    if (!url.isEmpty()) {
        answer.Set(u"URL"_s, url);
        answer.Set(u"URLMessage"_s, urlMessage);
    }
    return answer;
}

QString CAnswer::ErrorText() const
{
    for (const auto& line : m_lines) {
        if (line.first == u"Error"_s) {
            return line.second;
        }
    }
    return QString();
}

// An existing key keeps its place and only its value changes: Set("Error", "a") then Set("Error",
// "b") leaves one line, "Error||b".
CAnswer& CAnswer::Set(const QString& key, const QString& value)
{
    for (auto& line : m_lines) {
        if (line.first == key) {
            line.second = value;
            return *this;
        }
    }
    m_lines.append({key, value});
    return *this;
}

CAnswer& CAnswer::Set(const QString& key, qint64 value)
{
    return Set(key, QString::number(value));
}

CAnswer& CAnswer::SetRecord(const QString& field, int index, const QString& value)
{
    // Duplicates are not searched for, so the same field and index given twice yield two lines.
    m_lines.append({field + u'_' + QString::number(index), value});
    return *this;
}

CAnswer& CAnswer::SetRecord(const QString& field, int index, qint64 value)
{
    return SetRecord(field, index, QString::number(value));
}

QByteArray CAnswer::Encode(QByteArrayView lineEnd) const
{
    QByteArray bytes = m_success ? "1" : "0";
    bytes.append(lineEnd);
    for (const auto& [key, value] : m_lines) {
        bytes.append(EncodeCp1252(key));
        bytes.append("||");
        bytes.append(EncodeCp1252(EscapeAnswerValue(value)));
        bytes.append(lineEnd);
    }
    return bytes;
}

QString EscapeAnswerValue(const QString& value)
{
    QString escaped = value;
    // CR LF is replaced before lone LF and CR, so one break becomes one "<br>" rather than two.
    escaped.replace(u"\r\n"_s, u"<br>"_s);
    escaped.replace(u'\n', u"<br>"_s);
    escaped.replace(u'\r', u"<br>"_s);
    // One pass can leave a "||": "|||" becomes "| ||", and only the second pass gives "| | |".
    while (escaped.contains(u"||"_s)) {
        escaped.replace(u"||"_s, u"| |"_s);
    }
    return escaped;
}
