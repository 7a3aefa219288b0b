// The slides pane against velmora-service: the cells of an album, the thumbnail chain, the drops on
// the thumbnails, deleting, the keyboard and files dropped from the desktop.
#include <optional>

#include <QScrollBar>
#include <QSignalSpy>

#include "app/screencolors.h"
#include "app/stringtable.h"
#include "slidesfixture.h"
#include "support/testfiles.h"
#include "ui/controls/imagebutton.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/photodlg.h"
#include "ui/dialogs/quicknotedlg.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;

} // namespace

TEST_F(SlidesPaneTest, OwnAlbumShowsEveryPhotoNumberedInOrderWithTheFirstSelected)
{
    // This album of the demo member holds six photos, the first titled as checked below.
    const CAlbum album = Album(u"demo"_s, u"Été à Nice"_s);
    Show(album);
    const QList<int> ids = SessionPhotoIds(album.albumId);
    ASSERT_EQ(ids.size(), 6);
    // The cells follow the session's photo list: one cell per photo, in the same order.
    EXPECT_EQ(CellPhotoIds(), ids);
    for (int i = 0; i < 6; ++i) {
        const CSlideWnd* cell = slides->Cells()[i];
        EXPECT_EQ(cell->Index(), i);
        EXPECT_EQ(cell->IsSelected(), i == 0);
        EXPECT_TRUE(cell->DragEnabled());
        // Every cell of an own album shows string 17 of the table as its tooltip and can be
        // dragged; another member's cells have neither.
        EXPECT_EQ(cell->toolTip(), LoadString(17));
    }
    EXPECT_EQ(slides->View()->SelectedIndex(), 0);
    // Showing the album tells the photo pane exactly once, naming the first photo, which is why
    // the photo pane then shows that photo's title.
    EXPECT_EQ(told, (QList<std::pair<int, int>>{{album.albumId, ids[0]}}));
    EXPECT_EQ(photo->Title(), u"Promenade des Anglais"_s);
    EXPECT_TRUE(slides->AddPhotosButton()->isEnabled());
    EXPECT_TRUE(slides->DeleteButton()->isEnabled());
    EXPECT_TRUE(slides->InviteButton()->isEnabled());
    EXPECT_TRUE(photo->EditButton()->isEnabled());

    // Thumbnails arrive over HTTP after Show returns, so their sizes can only be checked once
    // every cell has its picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllThumbnailsLoaded(); }, 20000));
    // A landscape thumbnail fills the box's width, a portrait one its height.
    EXPECT_EQ(slides->Cells()[0]->PictureRect().width(), 100);
    EXPECT_EQ(slides->Cells()[1]->PictureRect().height(), 75);

    int chosen = 0;
    // The chooser stands in for the file dialog. An empty list means nothing was chosen, so the
    // flow ends after one call.
    slides->AddPhotosFlow().SetFileChooser([&](QWidget*) {
        ++chosen;
        return QStringList();
    });
    Click(slides->AddPhotosButton());
    EXPECT_EQ(chosen, 1);

    Click(slides->InviteButton());
    // The invite button opens one URL through the platform layer.
    ASSERT_EQ(platform().openedUrls.size(), 1);
    EXPECT_EQ(platform().openedUrls[0], community.InviteFriendsUrl(album.albumId));
}

