/*
 * Turns the service's line-based answers into a ResponseMap and reads indexed record fields from
 * it. ParseAnswer fills the map. GetIndexedValue and GetIndexedNumber then look up keys such as
 * "TITLE_3", and throw CParseError for a missing field so that a list reader can stop.
 */
#include "answerformat.h"

#include "app/textformat.h"
#include "app/wiretext.h"
#include "app/stringtable.h"

using namespace Qt::StringLiterals;

bool ParseAnswer(const QByteArray& body, bool cancelled, ResponseMap& map)
{
    const QString text = ReadStreamAsText(body);
    map.clear();
    const QStringList lines = SplitString(text, u"\n"_s);
    // Success is decided before the loop. A cancelled exchange fails and leaves only the whole
    // text in the map.
    const bool success = !lines.isEmpty() && lines.first() == u"1"_s && !cancelled;
    map.insert(answerkeys::EntireSource, text);
    QStringList pieces;
    for (const QString& line : lines) {
        if (cancelled) {
            break;
        }
        SplitString(line, u"||"_s, pieces);
        if (pieces.isEmpty()) {
            continue;
        }
        // A line without "||" is stored as a key with an empty value: the success line "1" becomes
        // key "1", and "a||b||c" stores a → b.
        QString value = pieces.size() > 1 ? pieces[1] : QString();
        value.replace(u"<br>"_s, u"\n"_s);
        map.insert(pieces[0], value);
    }
    return success;
}

QString GetIndexedValue(ResponseMap& map, const QString& field, int index)
{
    const QString key = field + u'_' + QString::number(index);
    const auto found = map.constFind(key);
    if (found != map.constEnd()) {
        return found.value();
    }
    // A missing ID is the normal end of a list, so it neither sets Error nor throws.
    if (field == u"ID"_s) {
        return {};
    }
    map.insert(answerkeys::Error, LoadString(ids::ParseError) + u" ("_s + key + u')');
    throw CParseError();
}

int GetIndexedNumber(ResponseMap& map, const QString& field, int index)
{
    return ParseDecimal(GetIndexedValue(map, field, index));
}
