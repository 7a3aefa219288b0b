/*
 * A test platform rooted in one folder. The constructor creates the desktop, temporary and cache
 * folders under that root. Opening urls and starting processes only appends to the public lists
 * and returns the configured results.
 */
#include "recordingplatform.h"

#include <QDir>

CRecordingPlatform::CRecordingPlatform(const QString& root) : m_root(root)
{
    // Created up front so the code under test finds these folders existing, as on a real machine.
    QDir().mkpath(DesktopFolder());
    QDir().mkpath(SystemTempFolder());
    QDir().mkpath(CacheFolder());
}

int CRecordingPlatform::OpenUrl(const QString& urlOrPath)
{
    openedUrls.append(urlOrPath);
    // The test chooses the outcome through openResult, so failure paths can be driven without
    // opening anything.
    return openResult;
}

bool CRecordingPlatform::StartProcess(const QString& program, const QStringList& arguments)
{
    startedProcesses.append({program, arguments});
    return startResult;
}

QString CRecordingPlatform::ProgramPath() const
{
    // An empty programPath falls back to the base platform's answer.
    return programPath.isEmpty() ? CPlatform::ProgramPath() : programPath;
}
