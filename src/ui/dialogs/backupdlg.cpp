#include "ui/dialogs/backupdlg.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "app/stringtable.h"
#include "backup/backupengine.h"
#include "ui/controls/capturebutton.h"
#include "ui/controls/useraction.h"
#include "ui/dialogs/folderdialog.h"

using namespace Qt::StringLiterals;

namespace {

QString Photos(int count)
{
    return count == 1 ? u"1 photo was"_s : u"%1 photos were"_s.arg(count);
}

} // namespace

CBackupDlg::CBackupDlg(CCommunity& session, QWidget* parent)
    : CTemplateDialog(parent, u"Back Up My Online Photos"_s, 257, 126),
      m_engine(std::make_unique<CBackupEngine>(session, static_cast<CBackupObserver&>(*this)))
{
    // A caption without a close box: the backup ends through Escape or its buttons only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    m_headline = AddText(CBackupEngine::IdleHeadline(), 7, 7, 243, 20);
    m_photoLine = AddText(u"Press Start to begin."_s, 7, 33, 243, 10);
    m_photoBar = new QProgressBar(this);
    Place(m_photoBar, 7, 44, 243, 9);
    m_transferLine = AddText(u"Press Start to begin."_s, 7, 61, 243, 10);
    m_transferBar = new QProgressBar(this);
    Place(m_transferBar, 7, 74, 243, 9);
    for (QProgressBar* bar : {m_photoBar, m_transferBar}) {
        bar->setTextVisible(false);
        bar->setRange(0, 100);
        bar->setValue(0);
    }
    m_hiddenNote =
        AddText(u"If more photos are added to this album in the future, you can use this feature to "
                u"update your Screen Saver."_s,
                7, 86, 243, 18);
    m_hiddenNote->hide();

    m_start = AddButton(u"Start"_s, 86, 104, 50, 14);
    m_finished = AddOkButton(u"Finished"_s, 143, 104, 50, 14);
    m_finished->setEnabled(false);
    m_cancel = new CCaptureButton(u"Cancel"_s, this);
    m_cancel->setAutoDefault(false);
    Place(m_cancel, 200, 104, 50, 14);
    m_cancel->SetBusy(false);

    connect(m_start, &QPushButton::clicked, this, &CBackupDlg::OnStart);
    // Cancel gives up the photo on its way only; the member is then asked whether to go on.
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_engine->AbortTransfer(); });
}

CBackupDlg::~CBackupDlg() = default;

QString CBackupDlg::OutcomeText(int skippedPhotos, bool stopped)
{
    if (stopped) {
        if (skippedPhotos > 0) {
            return u"Stopped before the end; %1 not saved."_s.arg(Photos(skippedPhotos));
        }
        return u"Stopped before the end; not every photo was saved."_s;
    }
    if (skippedPhotos > 0) {
        return u"Finished, but %1 not saved."_s.arg(Photos(skippedPhotos));
    }
    return LoadString(ids::Finished);
}

QString CBackupDlg::ListingText(int unlistedAlbums)
{
    if (unlistedAlbums > 0) {
        return unlistedAlbums == 1 ? u"The photos of 1 album could not be listed."_s
                                   : u"The photos of %1 albums could not be listed."_s.arg(unlistedAlbums);
    }
    return LoadString(ids::Finished);
}

void CBackupDlg::OnStart()
{
    RunUserAction([this] { Start(); });
    m_running = false;
    if (m_closePending) {
        QDialog::reject();
    }
}

void CBackupDlg::Start()
{
    if (m_running) {
        return;
    }
    m_running = true;
    m_start->setEnabled(false);

    const QString offered = m_engine->FolderToOffer();
    CFolderDialog chooser(offered, CFolderDialog::Select, this);
    const bool chosen = chooser.Run();
    // The chooser was the active window; the backup's progress belongs in front again.
    raise();
    activateWindow();

    if (!m_engine->Start(chosen ? chooser.Folder() : QString(), !chosen)) {
        // A cancelled chooser is the cancel command: nothing was backed up, the dialog closes.
        m_closePending = true;
    }
}

void CBackupDlg::reject()
{
    // The photo on its way is still saved: stopping must not throw away a transfer nearly done.
    m_engine->RequestStop();
    if (m_running) {
        // Hiding the dialog now would leave the Start handler running inside a closed window.
        m_closePending = true;
        return;
    }
    QDialog::reject();
}

void CBackupDlg::OnHeadline(const QString& text)
{
    m_headline->setText(text);
}

void CBackupDlg::OnPhotoLine(const QString& text)
{
    m_photoLine->setText(text);
}

void CBackupDlg::OnPhotoBar(int position, int count)
{
    m_photoBar->setRange(0, count);
    m_photoBar->setValue(position);
}

void CBackupDlg::OnTransferLine(const QString& text)
{
    m_transferLine->setText(text);
}

void CBackupDlg::OnTransferBar(int percent)
{
    m_transferBar->setValue(percent);
}

void CBackupDlg::OnTransferRunning(bool running)
{
    m_cancel->SetBusy(running);
}

void CBackupDlg::OnFinished()
{
    const int skipped = int(m_engine->Skipped().size());
    const int unlisted = int(m_engine->UnlistedAlbums().size());
    const bool stopped = m_engine->Stopped();
    m_photoLine->setText(OutcomeText(skipped, stopped));
    m_transferLine->setText(ListingText(unlisted));
    // Full bars say that everything was saved; a backup that was not complete leaves them where they were.
    if (skipped == 0 && unlisted == 0 && !stopped) {
        m_photoBar->setValue(m_photoBar->maximum());
        m_transferBar->setValue(m_transferBar->maximum());
    }
    m_finished->setEnabled(true);
    m_finished->setFocus();
}
