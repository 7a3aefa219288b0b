#pragma once

#include <QString>
#include <QStringList>

// The pieces of a text between occurrences of a delimiter. The scan starts at position 1 when the
// text begins with the delimiter; a trailing delimiter gives no empty last piece, two adjacent ones
// give an empty piece, and an empty text gives one empty piece.
void SplitString(const QString& text, const QString& delimiter, QStringList& pieces);
QStringList SplitString(const QString& text, const QString& delimiter);
// Decimal text with "," between groups of three digits; a negative number is written in parentheses.
QString FormatWithThousands(int number);
// Fills "%s", "%d" and "%i" of a numbered text with the arguments in order ("%%" is a "%").
QString FormatText(const QString& format, const QStringList& arguments);
