// The whole client against velmora-service, through its real windows: the start, the three panes,
// creating an album, uploading a photo, moving it by a drop onto another album, deleting it, and the
// sizes kept for the next start.
#include <gtest/gtest.h>

#include <algorithm>

#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>

#include "app/settingsstore.h"
#include "community/community.h"
#include "modalscript.h"
#include "scriptedsession.h"
#include "support/velmoraservicetest.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/easylistctrl.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/dialogs/addphotosdlg.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/albumdlg.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/frame/communitysession.h"
#include "ui/frame/mainframe.h"
#include "ui/frame/splitterwnddyncreate.h"
#include "ui/frame/uiuserinteraction.h"
#include "ui/panes/panealbumsdlg.h"
#include "ui/panes/panephotodlg.h"
#include "ui/panes/paneslidesdlg.h"
#include "ui/panes/slidewnd.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kWaitMs = 20000;

class EndToEndTest : public VelmoraServiceTest {
protected:
    EndToEndTest() { m_previous = SetUserInteraction(&seam); }
    ~EndToEndTest() override { SetUserInteraction(m_previous); }
    void TearDown() override
    {
        // The panes' picture exchanges end with the frame, before the service goes.
        frame.reset();
        VelmoraServiceTest::TearDown();
    }

    CCommunity& Community() const { return session->Community(); }
    CPaneAlbumsDlg& Albums() const { return *frame->AlbumsPane(); }
    CPaneSlidesDlg& Slides() const { return *frame->SlidesPane(); }
    CPanePhotoDlg& Photo() const { return *frame->PhotoPane(); }

    // Clicks a row of the album list as the member does.
    void ClickAlbumRow(int row)
    {
        CEasyListCtrl* list = Albums().List();
        ASSERT_LT(row, list->RowCount());
        const QRect rect = list->visualItemRect(list->topLevelItem(row));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    // Shows an album in the slides pane and waits for every thumbnail.
    void ShowAlbum(int row, int albumId)
    {
        ClickAlbumRow(row);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Slides().AlbumId() == albumId; }, kWaitMs));
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                const QList<CSlideWnd*>& cells = Slides().Cells();
                return std::all_of(cells.begin(), cells.end(),
                                   [](CSlideWnd* cell) { return cell->HasPicture(); });
            },
            kWaitMs))
            << "thumbnails arrive";
    }
    CSlideWnd* CellOf(int photoId) const
    {
        for (CSlideWnd* cell : Slides().Cells()) {
            if (cell->PhotoId() == photoId) {
                return cell;
            }
        }
        return nullptr;
    }
    // Selects a thumbnail and waits until the photo pane shows its picture.
    void ShowPhoto(CSlideWnd* cell)
    {
        ASSERT_NE(cell, nullptr);
        const int photoId = cell->PhotoId();
        QTest::mouseClick(cell, Qt::LeftButton, {}, cell->rect().center());
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return Photo().PhotoId() == photoId && Photo().Picture()->GetHolder().IsValid(); },
            kWaitMs));
    }
    // Drops a dragged thumbnail onto a row of the album list, as the drag loop delivers it.
    void DropPhotoOnRow(int photoId, int row)
    {
        CEasyListCtrl* list = Albums().List();
        const QPoint at = list->visualItemRect(list->topLevelItem(row)).center();
        std::unique_ptr<QMimeData> data(MakeDragData(u"MoveSlide||%1"_s.arg(photoId)));
        QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(QPointF(at), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list->viewport(), &drop);
    }
    void AnswerYes()
    {
        script.Expect<QMessageBox>([](QMessageBox& box) { Click(box.button(QMessageBox::Yes)); });
    }

    CUiUserInteraction seam;
    CModalScript script;
    CCommunitySession* session = nullptr;
    std::unique_ptr<CMainFrame> frame;

private:
    CUserInteraction* m_previous = nullptr;
};

} // namespace

