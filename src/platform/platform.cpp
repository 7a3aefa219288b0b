/*
 * Implements the default platform on a desktop, and keeps the process-wide platform: Platform()
 * returns the installed one or a static default, and SetPlatform swaps in a new one.
 */
#include "platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

using namespace Qt::StringLiterals;

int CPlatform::OpenUrl(const QString& urlOrPath)
{
    // A relative path is resolved against the current folder; any text that is not a url is taken
    // as a local file.
    const QUrl url = QUrl::fromUserInput(urlOrPath, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        return kFileNotFound;
    }
    // A local file is handed over as a plain path; other urls are passed on as the caller wrote
    // them.
    const QString target = url.isLocalFile() ? url.toLocalFile() : urlOrPath;
    // $BROWSER may list several browsers separated by ":", each tried in turn.
    const QStringList browsers = qEnvironmentVariable("BROWSER").split(u':', Qt::SkipEmptyParts);
    for (const QString& browser : browsers) {
        // The first browser that starts wins; later ones are not tried.
        if (QProcess::startDetached(browser, {target})) {
            return kOpenedOk;
        }
    }
    if (QProcess::startDetached(u"xdg-open"_s, {target})) {
        return kOpenedOk;
    }
    return kNoAssociation;
}

bool CPlatform::StartProcess(const QString& program, const QStringList& arguments)
{
    return QProcess::startDetached(program, arguments);
}

QString CPlatform::ProgramPath() const
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? path : resolved;
}

QString CPlatform::DesktopFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
}

QString CPlatform::SystemTempFolder() const
{
    return QDir::tempPath();
}

QString CPlatform::CacheFolder() const
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
}

int CPlatform::ScreenColorDepth() const
{
    // A fixed value: no screen is queried.
    return 24;
}

namespace {

std::unique_ptr<CPlatform>& Installed()
{
    static std::unique_ptr<CPlatform> platform;
    return platform;
}

} // namespace

CPlatform& Platform()
{
    static CPlatform fallback;
    // The fallback is built on first use and lives to the end of the process.
    return Installed() ? *Installed() : fallback;
}

std::unique_ptr<CPlatform> SetPlatform(std::unique_ptr<CPlatform> platform)
{
    // After the swap the argument holds the previous platform, which is empty when none was
    // installed.
    std::swap(Installed(), platform);
    return platform;
}
