/*
 * Parses the name-value pairs of a command from a raw query or a form body into an ordered list,
 * with a hash from each name to its position. Values are read back as raw bytes, as Windows-1252
 * text or as a checked 32-bit number. Both parsers feed Set, so a repeated name, in either source
 * or through Merge, overwrites the earlier value in place. PercentDecode and NameSpellings serve
 * form bodies and member-name lookups.
 */
#include "requestfields.h"

#include <limits>

#include <QStringDecoder>

#include "platform/codepage.h"

namespace {

// Cuts one "name=value" piece; a piece without "=" is a name with an empty value.
QPair<QByteArray, QByteArray> SplitPair(QByteArrayView piece)
{
    const qsizetype equals = piece.indexOf('=');
    if (equals < 0) {
        return {piece.toByteArray(), QByteArray()};
    }
    return {piece.first(equals).toByteArray(), piece.sliced(equals + 1).toByteArray()};
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    // Returns -1 for any character that is not a hex digit, which PercentDecode treats as no
    // escape.
    return -1;
}

} // namespace

CRequestFields CRequestFields::FromQuery(QByteArrayView query)
{
    CRequestFields fields;
    qsizetype start = 0;
    while (start < query.size()) {
        const QByteArrayView rest = query.sliced(start);
        qsizetype end = -1;
        // Free-text fields end only where the client's next fixed field begins.
        if (rest.startsWith("u=")) {
            // The search covers the whole rest of the query, so "u=a&b&p=x" gives end 5 and the
            // pair "u", "a&b".
            end = rest.lastIndexOf("&p=");
        } else if (rest.startsWith("favoriteUser=")) {
            end = rest.lastIndexOf("&c=");
        }
        // The marker search gives -1 when the marker is missing; the piece then ends at the first
        // "&", as any other piece does.
        if (end <= 0) {
            end = rest.indexOf('&');
        }
        if (end < 0) {
            end = rest.size();
        }
        // An empty piece, as between "&&", adds no field.
        if (end > 0) {
            const auto [name, value] = SplitPair(rest.first(end));
            fields.Set(name, value);
        }
        start += end + 1;
    }
    return fields;
}

CRequestFields CRequestFields::FromUrlEncoded(QByteArrayView body)
{
    CRequestFields fields;
    for (const QByteArray& piece : body.toByteArray().split('&')) {
        if (piece.isEmpty()) {
            continue;
        }
        QByteArray plus = piece;
        // Plus signs become blanks before percent-decoding, so an escaped "%2B" still yields "+".
        plus.replace('+', ' ');
        const auto [name, value] = SplitPair(plus);
        fields.Set(PercentDecode(name), PercentDecode(value));
    }
    return fields;
}

void CRequestFields::Set(const QByteArray& name, const QByteArray& value)
{
    const qsizetype index = IndexOf(name);
    if (index >= 0) {
        m_fields[index].second = value;
        return;
    }
    // The new name's index is the list size before the append, which is its place once appended.
    m_index.insert(name, m_fields.size());
    m_fields.append({name, value});
}

void CRequestFields::Merge(const CRequestFields& other)
{
    for (const auto& [name, value] : other.m_fields) {
        Set(name, value);
    }
}

qsizetype CRequestFields::IndexOf(QByteArrayView name) const
{
    // A view of the caller's bytes serves as the key without copying them.
    return m_index.value(QByteArray::fromRawData(name.data(), name.size()), -1);
}

bool CRequestFields::Has(QByteArrayView name) const
{
    return IndexOf(name) >= 0;
}

QByteArray CRequestFields::Raw(QByteArrayView name) const
{
    const qsizetype index = IndexOf(name);
    return index < 0 ? QByteArray() : m_fields[index].second;
}

QString CRequestFields::Text(QByteArrayView name) const
{
    return DecodeCp1252(Raw(name));
}

std::optional<qint32> CRequestFields::Number(QByteArrayView name) const
{
    if (!Has(name)) {
        return std::nullopt;
    }
    const QByteArray raw = Raw(name);
    qsizetype i = 0;
    bool negative = false;
    if (i < raw.size() && (raw[i] == '-' || raw[i] == '+')) {
        negative = raw[i] == '-';
        ++i;
    }
    // An empty value, a lone sign or more than ten digits is refused; ten digits cannot overflow
    // qint64.
    if (i == raw.size() || raw.size() - i > 10) {
        return std::nullopt;
    }
    qint64 value = 0;
    for (; i < raw.size(); ++i) {
        if (raw[i] < '0' || raw[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (raw[i] - '0');
    }
    value = negative ? -value : value;
    // "-2147483648" is kept, while "2147483648" passes the digit count but fails this range check.
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
        return std::nullopt;
    }
    return static_cast<qint32>(value);
}

QByteArray PercentDecode(QByteArrayView text)
{
    QByteArray decoded;
    decoded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Both hex digits must be present, so a trailing "%4" stays as it is.
        if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
            HexValue(text[i + 2]) >= 0) {
            decoded.append(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
            i += 2;
        } else {
            decoded.append(text[i]);
        }
    }
    return decoded;
}

QList<QString> NameSpellings(const QByteArray& raw)
{
    QList<QString> spellings{DecodeCp1252(raw)};
    if (raw.contains('%')) {
        const QByteArray decoded = PercentDecode(raw);
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = utf8.decode(decoded);
        if (utf8.hasError()) {
            text = DecodeCp1252(decoded);
        }
        // A raw name whose "%" starts no escape, such as "a%b", decodes to the same text and is
        // listed once.
        if (!spellings.contains(text)) {
            spellings.append(text);
        }
    }
    return spellings;
}
