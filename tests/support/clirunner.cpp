/*
 * Runs the built albrevo-cli as a child process in an environment of its own, and collects its
 * exit code and both output streams; Rows splits that output into tab-separated fields.
 */
#include "clirunner.h"

#include <QProcess>

using namespace Qt::StringLiterals;

QList<QStringList> CCliResult::Rows() const
{
    QList<QStringList> rows;
    for (const QString& line : out.split(u'\n', Qt::SkipEmptyParts)) {
        rows.append(line.split(u'\t'));
    }
    return rows;
}

CCliRunner::CCliRunner(const QString& root) : environment(QProcessEnvironment::systemEnvironment())
{
    environment.insert(u"HOME"_s, root + u"/home"_s);
    environment.insert(u"XDG_CONFIG_HOME"_s, root + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, root + u"/cache"_s);
    // The true command exits at once, so a run that opens a web page opens nothing.
    environment.insert(u"BROWSER"_s, u"true"_s);
    // Otherwise a password set in the real user's environment would reach every run.
    environment.remove(u"ALBREVO_PASSWORD"_s);
}

QString CCliRunner::BinaryPath()
{
    return QStringLiteral(ALBREVO_BINARY_DIR "/src/cli/albrevo-cli");
}

CCliResult CCliRunner::Run(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(BinaryPath(), arguments);
    CCliResult result;
    // On timeout the process is killed and waited for; the result keeps exit code -1 and its
    // output is dropped.
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        result.err = u"albrevo-cli did not finish"_s;
        return result;
    }
    // A crash also gives -1, so it cannot pass as a run that exited with 0.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    return result;
}
