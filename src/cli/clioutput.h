#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table for the standard output: tab-separated columns under a header line, or a JSON array of
// objects. Text is UTF-8. In the tab-separated form every record stays on one line and no control
// character reaches the terminal (titles and names come from other members): a tab, line feed,
// carriage return or backslash inside a value is written as \t, \n, \r or \\, and any other control
// character (U+0000 to U+001F, U+007F to U+009F) as \xHH, its code in two hexadecimal digits.
class CTableOutput {
public:
    CTableOutput(const QStringList& columns, bool json);

    // One record; numbers and booleans stay numbers and booleans in JSON.
    void AddRow(const QVariantList& values);
    // The table as it is printed.
    QByteArray Text() const;
    // Writes the table to the standard output.
    void Print() const;

private:
    QStringList m_columns;
    bool m_json;
    QList<QVariantList> m_rows;
};

// One line "albrevo-cli: text" on the standard error stream, without control characters.
void PrintError(const QString& text);