TEST_F(SlidesPaneTest, OnePhotoAndNoPhotos)
{
    // One photo: "Müller family" keeps one of its two.
    const CAlbum family = Album(u"demo"_s, u"Müller family"_s);
    const QList<int> familyIds = SessionPhotoIds(family.albumId);
    ASSERT_EQ(familyIds.size(), 2);
    // Deleting through the session before Show leaves the pane one photo, which must still be
    // numbered 0 and selected.
    ASSERT_TRUE(community.delPhoto(familyIds[0], family.albumId, true));
    Show(family);
    ASSERT_EQ(slides->Cells().size(), 1);
    EXPECT_EQ(slides->Cells()[0]->Index(), 0);
    EXPECT_TRUE(slides->Cells()[0]->IsSelected());
    EXPECT_EQ(told.last(), std::make_pair(family.albumId, familyIds[1]));

    // No photos: an empty view, nothing to delete or invite to, and the photo pane shows none.
    const CAlbum empty = Album(u"demo"_s, u"New Album"_s);
    Show(empty);
    EXPECT_TRUE(slides->Cells().isEmpty());
    EXPECT_EQ(slides->View()->SelectedIndex(), -1);
    EXPECT_TRUE(slides->AddPhotosButton()->isEnabled());
    EXPECT_FALSE(slides->DeleteButton()->isEnabled());
    EXPECT_FALSE(slides->InviteButton()->isEnabled());
    // With no photos the photo pane is still told the album, with photo ID 0. It then shows the
    // no-photo picture, with its per-photo buttons off.
    EXPECT_EQ(told.last(), std::make_pair(empty.albumId, 0));
    EXPECT_TRUE(PhotoPaneShowsBitmap(CPanePhotoDlg::kNoPhotoBitmap));
    EXPECT_FALSE(photo->EditButton()->isEnabled());
    EXPECT_FALSE(photo->ECardButton()->isEnabled());
    EXPECT_FALSE(photo->PrintsButton()->isEnabled());

    // The cells of the earlier album are gone once their events are done.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Cells left from the previous album are removed by deferred deletes, so they leave the cell
    // parent only once those events are delivered.
    EXPECT_TRUE(slides->View()->CellParent()->findChildren<CSlideWnd*>().isEmpty());
}

TEST_F(SlidesPaneTest, AnotherMembersAlbumCanBeLookedAtOnly)
{
    struct Case {
        const char* title;
        bool prints;
    };
    // Both albums belong to the pro member; only the prints button differs between them.
    const Case cases[] = {{"Alpine Hikes", true}, {"Street Art", false}};
    int drags = 0;
    // Counts every drag that starts; cells of another member's album must never start one.
    SetDragRunner([&](QWidget*, const QString&) { ++drags; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        Show(Album(u"pro"_s, QString::fromUtf8(c.title)));
        ASSERT_FALSE(slides->Cells().isEmpty());
        for (const CSlideWnd* cell : slides->Cells()) {
            EXPECT_TRUE(cell->toolTip().isEmpty());
            EXPECT_FALSE(cell->DragEnabled());
        }
        EXPECT_FALSE(slides->AddPhotosButton()->isEnabled());
        EXPECT_FALSE(slides->DeleteButton()->isEnabled());
        EXPECT_TRUE(slides->InviteButton()->isEnabled());
        EXPECT_FALSE(photo->EditButton()->isEnabled());
        EXPECT_TRUE(photo->ECardButton()->isEnabled());
        EXPECT_EQ(photo->PrintsButton()->isEnabled(), c.prints);

        // The press still selects the cell, even though the move that follows starts no drag.
        DragCell(slides->Cells()[1]);
        ASSERT_TRUE(QTest::qWaitFor([&] { return slides->View()->SelectedIndex() == 1; }, 5000));
        // The keys of the buttons that are off do nothing either: no question is asked.
        QTest::keyClick(slides->View(), Qt::Key_Delete);
        QTest::keyClick(slides->View(), Qt::Key_Return);
    }
    EXPECT_EQ(drags, 0);
}

TEST_F(SlidesPaneTest, NoAlbumTellsThePhotoPaneToShowTheNoAlbumPicture)
{
    // Album IDs 0 and -1 both count as no album: the photo pane is told (0, 0) and shows the
    // no-album picture, and photos cannot be added.
    for (const int albumId : {0, -1}) {
        SCOPED_TRACE(albumId);
        CAlbum none;
        none.albumId = albumId;
        Show(none);
        EXPECT_TRUE(slides->Cells().isEmpty());
        EXPECT_FALSE(slides->AddPhotosButton()->isEnabled());
        EXPECT_EQ(told.last(), std::make_pair(0, 0));
        EXPECT_TRUE(PhotoPaneShowsBitmap(CPanePhotoDlg::kNoAlbumBitmap));
    }
}

TEST_F(SlidesPaneTest, TwoFailedThumbnailsStopTheChain)
{
    // Only the thumbnails ask for pictures here.
    QObject::disconnect(slides.get(), &CPaneSlidesDlg::AlbumSelected, photo.get(),
                        &CPanePhotoDlg::OnAlbumSelected);
    // The next two requests matching "picture" are reset; these two failures are what end the
    // chain.
    ASSERT_TRUE(service.InjectFault({.kind = FaultPlan::Kind::Reset, .match = u"picture"_s, .count = 2}));
    Show(Album(u"demo"_s, u"Garden Flowers"_s));
    ASSERT_EQ(slides->Cells().size(), 10);
    // The chain has stopped when no fetch is running; the extra 200 ms confirms that no later cell
    // starts one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return FetchesRunning() == 0; }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(FetchesRunning(), 0);
    for (const CSlideWnd* cell : slides->Cells()) {
        EXPECT_FALSE(cell->HasPicture()) << cell->Index();
    }
    // The next rebuild starts over.
    slides->OnPhotosChanged(0);
    // Both faults are used up, so the rebuild's fresh chain loads every thumbnail.
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllThumbnailsLoaded(); }, 20000));
}

