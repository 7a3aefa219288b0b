#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// The bytes as Windows-1252 text, ending before the first zero byte.
QString ReadStreamAsText(const QByteArray& bytes);
// A decimal number as the protocol reads it: leading blanks and a sign are accepted, the number ends
// at the first character that is not a digit, and text without a number gives 0.
int ParseDecimal(QStringView text);
