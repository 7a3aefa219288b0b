#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Full path of the running program file.
QString GetProgramPath();
// That path up to and including its last "/".
QString GetProgramFolder();
// The member's private temporary-files folder, with a trailing "/". It is created owner-only, and a
// folder of that name that is a symbolic link or belongs to somebody else is never used.
QString GetTempFolder();
// The member's desktop folder, with a trailing "/".
QString GetDesktopFolder();
// A fresh unique file name with the prefix "afx" in GetTempFolder() + "VelmoraAfx/". The file itself
// does not exist when the name is returned.
QString MakeTempFileName();
// A new empty file "afxXXXXXX.jpg" in the same folder, created at once so that nobody else can take
// the name, readable and writable by the member only. Empty when none could be created.
QString MakeTempJpegFileName();
// The text after the last "/", cut at its last "." (the whole name when it has no ".").
QString GetFileTitle(const QString& path);
// The pieces of a text between occurrences of a delimiter. The scan starts at position 1 when the
// text begins with the delimiter; a trailing delimiter gives no empty last piece, two adjacent ones
// give an empty piece, and an empty text gives one empty piece.
void SplitString(const QString& text, const QString& delimiter, QStringList& pieces);
QStringList SplitString(const QString& text, const QString& delimiter);
// The bytes as Windows-1252 text, ending before the first zero byte.
QString ReadStreamAsText(const QByteArray& bytes);
// Opens a url or a file in the browser; a result above 32 means success.
int OpenUrlInBrowser(const QString& urlOrPath);
// Bits per pixel of the screen.
int GetScreenColorDepth();
// The 215 colours of the shared drawing palette (the 6x6x6 cube without white), for screens of 8 bits
// or fewer, as 0xAARRGGBB values (QRgb); empty when its resource is missing.
const QList<quint32>& GetSharedPalette();
// Decimal text with "," between groups of three digits; a negative number is written in parentheses.
QString FormatWithThousands(int number);
// The proxy settings: returns whether a proxy is used; the port is 0 when not a number.
bool ReadProxySettings(QString& server, int& port);
// A decimal number as the protocol reads it: leading blanks and a sign are accepted, the number ends
// at the first character that is not a digit, and text without a number gives 0.
int ParseDecimal(QStringView text);
// Fills "%s", "%d" and "%i" of a numbered text with the arguments in order ("%%" is a "%").
QString FormatText(const QString& format, const QStringList& arguments);
