#pragma once

#include <exception>

#include <QByteArray>
#include <QHash>
#include <QString>

// One service answer as keys and values. Keys compare with case; a key set again keeps its last value.
using ResponseMap = QHash<QString, QString>;

// Keys every answer may carry.
namespace answerkeys {
inline const QString EntireSource = QStringLiteral("Entire Source");
inline const QString Error = QStringLiteral("Error");
inline const QString Url = QStringLiteral("URL");
inline const QString UrlMessage = QStringLiteral("URLMessage");
} // namespace answerkeys

// Reads an answer body into the map and tells whether the service reported success: the body is
// Windows-1252 text up to its first zero byte, cut into lines at every LF (a CR before it stays);
// success means the first line is exactly "1" and the exchange was not cancelled. Every line is
// "key||value[||ignored]"; "<br>" in a value stands for a line break. The whole text is also kept
// under "Entire Source".
bool ParseAnswer(const QByteArray& body, bool cancelled, ResponseMap& map);

// A record field missing from an answer. The operation that reads the list catches it.
class CParseError : public std::exception {
public:
    const char* what() const noexcept override { return "missing record field"; }
};

// Field of record number index: the value of "FIELD_index". A missing "ID" reads as empty (it ends
// the list); any other missing field sets "Error" to the parse error text naming the key and throws
// CParseError.
QString GetIndexedValue(ResponseMap& map, const QString& field, int index);
// The same, read as a decimal number.
int GetIndexedNumber(ResponseMap& map, const QString& field, int index);
