/*
 * Converts between text and Windows-1252 bytes and builds the service's password hash. Both
 * directions go through one 32-entry table for the bytes 0x80 to 0x9F; every other byte maps to
 * the code point of the same value. PasswordHash chains encoding, byte lower-casing and MD5.
 */
#include "codepage.h"

#include <array>

#include <QCryptographicHash>

namespace {

// Unicode code points of the bytes 0x80 to 0x9F. The unassigned five keep their own value.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t ByteToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return kHighControls[byte - 0x80];
    }
    return byte;
}

// Reverse of ByteToUnicode: a linear search of the 32 table entries; -1 when no byte holds the
// unit.
int UnicodeToByte(char16_t unit)
{
    if (unit < 0x80 || (unit >= 0xA0 && unit <= 0xFF)) {
        return unit;
    }
    for (size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == unit) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

} // namespace

QString DecodeCp1252(QByteArrayView bytes)
{
    // Left uninitialised because the loop writes every position.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        out[i] = QChar(ByteToUnicode(static_cast<unsigned char>(bytes[i])));
    }
    return text;
}

QByteArray EncodeCp1252(QStringView text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A surrogate pair is one character the code page cannot hold: one "?".
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            bytes.append('?');
            continue;
        }
        const int byte = UnicodeToByte(c.unicode());
        bytes.append(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return bytes;
}

QByteArray LowerCp1252(QByteArrayView bytes)
{
    QByteArray lower(bytes.data(), bytes.size());
    for (char& ch : lower) {
        const auto byte = static_cast<unsigned char>(ch);
        // Example: 'A' 0x41 becomes 0x61, 0xC9 becomes 0xE9.
        if ((byte >= 'A' && byte <= 'Z') || (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7)) {
            ch = static_cast<char>(byte + 0x20);
        } else if (byte == 0x8A || byte == 0x8C || byte == 0x8E) {
            ch = static_cast<char>(byte + 0x10);
        } else if (byte == 0x9F) {
            // Its lower case is 0xFF, not 0x9F plus an offset.
            ch = static_cast<char>(0xFF);
        }
    }
    return lower;
}

QString PasswordHash(QStringView password)
{
    // Lower-casing happens on the encoded bytes, so only letters the code page holds are lowered;
    // toHex gives 32 lower-case hexadecimal digits.
    const QByteArray digest =
        QCryptographicHash::hash(LowerCp1252(EncodeCp1252(password)), QCryptographicHash::Md5);
    return QString::fromLatin1(digest.toHex());
}
