#pragma once

#include <memory>

#include <QString>
#include <QStringList>

// Everything that reaches outside the process: the browser, other processes, the desktop, the
// temporary-files and cache locations, the screen. Tests install their own platform that records
// what would have happened, so that they never start a browser or touch the real user's files.
class CPlatform {
public:
    // Result codes of opening a url or file, in the shell's terms: above 32 means success.
    static constexpr int kOpenedOk = 33;
    static constexpr int kFileNotFound = 2;
    static constexpr int kNoAssociation = 31;
    // A link that is no web address (http or https) is refused before it reaches any opener.
    static constexpr int kNotAWebAddress = 1;

    virtual ~CPlatform() = default;

    // Opens a url or a file in the member's browser. Without a desktop session the browser named
    // by $BROWSER is tried, then xdg-open.
    virtual int OpenUrl(const QString& urlOrPath);
    // Starts a program with arguments, detached from this process.
    virtual bool StartProcess(const QString& program, const QStringList& arguments);
    // The resolved path of the running program file.
    virtual QString ProgramPath() const;
    // The member's desktop folder, without a trailing "/".
    virtual QString DesktopFolder() const;
    // The system's temporary-files folder, without a trailing "/".
    virtual QString SystemTempFolder() const;
    // The member's cache location, without a trailing "/".
    virtual QString CacheFolder() const;
    // Bits per pixel of the screen; 24 where there is no screen.
    virtual int ScreenColorDepth() const;
};

// The platform of this process.
CPlatform& Platform();
// Installs a platform and returns the previous one (nullptr when the default was in use).
std::unique_ptr<CPlatform> SetPlatform(std::unique_ptr<CPlatform> platform);
