#pragma once

#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QVariant>

// A table for the standard output: tab-separated columns under a header line, or a JSON array of
// objects. Text is UTF-8. In the tab-separated form a tab, line break or backslash inside a value is
// written as \t, \n or \\, so that every record stays on one line.
class CTableOutput {
public:
    CTableOutput(const QStringList& columns, bool json);

    // One record; numbers and booleans stay numbers and booleans in JSON.
    void AddRow(const QVariantList& values);
    // Writes the table to the standard output.
    void Print() const;

private:
    QStringList m_columns;
    bool m_json;
    QList<QVariantList> m_rows;
};

// One line "albrevo-cli: text" on the standard error stream, without control characters.
void PrintError(const QString& text);
