#pragma once

#include <memory>

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>

#include "backupreport.h"
#include "community/album.h"
#include "community/photo.h"
#include "net/httpnotifyreceiver.h"

class CAsyncHttpConnection;
class CBackupObserver;
class CCommunity;

// Copies the member's online photos into a folder on his disk, one folder per album and one JPEG file
// per photo, and writes the HTML report that lists them; at the end the report is opened in the
// browser. Files already there are never fetched again, so a second run brings a folder up to date.
//
// Whoever shows the backup (the backup dialog, albrevo-cli) gives the engine an observer and drives
// it: the dialog shows IdleHeadline, calls FolderToOffer, runs the folder chooser from there and hands
// its result to Start; its Cancel button calls AbortTransfer, and its cancel command (closing it)
// calls RequestStop. albrevo-cli calls Run with a folder of its own. Each photo is fetched by an event-driven
// connection, and the engine runs its own event loop until that transfer ends, so windows keep painting and
// the Cancel button can be pressed. Questions and messages go through the user-interaction seam.
class CBackupEngine : public QObject, public CHttpNotifyReceiver {
    Q_OBJECT
public:
    // How long a fetched photo may be answered from the download cache.
    static constexpr int kCacheDays = 60;

    // A photo the backup could not copy.
    struct SkippedPhoto {
        int albumId = 0;
        int photoId = 0;
        QString title;
        QString path;
    };

    CBackupEngine(CCommunity& session, CBackupObserver& observer, QObject* parent = nullptr);
    ~CBackupEngine() override;

    // The headline before the backup starts.
    static QString IdleHeadline();
    // The folder the chooser starts from: "backup " + user / "dir2", by default the proposed folder.
    // It is created when missing.
    QString FolderToOffer() const;
    // After the chooser: remembers the choice under "backup" + user / "dir", removes the proposed
    // folder again when it stays unused and empty (but never the folder chosen), and unless the
    // chooser was cancelled backs up into the chosen folder. An empty chosen folder counts as
    // cancelled. False when it was cancelled: nothing was backed up.
    bool Start(const QString& chosenFolder, bool chooserCancelled);
    // The backup into a folder (created when missing): the report, every album, the end.
    void Run(const QString& folder);

    // The Cancel button: ends the running transfer; the member is then asked whether to go on.
    void AbortTransfer();
    // Ends the backup after the current photo, which is still fetched and saved: no further photo or
    // album is started, and nobody is asked. The report is finished as usual.
    void RequestStop() { m_stop = true; }
    // Ends the backup at once: a running transfer is given up as well, and nobody is asked.
    void Stop();
    bool Stopped() const { return m_stop; }
    bool TransferRunning() const;

    // Backs up only this album (0: every album of the member).
    void SetOnlyAlbum(int albumId) { m_onlyAlbum = albumId; }
    // Whether the finished report is opened in the browser (the default).
    void SetOpenReport(bool open) { m_openReport = open; }
    // Whether a photo that cannot be retrieved brings the question whether to go on (the default);
    // without it such a photo is skipped as Yes would do.
    void SetAskOnFailure(bool ask) { m_askOnFailure = ask; }

    // After Run: the photos that could not be copied, the albums whose photo list could not be
    // fetched, the report and whether it was written whole.
    const QList<SkippedPhoto>& Skipped() const { return m_skipped; }
    const QList<int>& UnlistedAlbums() const { return m_unlistedAlbums; }
    QString ReportPath() const { return m_reportPath; }
    bool ReportWritten() const { return m_reportWritten; }

    void OnHttpProgress(CHttpConnection* connection) override;

private:
    // The setting "backup " + user / "dir2", by default the proposed folder.
    QString OfferedFolder() const;
    void BackUpAllAlbums(const QString& folder);
    void BackUpAlbum(const CAlbum& album, const QString& folder);
    // False only when the backup is to stop (after this photo's row).
    bool FetchPhotoFile(const CPhoto& photo, const QString& path);
    // Runs the transfer of one url to its end; true when it brought a picture, now in body.
    bool Transfer(const QString& url, const QString& label, QByteArray& body);
    void ShowTransfer(const CHttpConnection& connection);

    CCommunity& m_session;
    CBackupObserver& m_observer;
    std::unique_ptr<CAsyncHttpConnection> m_connection;
    CBackupReport m_report;
    bool m_stop = false;
    int m_onlyAlbum = 0;
    bool m_openReport = true;
    bool m_askOnFailure = true;
    QList<SkippedPhoto> m_skipped;
    QList<int> m_unlistedAlbums;
    QString m_reportPath;
    bool m_reportWritten = false;
};