TEST_F(SlidesPaneTest, UndecodableThumbnailKeepsItsFrameWhileTheOthersLoad)
{
    const CAlbum album = Album(u"demo"_s, u"Été à Nice"_s);
    CPhotoList* photos = community.GetPhotoList(album.albumId, true);
    ASSERT_NE(photos, nullptr);
    // The service's home page answers with success, but it is no picture.
    (*photos)[0].thumbnailUrl = service.BaseUrl() + u"/"_s;
    Show(album);
    const QList<CSlideWnd*> cells = slides->Cells();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(cells.begin() + 1, cells.end(), [](auto* c) { return c->HasPicture(); }); },
        20000));
    EXPECT_FALSE(cells[0]->HasPicture());
    // A cell without a picture keeps the whole 100 × 75 box, the same rectangle FitThumbnail gives
    // a 0 × 0 picture.
    EXPECT_EQ(cells[0]->PictureRect(), QRect(13, 13, 100, 75));
}

TEST_F(SlidesPaneTest, ThumbnailChainFollowsTheCellsNotTheirPlaces)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    // Never more than two transfers, counted at every report the cells pass on.
    struct Watch : CHttpNotifyReceiver {
        std::function<void()> check;
        void OnHttpProgress(CHttpConnection*) override { check(); }
    } watch;
    int most = 0;
    watch.check = [&] { most = std::max(most, FetchesRunning()); };
    slides->SetProgressReceiver(&watch);
    // Slowing the first two picture requests keeps them running while the list changes underneath.
    ASSERT_TRUE(service.InjectFault({.kind = FaultPlan::Kind::Slow, .match = u"picture"_s, .count = 2}));
    Show(album);
    // Straight after Show exactly two thumbnails are in flight.
    EXPECT_EQ(FetchesRunning(), 2);

    // The list loses its first four photos (moved elsewhere) before the pane rebuilds, while the
    // reports of the first two transfers are still on their way.
    CPhotoList* photos = community.GetPhotoList(album.albumId, true);
    // The pane is not told of the cut, so the old ten cells outlive their places; cells 0 and 1,
    // already fetching, are not checked.
    photos->remove(0, 4);
    const QList<CSlideWnd*> cells = slides->Cells();
    // Cells 4 to 9 still find their own photos in the shortened list and load.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return std::all_of(cells.begin() + 4, cells.end(), [](auto* c) { return c->HasPicture(); }); },
        20000));
    // The cells whose photo left the list fetch nothing.
    EXPECT_FALSE(cells[2]->HasPicture());
    EXPECT_FALSE(cells[3]->HasPicture());
    slides->OnPhotosChanged(0);
    ASSERT_EQ(slides->Cells().size(), 6);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllThumbnailsLoaded(); }, 20000));
    // After the rebuild, each cell's URL must be that of the photo with the cell's ID, not of the
    // photo at its old place.
    for (const CSlideWnd* cell : slides->Cells()) {
        const auto own = std::find_if(photos->begin(), photos->end(),
                                      [&](const CPhoto& p) { return p.photoId == cell->PhotoId(); });
        ASSERT_NE(own, photos->end());
        EXPECT_EQ(cell->ThumbnailUrl(), own->thumbnailUrl);
    }
    EXPECT_LE(most, 2);
}