TEST_F(EndToEndTest, MemberWorksThroughTheWholeClient)
{
    // Start: the introduction, then the login as demo.
    script.Expect<CIntroDlg>([](CIntroDlg& intro) { Click(intro.OkButton()); });
    script.Expect<CLoginDlg>([](CLoginDlg& login) {
        Type(login.UserEdit(), u"demo"_s);
        Type(login.PasswordEdit(), u"demo"_s);
        Click(login.OkButton());
    });
    auto owned = std::make_unique<CCommunitySession>(nullptr);
    session = owned.get();
    frame = std::make_unique<CMainFrame>(std::move(owned));
    seam.SetMainWindow(frame.get());
    frame->show();
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn.count() == 1; }, kWaitMs));
    ASSERT_TRUE(script.Done());
    EXPECT_TRUE(frame->IsPromotionRefreshRunning());

    // The albums pane lists his albums; the second one goes to the slides pane, a photo to the photo pane.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Albums().List()->RowCount() >= 2; }, kWaitMs));
    const CAlbumList albums = Community().GetAlbumList(u"demo"_s);
    ASSERT_EQ(Albums().List()->RowCount(), albums.size());
    const CAlbum second = albums[1];
    ASSERT_GT(second.photoCount, 1);
    ShowAlbum(1, second.albumId);
    ASSERT_EQ(Slides().Cells().size(), second.photoCount);
    ShowPhoto(Slides().Cells()[1]);

    // A new album, through the album dialog; it is listed last and selected.
    script.Expect<CAlbumDlg>([](CAlbumDlg& dialog) {
        Type(dialog.TitleEdit(), u"Winter walks"_s);
        QListWidget* topics = dialog.TopicList();
        for (int row = 0; row < topics->count(); ++row) {
            if (!topics->item(row)->text().startsWith(u'-')) {
                topics->setCurrentRow(row);
                break;
            }
        }
        Click(dialog.OkButton());
    });
    Click(Albums().CreateButton());
    ASSERT_TRUE(script.Done());
    const int rows = Albums().List()->RowCount();
    ASSERT_EQ(rows, albums.size() + 1);
    const CAlbum created = Community().GetAlbumList(u"demo"_s).last();
    EXPECT_EQ(created.title, u"Winter walks"_s);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Slides().AlbumId() == created.albumId; }, kWaitMs));
    EXPECT_TRUE(Slides().Cells().isEmpty());

    // A photo uploaded into it through the add-photos flow; the member's file choice is scripted.
    const QString picked = CopyTestData(u"testimages/jpeg/testorig.jpg"_s, MakeFolder(u"pictures"_s));
    Slides().AddPhotosFlow().SetFileChooser([picked](QWidget*) { return QStringList{picked}; });
    script.Expect<CAddPhotosDlg>([](CAddPhotosDlg& dialog) { Click(dialog.OkButton()); });
    Click(Slides().AddPhotosButton());
    ASSERT_TRUE(script.Done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Slides().Cells().size() == 1; }, kWaitMs));
    const int uploaded = Slides().Cells()[0]->PhotoId();
    ASSERT_GT(uploaded, 0);
    EXPECT_EQ(Community().FindAlbum(u"demo"_s, created.albumId).photoCount, 1);

    // Moved by a drop onto the first album, after the member's Yes.
    AnswerYes();
    DropPhotoOnRow(uploaded, 0);
    ASSERT_TRUE(script.Done());
    const CAlbum first = Community().GetAlbumList(u"demo"_s).first();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Community().FindAlbum(u"demo"_s, created.albumId).photoCount == 0; }, kWaitMs));
    EXPECT_EQ(Community().FindPhoto(uploaded, first.albumId).photoId, uploaded);

    // Deleted from there.
    ShowAlbum(0, first.albumId);
    ShowPhoto(CellOf(uploaded));
    const int before = Slides().Cells().size();
    AnswerYes();
    Click(Slides().DeleteButton());
    ASSERT_TRUE(script.Done());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Slides().Cells().size() == before - 1; }, kWaitMs));
    EXPECT_EQ(CellOf(uploaded), nullptr);
    EXPECT_EQ(Community().FindPhoto(uploaded, first.albumId).photoId, 0);
    EXPECT_EQ(frame->ProgressBar()->value(), 0);

    // The member moves the splitters; closing keeps the four positions, and the next start uses them.
    frame->OuterSplitter()->setSizes({150, frame->OuterSplitter()->height() - 150});
    frame->InnerSplitter()->setSizes({300, frame->InnerSplitter()->width() - 300});
    const QSize inner = frame->size();
    const QSize outer = frame->frameGeometry().size();
    frame->close();
    EXPECT_EQ(Settings().Read(settings::TopCy), 150);
    EXPECT_EQ(Settings().Read(settings::BottomLeftCx), 300);
    EXPECT_EQ(Settings().Read(settings::MainCx), outer.width());
    EXPECT_EQ(Settings().Read(settings::MainCy), outer.height());
    frame.reset();

    CMainFrame again(std::make_unique<CScriptedSession>());
    again.show();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(again.size(), inner);
    EXPECT_EQ(again.AlbumsPane()->height(), 150);
    EXPECT_EQ(again.SlidesPane()->width(), 300);
}

TEST_F(EndToEndTest, CancelledLoginClosesWithoutFilledPanes)
{
    Settings().Write(settings::SkipIntro, 1);
    script.Expect<CLoginDlg>([](CLoginDlg& login) { Click(login.CancelButton()); });
    auto owned = std::make_unique<CCommunitySession>(nullptr);
    session = owned.get();
    frame = std::make_unique<CMainFrame>(std::move(owned));
    seam.SetMainWindow(frame.get());
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done() && !frame->isVisible(); }, kWaitMs));
    EXPECT_EQ(Albums().List()->RowCount(), 0);
    EXPECT_EQ(Slides().AlbumId(), 0);
    EXPECT_TRUE(Slides().Cells().isEmpty());
    EXPECT_FALSE(frame->IsPromotionRefreshRunning());
}

TEST_F(EndToEndTest, QuitWhileThePanesFillStopsTheStartWithoutAskingAgain)
{
    Settings().Write(settings::SkipIntro, 1);
    // After the login the service stops answering: every fetch of the albums pane would fail.
    FaultPlan fault;
    fault.match = u"getFavoriteUsers"_s;
    fault.count = -1;
    ASSERT_TRUE(service.InjectFault(fault));
    fault.match = u"getAllAlbums"_s;
    ASSERT_TRUE(service.InjectFault(fault));
    script.Expect<CLoginDlg>([](CLoginDlg& login) {
        Type(login.UserEdit(), u"demo"_s);
        Type(login.PasswordEdit(), u"demo"_s);
        Click(login.OkButton());
    });
    script.Expect<CConnectionErrorDlg>([](CConnectionErrorDlg& error) { Click(error.QuitButton()); });
    auto owned = std::make_unique<CCommunitySession>(nullptr);
    session = owned.get();
    frame = std::make_unique<CMainFrame>(std::move(owned));
    seam.SetMainWindow(frame.get());
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    frame->show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done() && !frame->isVisible(); }, kWaitMs));
    // Nothing more was asked (the script fails any further window), and the start went no further.
    QCoreApplication::processEvents();
    EXPECT_TRUE(Community().HasQuit());
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_EQ(Settings().Read(settings::FirstRun), 0) << "no first-install notice";
    EXPECT_FALSE(frame->IsPromotionRefreshRunning());
    EXPECT_EQ(Albums().List()->RowCount(), 0);
}
