#pragma once

#include <QByteArray>
#include <QString>

// Text crosses the wire as Windows-1252. These conversions are exact in both directions: the five
// bytes the code page leaves unassigned map to the C1 controls of the same value, so no byte is lost
// on a round trip.

// Bytes to text.
QString DecodeCp1252(QByteArrayView bytes);

// Text to bytes; a character the code page cannot hold becomes "?".
QByteArray EncodeCp1252(QStringView text);

// Lower-cases bytes the way Windows-1252 does: A-Z, 0xC0-0xDE except 0xD7, and the three letters
// Š Œ Ž (0x8A 0x8C 0x8E) and Ÿ (0x9F).
QByteArray LowerCp1252(QByteArrayView bytes);

// The password hash the service expects: the lower-case hexadecimal MD5 of the lower-cased
// Windows-1252 bytes of the password.
QString PasswordHash(QStringView password);