TEST_F(SlidesPaneTest, DroppingTheSelectedSlideReordersAfterTheNote)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    struct Case {
        const char* name;
        int source;
        // Where the drop lands: in front of this place's cell, or below the grid (-1).
        int beforeIndex;
        int target;
        bool untitled = false;
    };
    // Place numbers count from 1. Dropping place 2 before place 5 gives insertion index 4 and
    // target 3, as in the rules test. Below the last row the target is the last index, 9. The
    // third case checks the note's wording for an empty title.
    const Case cases[] = {
        {"place 2 to the gap before place 5", 1, 4, 3},
        {"place 1 below the last row", 0, -1, 9},
        {"a photo without a title to the front", 2, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Show(album);
        const QList<int> order = ServiceOrder(album.albumId);
        ASSERT_EQ(order.size(), 10);
        const SlideGrid grid = slides->View()->Grid();
        // 10 pixels in and 50 down lands in the cell's left half, which means before it; the other
        // point is 30 pixels below the last row.
        const QPoint content =
            c.beforeIndex >= 0
                ? SlidePosition(grid, c.beforeIndex, CSlideWnd::kWidth, CSlideWnd::kHeight) + QPoint(10, 50)
                : QPoint(10, grid.rows * CSlideWnd::kHeight + 30);
        QString title = (*community.GetPhotoList(album.albumId, true))[c.source].title;
        if (c.untitled) {
            (*community.GetPhotoList(album.albumId, true))[c.source].title.clear();
            title = u"Untitled"_s;
        }
        script.Expect<CQuickNoteDlg>([&](CQuickNoteDlg& note) {
            // The note repeats %1, so the source's place fills both the photo number and the
            // "from" position: source 1 and target 3 give "Move photo #2 (…) from position 2 to
            // position 4?".
            EXPECT_EQ(note.NoteText(),
                      u"Move photo #%1 (%2) from position %1 to position %3?"_s.arg(c.source + 1)
                          .arg(title)
                          .arg(c.target + 1));
            Click(note.OkButton());
        });
        QStringList payloads;
        // A QPointer, because the drop rebuilds the cells and the source may be deleted.
        QPointer<CSlideWnd> source = slides->Cells()[c.source];
        statusTexts.clear();
        // The runner stands in for the drag loop. It records the payload and delivers enter, move
        // and drop at one point, so the mark exists when the drop arrives.
        SetDragRunner([&](QWidget*, const QString& text) {
            payloads.append(text);
            // The view scrolls nothing here: the grid fits.
            const QPoint at = ViewportPoint(content);
            DropText(text, at, at);
        });
        DragCell(source);
        // The payload is "MoveSlide||" followed by the photo ID taken from the service order.
        EXPECT_EQ(payloads, QStringList{u"MoveSlide||%1"_s.arg(order[c.source])});
        // The hint shows when the drag starts, and Ready once it ends.
        EXPECT_EQ(statusTexts, (QStringList{LoadString(ids::RearrangeHint), LoadString(ids::Ready)}));
        EXPECT_EQ(slides->View()->InsertionMark(), QPoint(-1, -1));
        ASSERT_TRUE(script.Done());

        QList<int> expected = order;
        // QList::move gives the expected order: the photo leaves its place and is inserted at the
        // target.
        expected.move(c.source, c.target);
        ASSERT_TRUE(QTest::qWaitFor([&] { return CellPhotoIds() == expected; }, 5000));
        // The selection and the photo pane both follow the moved photo to its new place.
        EXPECT_EQ(slides->View()->SelectedIndex(), c.target);
        EXPECT_EQ(told.last(), std::make_pair(album.albumId, order[c.source]));
        // Reading the order back from the service shows the new positions were sent, not only
        // displayed.
        EXPECT_EQ(ServiceOrder(album.albumId), expected);
    }
}

TEST_F(SlidesPaneTest, DropsThatAreNoMoveOfTheSelectedSlideChangeNothing)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    Show(album);
    const QList<int> order = ServiceOrder(album.albumId);
    // The left half of place 5's cell, where a valid drag would mark an insertion.
    const QPoint somewhere =
        ViewportPoint(SlidePosition(slides->View()->Grid(), 4, 126, 116) + QPoint(10, 50));
    struct Case {
        const char* name;
        QString text;
        bool dragOver;
    };
    // Each drop fails one condition: no drag-over has set a mark; the text is no slide move; the
    // slide is not the selected one; photo 0 is no photo.
    const Case cases[] = {
        {"no drag-over position yet, so no mark", u"MoveSlide||%1"_s.arg(order[0]), false},
        {"an album row", u"EasyListItem||2"_s, true},
        {"a slide that is not the selected one", u"MoveSlide||%1"_s.arg(order[1]), true},
        {"a slide of no photo", u"MoveSlide||0"_s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DropText(c.text, c.dragOver ? std::optional<QPoint>(somewhere) : std::nullopt, somewhere);
        EXPECT_EQ(slides->View()->InsertionMark(), QPoint(-1, -1));
    }
    // An empty album takes no slide.
    Show(Album(u"demo"_s, u"New Album"_s));
    // An empty album gives no mark, even for the earlier album's selected-slide payload.
    DropText(u"MoveSlide||%1"_s.arg(order[0]), QPoint(10, 10), QPoint(10, 10));
    EXPECT_EQ(slides->View()->InsertionMark(), QPoint(-1, -1));

    QCoreApplication::processEvents();
    // No note was shown for any of these drops, and the service order is unchanged.
    EXPECT_TRUE(script.shown.isEmpty()) << script.shown.join(u", "_s).toStdString();
    EXPECT_EQ(ServiceOrder(album.albumId), order);
}

