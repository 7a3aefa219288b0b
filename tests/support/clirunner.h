#pragma once

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// What one run of albrevo-cli gave.
struct CCliResult {
    int exitCode = -1;
    QString out;
    QString err;

    // The lines of tab-separated output, each cut at its tabs; the header first.
    QList<QStringList> Rows() const;
};

// Runs the build's albrevo-cli as a script would: a real process whose settings, cache, home and
// desktop lie inside a test folder, never the real user's. The browser it may open only records
// nothing ("true") unless a test names another.
class CCliRunner {
public:
    explicit CCliRunner(const QString& root);

    CCliResult Run(const QStringList& arguments, int timeoutMs = 180000) const;

    // The environment of every run; tests add to it (ALBREVO_PASSWORD, BROWSER...).
    QProcessEnvironment environment;

    static QString BinaryPath();
};
