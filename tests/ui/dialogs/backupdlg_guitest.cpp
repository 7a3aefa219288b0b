// The backup dialog against velmora-service: a whole run, a cancelled chooser, Cancel during a slow
// transfer, and Escape in the middle of a run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/stringtable.h"
#include "backup/backupengine.h"
#include "backup/backupfiles.h"
#include "community/community.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/velmoraservicetest.h"
#include "ui/controls/capturebutton.h"
#include "ui/dialogs/backupdlg.h"
#include "ui/dialogs/folderdialog.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;

TEST(BackupOutcome, OnlyABackupThatSavedEveryPhotoSaysFinished)
{
    // OutcomeText takes the number of photos not saved and whether the run was stopped. Only zero
    // unsaved and not stopped gives the plain finished text; a stopped run with zero unsaved still
    // says not every photo was saved.
    EXPECT_EQ(CBackupDlg::OutcomeText(0, false), LoadString(ids::Finished));
    EXPECT_EQ(CBackupDlg::OutcomeText(1, false), u"Finished, but 1 photo was not saved."_s);
    EXPECT_EQ(CBackupDlg::OutcomeText(3, false), u"Finished, but 3 photos were not saved."_s);
    EXPECT_EQ(CBackupDlg::OutcomeText(2, true), u"Stopped before the end; 2 photos were not saved."_s);
    EXPECT_EQ(CBackupDlg::OutcomeText(0, true), u"Stopped before the end; not every photo was saved."_s);
    // ListingText takes the number of albums whose photos could not be listed.
    EXPECT_EQ(CBackupDlg::ListingText(0), LoadString(ids::Finished));
    EXPECT_EQ(CBackupDlg::ListingText(2), u"The photos of 2 albums could not be listed."_s);
}

class BackupDialog : public VelmoraServiceTest {
protected:
    void SetUp() override
    {
        VelmoraServiceTest::SetUp();
        // Logs in with the demo account before the dialog is built on the logged-in community.
        community.SetCredentials(u"demo"_s, u"demo"_s);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
        dialog = std::make_unique<CBackupDlg>(community);
        dialog->show();
        // The folder the chooser offers for this account. PhotoFiles and the leftover checks look
        // inside it.
        proposed = ProposedBackupFolder(u"demo"_s);
    }
    void TearDown() override
    {
        // The dialog is destroyed before the base class tear-down runs.
        dialog.reset();
        VelmoraServiceTest::TearDown();
    }

    void ChooseTheOfferedFolder()
    {
        // Queues OK on the folder chooser that Start opens, which accepts the proposed folder.
        script.Expect<CFolderDialog>([](CFolderDialog& chooser) { Click(chooser.OkButton()); });
    }

    // Pictures arrive slowly (a photo takes about a second); the action runs once, while the first one
    // is on its way.
    void DuringTheFirstTransfer(std::function<void()> action)
    {
        // A slow fault on requests matching "picture" (8192 bytes, 100 milliseconds) keeps each
        // photo in transit long enough for the timer to catch one mid-way.
        FaultPlan slow;
        slow.kind = FaultPlan::Kind::Slow;
        slow.match = u"picture"_s;
        slow.bytes = 8192;
        slow.milliseconds = 100;
        ASSERT_TRUE(service.InjectFault(slow));
        // Polls every 5 ms. The action fires on the first tick where Cancel is enabled and the
        // transfer line reads "Received", meaning a run is going and bytes are arriving. The timer
        // stops before the action, so the action runs once.
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [this, action = std::move(action)] {
            if (dialog->CancelButton()->isEnabled() &&
                dialog->TransferLine()->text().contains(u"Received"_s)) {
                watch.stop();
                action();
            }
        });
        watch.start();
    }

    QStringList PhotoFiles() const
    {
        QStringList files;
        // Collects every .jpg file at any depth under the proposed folder.
        QDirIterator it(proposed, {u"*.jpg"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(it.next());
        }
        return files;
    }

    // A bar counts as full when its value equals its maximum.
    static bool Full(const QProgressBar* bar) { return bar->value() == bar->maximum(); }

    CFakeUserInteraction seam;
    CModalScript script;
    CCommunity community;
    std::unique_ptr<CBackupDlg> dialog;
    QString proposed;
    QTimer watch;
};