TEST_F(SlidesPaneTest, ReorderIsDroppedWhenTheListChangedDuringTheNote)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    Show(album);
    const QList<int> order = ServiceOrder(album.albumId);
    // While the note is up, the first photo goes (as from another window).
    script.Expect<CQuickNoteDlg>([&](CQuickNoteDlg& note) {
        // Deleting while the note is up changes the list under the pending move, so the move is
        // abandoned and only the delete takes effect.
        ASSERT_TRUE(community.delPhoto(order[0], album.albumId, true));
        Click(note.OkButton());
    });
    const QPoint at = ViewportPoint(SlidePosition(slides->View()->Grid(), 4, 126, 116) + QPoint(10, 50));
    DropText(u"MoveSlide||%1"_s.arg(order[0]), at, at);
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(ServiceOrder(album.albumId), order.mid(1));
}

TEST_F(SlidesPaneTest, CellReplacedDuringItsOwnDragOutlivesTheDrag)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    const CAlbum other = Album(u"demo"_s, u"Été à Nice"_s);
    Show(album);
    QPointer<CSlideWnd> source = slides->Cells()[0];
    bool aliveInsideTheDrag = false;
    SetDragRunner([&](QWidget*, const QString&) {
        // Dropped on another album: the photo moves there and the slides are rebuilt, all inside the
        // drag's own loop, which also deletes what was left for deletion.
        CPhoto moved = community.FindPhoto(source->PhotoId(), album.albumId);
        moved.albumId = other.albumId;
        ASSERT_TRUE(community.updatePhotos(album.albumId, CPhotoList{moved}, true));
        slides->OnPhotosChanged(0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The source cell must survive that flush, since the drag still uses it.
        aliveInsideTheDrag = !source.isNull();
    });
    DragCell(source);
    EXPECT_TRUE(aliveInsideTheDrag);
    // Nine cells remain and the source is not among them; it goes only with the deferred delete
    // after the drag.
    EXPECT_EQ(slides->Cells().size(), 9);
    EXPECT_FALSE(slides->Cells().contains(source.data()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(source.isNull());
}

TEST_F(SlidesPaneTest, DeletingKeepsThePlaceTheCellsAndTellsThePhotoPane)
{
    const CAlbum album = Album(u"demo"_s, u"Été à Nice"_s);
    Show(album);
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllThumbnailsLoaded(); }, 20000));
    const QList<int> ids = CellPhotoIds();
    Press(slides->Cells()[2]);
    ASSERT_TRUE(QTest::qWaitFor([&] { return slides->View()->SelectedIndex() == 2; }, 5000));
    const QList<CSlideWnd*> before = slides->Cells();

    // The seam answers the confirmation, which must be a Yes/No question defaulting to No and
    // naming the photo, here Beach.
    seam.AnswerMessage(Answer::Yes);
    Click(slides->DeleteButton());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, LoadString(ids::ConfirmDeletePhoto) + u"Beach?"_s);
    EXPECT_EQ(seam.shown[0].buttons, CUserInteraction::Buttons::YesNo);
    EXPECT_EQ(seam.shown[0].defaultAnswer, Answer::No);
    // A delete reports one album change; the refresh that follows is played by showing the album
    // again.
    EXPECT_EQ(albumsChanged, 1);

    // The album list refreshes and announces the same album again.
    Show(album);
    QList<int> left = ids;
    left.removeAt(2);
    EXPECT_EQ(CellPhotoIds(), left);
    // The selection stays at place 3, now held by the photo after the deleted one, and the photo
    // pane is told of it and shows it.
    EXPECT_EQ(slides->View()->SelectedIndex(), 2);
    EXPECT_EQ(told.last(), std::make_pair(album.albumId, ids[3]));
    EXPECT_EQ(photo->PhotoId(), ids[3]);
    // Every cell is one of the earlier cells, still with its picture and fetching nothing, so a
    // delete reuses the cells rather than reloading them.
    for (CSlideWnd* cell : slides->Cells()) {
        EXPECT_TRUE(before.contains(cell));
        EXPECT_TRUE(cell->HasPicture());
        EXPECT_FALSE(cell->IsFetching());
    }

    // No refuses: nothing is deleted.
    seam.AnswerMessage(Answer::No);
    QTest::keyClick(slides->View(), Qt::Key_Delete);
    EXPECT_EQ(ServiceOrder(album.albumId), left);
    // Every queued answer was used, so the Delete key asked the question too and took the No.
    EXPECT_TRUE(seam.AllAnswersUsed());
}

