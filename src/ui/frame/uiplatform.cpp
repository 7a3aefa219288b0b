/*
 * Opens urls and file paths through the desktop, falling back to the base platform, and reports
 * the primary screen's colour depth, or the base platform's when no screen is available.
 */
#include "ui/frame/uiplatform.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QUrl>

int CUiPlatform::OpenUrl(const QString& urlOrPath)
{
    // A relative path resolves against the working directory, and input that could be either a
    // path or a url is taken as a local file.
    const QUrl url = QUrl::fromUserInput(urlOrPath, QDir::currentPath(), QUrl::AssumeLocalFile);
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        return kFileNotFound;
    }
    if (QDesktopServices::openUrl(url)) {
        return kOpenedOk;
    }
    // The base platform gets the caller's original string, not the parsed url.
    return CPlatform::OpenUrl(urlOrPath);
}

int CUiPlatform::ScreenColorDepth() const
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->depth() : CPlatform::ScreenColorDepth();
}
