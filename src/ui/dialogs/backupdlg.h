#pragma once

#include <memory>

#include "backup/backupobserver.h"
#include "ui/controls/templatedialog.h"

class QLabel;
class QProgressBar;
class QPushButton;
class CBackupEngine;
class CCaptureButton;
class CCommunity;

// "Back Up My Online Photos": shows a backup of the member's online photos run by CBackupEngine.
// Start asks for the folder, then the backup runs inside the Start handler, album by album and photo
// by photo, with its own loop while each photo transfers. Cancel gives up the photo being
// transferred (the member is then asked whether to go on); Escape stops the whole backup after the
// current photo (that photo is still saved, no further one is started, nobody is asked, the report is
// still finished), and the dialog closes once the Start handler has returned, never in the middle of it.
// The dialog has a caption but no close box.
class CBackupDlg : public CTemplateDialog, private CBackupObserver {
    Q_OBJECT

public:
    CBackupDlg(CCommunity& session, QWidget* parent = nullptr);
    ~CBackupDlg() override;

    // What the photo line says when the backup has ended: "Finished" only when every photo was
    // saved; otherwise how many photos could not be, and whether the backup was stopped early.
    static QString OutcomeText(int skippedPhotos, bool stopped);
    // What the transfer line says at the end: "Finished", or how many albums could not be listed.
    static QString ListingText(int unlistedAlbums);

    const CBackupEngine& Engine() const { return *m_engine; }
    QLabel* Headline() const { return m_headline; }
    QLabel* PhotoLine() const { return m_photoLine; }
    QLabel* TransferLine() const { return m_transferLine; }
    QProgressBar* PhotoBar() const { return m_photoBar; }
    QProgressBar* TransferBar() const { return m_transferBar; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* FinishedButton() const { return m_finished; }
    CCaptureButton* CancelButton() const { return m_cancel; }
    // Whether the Start handler is running.
    bool IsRunning() const { return m_running; }

public slots:
    // The cancel command (Escape): the backup stops after the photo under way; the dialog closes once
    // Start has returned.
    void reject() override;

private:
    void OnStart();
    void Start();

    void OnHeadline(const QString& text) override;
    void OnPhotoLine(const QString& text) override;
    void OnPhotoBar(int position, int count) override;
    void OnTransferLine(const QString& text) override;
    void OnTransferBar(int percent) override;
    void OnTransferRunning(bool running) override;
    void OnFinished() override;

    std::unique_ptr<CBackupEngine> m_engine;
    QLabel* m_headline;
    QLabel* m_photoLine;
    QProgressBar* m_photoBar;
    QLabel* m_transferLine;
    QProgressBar* m_transferBar;
    QLabel* m_hiddenNote;
    QPushButton* m_start;
    QPushButton* m_finished;
    CCaptureButton* m_cancel;
    bool m_running = false;
    // The cancel command came while Start ran: close once it returns.
    bool m_closePending = false;
};