TEST_F(BackupDialog, ARunSavesEveryPhotoShowsFinishedAndOpensTheReport)
{
    EXPECT_EQ(dialog->PhotoLine()->text(), u"Press Start to begin."_s);
    EXPECT_FALSE(dialog->FinishedButton()->isEnabled());
    EXPECT_FALSE(dialog->CancelButton()->isEnabled());
    // No system menu and no close button, so the window frame offers no way to close the dialog.
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(dialog->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    ChooseTheOfferedFolder();
    // The click returns only after the chooser and the whole run, so the checks below see the end
    // state.
    Click(dialog->StartButton());
    EXPECT_TRUE(script.Done());
    EXPECT_TRUE(seam.shown.empty());
    // Eighteen files means every photo was saved.
    EXPECT_EQ(PhotoFiles().size(), 18);
    EXPECT_EQ(dialog->PhotoLine()->text(), LoadString(ids::Finished));
    EXPECT_EQ(dialog->TransferLine()->text(), LoadString(ids::Finished));
    EXPECT_TRUE(Full(dialog->PhotoBar()));
    EXPECT_TRUE(Full(dialog->TransferBar()));
    EXPECT_TRUE(dialog->FinishedButton()->isEnabled());
    EXPECT_FALSE(dialog->StartButton()->isEnabled());
    EXPECT_FALSE(dialog->CancelButton()->isEnabled());
    // Exactly one URL is opened: the report file inside the proposed folder.
    EXPECT_EQ(platform().openedUrls, QStringList{proposed + u"My Velmora Photos Report.html"_s});
    // After the chooser, the backup is in front again.
    EXPECT_EQ(QApplication::activeWindow(), dialog.get());

    Click(dialog->FinishedButton());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(BackupDialog, ACancelledChooserClosesTheDialogAndLeavesNothingBehind)
{
    // Rejecting the chooser ends the dialog before anything is written, so the proposed folder
    // must not exist.
    script.Expect<CFolderDialog>([](CFolderDialog& chooser) { chooser.reject(); });
    Click(dialog->StartButton());
    EXPECT_TRUE(script.Done());
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(QFile::exists(proposed));
    EXPECT_TRUE(platform().openedUrls.isEmpty());
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(BackupDialog, CancelGivesUpThePhotoAndAsksWhetherToGoOn)
{
    // Cancel during the first transfer gives up that photo, and the queued Yes answers the
    // question of whether to go on.
    DuringTheFirstTransfer([this] { Click(dialog->CancelButton()); });
    seam.AnswerMessage(Answer::Yes);
    ChooseTheOfferedFolder();
    Click(dialog->StartButton());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.startsWith(proposed)) << seam.shown[0].text.toStdString();
    EXPECT_TRUE(seam.shown[0].text.contains(u"could not be retrieved from the server"_s));
    EXPECT_EQ(seam.shown[0].buttons, CUserInteraction::Buttons::YesNo);
    // The backup went on without that photo, and says so.
    EXPECT_EQ(PhotoFiles().size(), 17);
    EXPECT_EQ(dialog->PhotoLine()->text(), u"Finished, but 1 photo was not saved."_s);
    EXPECT_TRUE(dialog->FinishedButton()->isEnabled());
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(BackupDialog, EscapeLetsThePhotoUnderWayArriveStopsThereAndClosesOnlyOnceStartHasReturned)
{
    bool visibleAfterEscape = false;
    QString lineAtEscape;
    int percentAtEscape = -1;
    // Takes readings just before Escape, then records whether the dialog was still open right
    // after it.
    DuringTheFirstTransfer([&] {
        lineAtEscape = dialog->PhotoLine()->text();
        percentAtEscape = dialog->TransferBar()->value();
        QTest::keyClick(dialog.get(), Qt::Key_Escape);
        visibleAfterEscape = dialog->isVisible();
    });
    ChooseTheOfferedFolder();
    Click(dialog->StartButton());
    // The dialog was still visible right after Escape and is hidden once Start's click has
    // returned, so the close waited for the run to end.
    EXPECT_TRUE(visibleAfterEscape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_TRUE(dialog->Engine().Stopped());
    EXPECT_TRUE(lineAtEscape.startsWith(u"Copying photo 1 of "_s)) << lineAtEscape.toStdString();
    // A value below 100 means the photo was still arriving when Escape came, which gives the
    // whole-file check below its meaning.
    EXPECT_LT(percentAtEscape, 100) << "Escape came after the photo had arrived";

    // The photo that was on its way when Escape came is saved whole, and no later photo was started.
    const CAlbum firstAlbum = community.GetAlbumList(u"demo"_s).value(0);
    // The first photo of the first album is the one under way. Its saved path is built with the
    // backup's own path helpers.
    const CPhotoList* photos = community.GetPhotoList(firstAlbum.albumId, true);
    ASSERT_TRUE(photos != nullptr && !photos->isEmpty());
    const CPhoto& first = photos->first();
    const QString saved = PhotoBackupPath(AlbumBackupFolder(proposed, firstAlbum.albumId), first.photoId);
    EXPECT_EQ(PhotoFiles(), QStringList{saved});
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Fetches the full-size picture when there is one, otherwise the plain one, straight from the
    // service. The saved file must match it byte for byte.
    const QString url = first.fullUrl.isEmpty() ? first.photoUrl : first.fullUrl;
    const RawHttpReply straight = service.Get(QUrl(url).path().toUtf8());
    ASSERT_EQ(straight.status, 200);
    EXPECT_EQ(file.readAll(), straight.body);
    // Nothing is listed as skipped: photos after the stop were never started, so none counts as
    // failed.
    EXPECT_TRUE(dialog->Engine().Skipped().isEmpty());

    // Nobody was asked, the report was still finished, and the dialog does not claim a whole backup.
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_EQ(platform().openedUrls, QStringList{proposed + u"My Velmora Photos Report.html"_s});
    EXPECT_EQ(dialog->PhotoLine()->text(), u"Stopped before the end; not every photo was saved."_s);
    // After a stopped run the photo bar stays short of full.
    EXPECT_FALSE(Full(dialog->PhotoBar()));
}

} // namespace
