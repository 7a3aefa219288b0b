/*
 * Turns protocol bytes into text and reads decimal numbers the protocol's lenient way.
 */
#include "wiretext.h"

#include <algorithm>
#include <climits>

#include "platform/codepage.h"

QString ReadStreamAsText(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return DecodeCp1252(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes.constData(), nul));
}

int ParseDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                               text[i] == u'\v' || text[i] == u'\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        // Capping at INT_MAX + 1 keeps long digit runs from overflowing and still lets
        // "-2147483648" reach INT_MIN.
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    // A positive capped value comes out as INT_MAX: "99999999999" gives INT_MAX.
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}
