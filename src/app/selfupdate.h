#pragma once

#include <QByteArray>
#include <QString>

#include "clientapp.h"

// What the update needs of the network layer, which lies above this one: one download without a
// retry dialog, and emptying the download cache folder through a second cache object.
class CUpdateTransport {
public:
    virtual ~CUpdateTransport() = default;
    // One blocking GET of the url with the wait cursor only; true with the whole body on success.
    virtual bool Download(const QString& url, const QString& label, QByteArray& body) = 0;
    virtual void EmptyDownloadCache() = 0;
};

// The offer of a newer version that the login answer may carry.
class CUpdateOffer {
public:
    virtual ~CUpdateOffer() = default;
    // Asks the member (unless automatic update checks are off and the update is not required),
    // downloads and starts the new version on Yes, and closes the program when a required update is
    // not started.
    virtual void OfferUpdate(const QString& text, const QString& packageUrl, bool required) = 0;
};

// The program replaces itself with a newer version:
// - "-compress" packs the program file into "update.dat" beside it: one zlib stream, nothing else;
// - an offered package is downloaded, unpacked into "temp.exe" beside the program and started with
//   " -update -path=" and the installed program's path, and the running program closes;
// - "-update" copies the running "temp.exe" over the installed program; the next normal start of the
//   installed program deletes "temp.exe". A further update offered to that run replaces the installed
//   program, never the running "temp.exe".
class CSelfUpdate : public CStartupModes, public CUpdateOffer {
public:
    explicit CSelfUpdate(CUpdateTransport& transport);

    void RunPackaging() override;
    bool RunUpdate(const QString& commandLine) override;
    void OfferUpdate(const QString& text, const QString& packageUrl, bool required) override;

    // True when the new program was started; the main window has then been asked to close.
    bool DownloadAndRunUpdate(const QString& packageUrl);
    bool DownloadPackage(const QString& url, const QString& target, const QString& label);

    // The target after "-path=" to the end of the command line, blanks included; empty without it.
    static QString UpdateTarget(const QString& commandLine);
    // Unpacks a package into at most ten times its own size; false when it does not fit or is damaged.
    static bool Unpack(const QByteArray& package, QByteArray& program);
    // Replaces a file with a copy of another, keeping the executable bit. The copy is written beside
    // the target and renamed over it, so a failure leaves the old file as it was.
    static bool ReplaceFile(const QString& source, const QString& target);

    // The program an update replaces: the target this run installed, else the running program.
    QString InstalledProgramPath() const;

private:
    void ReportUpdateFailed();

    CUpdateTransport& m_transport;
    QString m_installedPath;
};