TEST_F(SlidesPaneTest, KeysMoveTheSelectionLikeClicks)
{
    const CAlbum album = Album(u"demo"_s, u"Garden Flowers"_s);
    // At 300 pixels tall the four rows of ten photos do not all fit, so moving the selection must
    // scroll.
    slides->resize(440, 300);
    Show(album);
    const QList<int> ids = CellPhotoIds();
    const int perRow = slides->View()->Grid().cellsPerRow;
    // A page is as many whole rows as the viewport shows, times three; if two rows fit, PageDown
    // from 0 lands on 6.
    const int perPage = std::max(slides->View()->viewport()->height() / CSlideWnd::kHeight, 1) * perRow;
    ASSERT_EQ(perRow, 3);
    struct Case {
        Qt::Key key;
        int from;
        int to;
    };
    // Down and Up move by a row of three. Up from 1 goes to 0, while Down from 9 stays, as no row
    // lies below. Home and End go to the ends.
    const Case cases[] = {
        {Qt::Key_Right, 0, 1},
        {Qt::Key_Left, 1, 0},
        {Qt::Key_Left, 0, 0},
        {Qt::Key_Down, 1, 4},
        {Qt::Key_Up, 4, 1},
        {Qt::Key_Up, 1, 0},
        {Qt::Key_End, 0, 9},
        {Qt::Key_Home, 9, 0},
        {Qt::Key_Down, 9, 9},
        {Qt::Key_PageDown, 0, std::min(perPage, 9)},
        {Qt::Key_PageUp, 9, std::max(9 - perPage, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " from " << c.from);
        slides->View()->Select(c.from);
        told.clear();
        QTest::keyClick(slides->View(), c.key);
        EXPECT_EQ(slides->View()->SelectedIndex(), c.to);
        // Announced as a click is: only a change.
        using Told = QList<std::pair<int, int>>;
        // Only a change of selection tells the photo pane, as with a click.
        const Told expected = c.from == c.to ? Told() : Told{{album.albumId, ids[c.to]}};
        EXPECT_EQ(told, expected);
        if (c.to == 9) {
            // The last row is scrolled into sight.
            const int top = (9 / perRow) * CSlideWnd::kHeight - slides->View()->verticalScrollBar()->value();
            EXPECT_GE(top, 0);
            EXPECT_LE(top + CSlideWnd::kHeight, slides->View()->viewport()->height());
        }
    }

    // Enter edits the photo shown.
    slides->View()->Select(2);
    // Return opens the photo dialog for the selected photo; rejecting it leaves the photo as it
    // was.
    script.Expect<CPhotoDlg>([&](CPhotoDlg& dialog) {
        EXPECT_EQ(dialog.Photo().photoId, ids[2]);
        dialog.reject();
    });
    QTest::keyClick(slides->View(), Qt::Key_Return);
    EXPECT_TRUE(script.Done());
}

TEST_F(SlidesPaneTest, PictureFilesDroppedOnAnOwnAlbumAreAdded)
{
    const QString folder = MakeFolder(u"desktop-files"_s);
    const QString first = CopyTestData(u"testimages/jpeg/testorig.jpg"_s, folder);
    const QString second = CopyTestData(u"testimages/jpeg/testimgint.jpg"_s, folder);
    // Two JPEGs and a GIF; only the JPEGs should be added.
    const QString gif = WriteTestFile(folder, u"anim.gif"_s, "GIF89a");
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(first), QUrl::fromLocalFile(gif), QUrl::fromLocalFile(second)});
    QMimeData onlyGif;
    onlyGif.setUrls({QUrl::fromLocalFile(gif)});

    CAddPhotosFlow& flow = slides->AddPhotosFlow();
    // The dropped files replace the file dialog, so a call to the chooser is a failure.
    flow.SetFileChooser([](QWidget*) {
        ADD_FAILURE() << "the dropped files stand for the member's choice";
        return QStringList();
    });
    QStringList edited;
    // Records the titles given to the new photos; returning true lets the adding go on.
    flow.SetPhotosEditor([&](CAddPhotosFlow&, CPhotoList& photos, QWidget*) {
        for (const CPhoto& p : photos) {
            edited.append(p.title);
        }
        return true;
    });

    // Returns whether the view accepts a drag that enters carrying these files.
    const auto enter = [&](QMimeData* data) {
        QDragEnterEvent event(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(slides->View()->viewport(), &event);
        return event.isAccepted();
    };
    // Another member's album and other kinds of files are left alone.
    Show(Album(u"pro"_s, u"Alpine Hikes"_s));
    EXPECT_FALSE(enter(&files));
    const CAlbum album = Album(u"demo"_s, u"Été à Nice"_s);
    Show(album);
    EXPECT_FALSE(enter(&onlyGif));

    ASSERT_TRUE(enter(&files));
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(slides->View()->viewport(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    // Six photos plus the two JPEGs, waited for up to 30 s.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slides->Cells().size() == 8; }, 30000));
    // The titles are the file names without their extension, in drop order.
    EXPECT_EQ(edited, (QStringList{u"testorig"_s, u"testimgint"_s}));
    // The last added photo, at place 8, becomes the selection.
    EXPECT_EQ(slides->View()->SelectedIndex(), 7);
    EXPECT_GE(albumsChanged, 1);
}

TEST_F(SlidesPaneTest, TheMarkShowsInRedWhileTheSlideIsOverTheGapAndGoesOnLeaving)
{
    Show(Album(u"demo"_s, u"Garden Flowers"_s));
    const SlideGrid grid = slides->View()->Grid();
    QWidget* viewport = slides->View()->viewport();
    std::unique_ptr<QMimeData> data(MakeDragData(u"MoveSlide||%1"_s.arg(slides->Cells()[0]->PhotoId())));
    // The left half of the third cell, so the mark is column 2, row 0.
    const QPoint at =
        ViewportPoint(SlidePosition(grid, 2, CSlideWnd::kWidth, CSlideWnd::kHeight) + QPoint(10, 50));
    QDragEnterEvent enter(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(at, Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
    ASSERT_EQ(slides->View()->InsertionMark(), QPoint(2, 0));
    // A point on the mark's line, in the gap before column 2, 50 pixels down.
    const QPoint line = ViewportPoint(QPoint(SlideMarkX(grid, 2, CSlideWnd::kWidth), 50));
    EXPECT_EQ(viewport->grab().toImage().pixel(line), qRgb(0xE1, 0, 0));

    QDragLeaveEvent leave;
    // Leaving clears the mark, repaints the gap and restores the Ready status.
    QApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(slides->View()->InsertionMark(), QPoint(-1, -1));
    EXPECT_NE(viewport->grab().toImage().pixel(line), qRgb(0xE1, 0, 0));
    EXPECT_EQ(statusTexts, (QStringList{LoadString(ids::RearrangeHint), LoadString(ids::Ready)}));
}

TEST_F(SlidesPaneTest, OnAScreenOf256ColoursThumbnailsUseTheSharedPalette)
{
    // The platform reports an 8-bit screen, under which thumbnails are drawn with the shared
    // palette.
    platform().m_depth = 8;
    Show(Album(u"demo"_s, u"Été à Nice"_s));
    ASSERT_TRUE(QTest::qWaitFor([&] { return AllThumbnailsLoaded(); }, 20000));
    const QList<quint32>& palette = GetSharedPalette();
    ASSERT_FALSE(palette.isEmpty());
    CSlideWnd* cell = slides->Cells()[0];
    const QImage shot = cell->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Inside the sunken frame.
    const QRect inside = cell->PictureRect().adjusted(1, 1, -2, -2);
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            ASSERT_TRUE(palette.contains(shot.pixel(x, y)))
                << x << "," << y << " " << std::hex << shot.pixel(x, y);
        }
    }
}
