/*
 * Splits text at a delimiter, writes integers with thousands commas, and fills printf-like
 * placeholders from a list of strings; the list-returning SplitString wraps the one that fills a
 * caller's list.
 */
#include "textformat.h"

using namespace Qt::StringLiterals;

void SplitString(const QString& text, const QString& delimiter, QStringList& pieces)
{
    pieces.clear();
    // The skip is one character, not the delimiter's length: ",,a" with "," gives "" and "a".
    qsizetype position = (!delimiter.isEmpty() && text.startsWith(delimiter)) ? 1 : 0;
    // A do-while, so an empty text still yields one empty piece.
    do {
        // An empty delimiter takes the whole rest as one piece.
        const qsizetype next = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, position);
        if (next < 0) {
            pieces.append(text.mid(position));
            position = text.size();
        } else {
            pieces.append(text.mid(position, next - position));
            position = next + delimiter.size();
        }
    } while (position < text.size());
}

QStringList SplitString(const QString& text, const QString& delimiter)
{
    QStringList pieces;
    SplitString(text, delimiter, pieces);
    return pieces;
}

QString FormatWithThousands(int number)
{
    // Widened first, so negating INT_MIN cannot overflow.
    const long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    QString digits = QString::number(magnitude);
    // Inserting from the right keeps earlier positions valid: "1234567" gets commas at 4, then 1,
    // giving "1,234,567".
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return number < 0 ? u'(' + digits + u')' : digits;
}

QString FormatText(const QString& format, const QStringList& arguments)
{
    QString result;
    result.reserve(format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A "%" as the last character, or before any other letter, is copied as is.
        if (format[i] == u'%' && i + 1 < format.size()) {
            const QChar kind = format[i + 1];
            if (kind == u'%') {
                result.append(u'%');
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'd' || kind == u'i') {
                // A missing argument gives empty text but still uses up its place.
                if (next < arguments.size()) {
                    result.append(arguments[next]);
                }
                ++next;
                ++i;
                continue;
            }
        }
        result.append(format[i]);
    }
    return result;
}
