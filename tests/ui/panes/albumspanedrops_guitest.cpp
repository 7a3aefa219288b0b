// Drops on the album list of the albums pane: reordering albums and moving a photo into another
// album, and every drop that must change nothing.
#include "albumspanetest.h"
#include "ui/dialogs/backupdlg.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/keyedtreectrl.h"

namespace {

// Fixture for drop tests on the albums list. It adds a way to change the service's albums before
// Open and a builder for the payloads that DragAndDrop carries.
class AlbumsPaneDrops : public AlbumsPaneTest {
protected:
    // Changes the member's albums before the pane opens, through a session of its own.
    void Prepare(const std::function<void(CCommunity&)>& change)
    {
        // Tests call Prepare before Open, so the change is in the service when the fixture's own
        // session logs in at Open and loads the list.
        CCommunity other;
        LogIn(other, u"demo"_s, u"demo"_s);
        change(other);
    }

    // The kind and the number are joined by a double bar: Payload("MoveSlide", 12) gives
    // "MoveSlide||12". The hand-written "Unknown||1" and "MoveSlide||abc" cases below use the same
    // form.
    QString Payload(const QString& kind, int number) { return kind + u"||"_s + QString::number(number); }
};

// A fifth album is added, selected at row 4 and dropped on row 2. The question counts positions
// from one (5 and 3), and New Album and Müller family each move down one row.
TEST_F(AlbumsPaneDrops, MovingTheFifthAlbumToTheThirdPlaceShiftsTheTwoBetween)
{
    Prepare(
        [](CCommunity& other) { ASSERT_TRUE(other.createAlbum(u"Fifth"_s, {}, {}, false, true, 3, true)); });
    Open();
    ASSERT_EQ(ColumnTexts(Title), kDemoAlbums + QStringList{u"Fifth"_s});
    pane->RefreshAlbumList(4);
    // The answer is queued before the drop, because the question comes up inside DragAndDrop and
    // the fake takes its answers from that queue.
    seam.AnswerMessage(Answer::Yes);
    DragAndDrop(Payload(u"EasyListItem"_s, 4), 2);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, u"Move album \"Fifth\" from position 5 to position 3?"_s);
    EXPECT_EQ(seam.shown[0].icon, Icon::Question);
    const QStringList moved{u"Été à Nice"_s, u"Garden Flowers"_s, u"Fifth"_s, u"New Album"_s,
                            u"Müller family"_s};
    EXPECT_EQ(ColumnTexts(Title), moved);
    // The selection follows the moved album to row 2. The last announcement names it, and a fresh
    // session sees the same order, so the move reached the service.
    EXPECT_EQ(pane->SelectedAlbumRow(), 2);
    EXPECT_EQ(Announced(), u"Fifth"_s);
    EXPECT_EQ(ServiceTitles(), moved);
}

TEST_F(AlbumsPaneDrops, ADropThatChangesNothingPutsTheSelectionBackWhereTheDragFoundIt)
{
    Open();
    const int nicePhoto = FirstPhotoOf(u"Été à Nice"_s);
    const int familyPhoto = FirstPhotoOf(u"Müller family"_s);
    ASSERT_GT(nicePhoto, 0);
    struct Case {
        QString payload;
        int source;
        int target;
        // The answers to what is asked: a question (Yes/No) or the full album's notice (Ok).
        std::vector<Answer> answers;
    };
    // The cases are: the same row; below the last row; a declined question; an unknown kind; an
    // empty payload; a non-numeric and a negative photo number; a photo of another album than the
    // selected one; a photo dropped on its own album or below the list; the full Garden Flowers
    // album, whose notice is answered Ok; and a declined move.
    const Case cases[] = {
        {Payload(u"EasyListItem"_s, 1), 1, 1, {}},
        {Payload(u"EasyListItem"_s, 1), 1, -1, {}},
        {Payload(u"EasyListItem"_s, 1), 1, 3, {Answer::No}},
        {u"Unknown||1"_s, 1, 3, {}},
        {QString(), 1, 3, {}},
        {u"MoveSlide||abc"_s, 0, 3, {}},
        {Payload(u"MoveSlide"_s, -4), 0, 3, {}},
        {Payload(u"MoveSlide"_s, familyPhoto), 0, 2, {}},
        {Payload(u"MoveSlide"_s, nicePhoto), 0, 0, {}},
        {Payload(u"MoveSlide"_s, nicePhoto), 0, -1, {}},
        {Payload(u"MoveSlide"_s, nicePhoto), 0, 1, {Answer::Ok}},
        {Payload(u"MoveSlide"_s, nicePhoto), 0, 3, {Answer::No}},
    };
    // The photo counts are read once, before any case, so every case is checked against the
    // untouched start.
    const QStringList photos = ColumnTexts(Photos);
    for (const Case& c : cases) {
        const std::string name = c.payload.toStdString() + " to row " + std::to_string(c.target);
        // The shown messages are cleared for each case, so the count compared with c.answers
        // covers only this case's drop.
        seam.shown.clear();
        // Selecting the source row matters because DragAndDrop starts the drag from the selected
        // row.
        pane->RefreshAlbumList(c.source);
        for (Answer answer : c.answers) {
            seam.AnswerMessage(answer);
        }
        DragAndDrop(c.payload, c.target);
        EXPECT_EQ(seam.shown.size(), c.answers.size()) << name;
        EXPECT_EQ(pane->SelectedAlbumRow(), c.source) << name;
        EXPECT_EQ(Announced(), kDemoAlbums[c.source]) << name;
        EXPECT_EQ(ColumnTexts(Title), kDemoAlbums) << name;
        EXPECT_EQ(ColumnTexts(Photos), photos) << name;
    }
    // After all cases, the service still holds the demo order, so no case changed the stored
    // positions.
    EXPECT_EQ(ServiceTitles(), kDemoAlbums);
}

TEST_F(AlbumsPaneDrops, ADragOverTheListShowsTheRowUnderItAndLeavingPutsTheSelectionBack)
{
    Open();
    pane->RefreshAlbumList(1);
    // The count is taken before the drag so the test can show that hovering adds no announcement.
    const qsizetype announcements = announced->size();
    QWidget* viewport = pane->List()->viewport();
    const std::unique_ptr<QMimeData> data(MakeDragData(Payload(u"MoveSlide"_s, 1)));
    QDragEnterEvent enter(RowCentre(1), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(RowCentre(3), Qt::MoveAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &move);
    EXPECT_EQ(pane->SelectedAlbumRow(), 3);
    // A point 3 pixels above the viewport's bottom lies below the last of the four rows, so the
    // hover selects no row (-1).
    QDragMoveEvent below(QPoint(5, viewport->height() - 3), Qt::MoveAction, data.get(), Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(viewport, &below);
    EXPECT_EQ(pane->SelectedAlbumRow(), -1);
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(viewport, &leave);
    EXPECT_EQ(pane->SelectedAlbumRow(), 1);
    // Hovering is no choice of the member's: nothing was announced, nothing stored.
    EXPECT_EQ(announced->size(), announcements);
    EXPECT_EQ(Announced(), u"Garden Flowers"_s);
    // The stored selection reads 0: neither the row 1 that RefreshAlbumList selected nor the
    // hovered rows were written to the settings.
    EXPECT_EQ(Settings().Read(settings::AlbumSel), 0);
}

TEST_F(AlbumsPaneDrops, TheFullAlbumRefusesAPhoto)
{
    Open();
    // Row 1 is Garden Flowers. Only one message comes up, the full-album notice answered by this
    // Ok, and no question is asked before it.
    seam.AnswerMessage(Answer::Ok);
    DragAndDrop(Payload(u"MoveSlide"_s, FirstPhotoOf(u"Été à Nice"_s)), 1);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, LoadString(ids::AlbumFull));
}

// The first Nice photo moves from row 0 to row 3. The photo counts go from 6 and 2 (as in the
// refused-move test) to 5 and 3, and the selection stays on the source album.
TEST_F(AlbumsPaneDrops, APhotoMovesIntoTheAlbumItIsDroppedOn)
{
    Open();
    pane->RefreshAlbumList(0);
    const int photoId = FirstPhotoOf(u"Été à Nice"_s);
    seam.AnswerMessage(Answer::Yes);
    DragAndDrop(Payload(u"MoveSlide"_s, photoId), 3);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text,
              u"Do you want to move the photo \"Promenade des Anglais\"\nfrom the album \"Été à Nice\" to "
              u"\"Müller family\"?"_s);
    EXPECT_EQ(seam.shown[0].icon, Icon::Question);
    EXPECT_EQ(ColumnTexts(Photos), (QStringList{u"5"_s, u"10"_s, u"0"_s, u"3"_s}));
    EXPECT_EQ(pane->SelectedAlbumRow(), 0);
    EXPECT_EQ(Announced(), u"Été à Nice"_s);

    // A fresh session checks the service. Its FindPhoto finds nothing (photoId 0) until
    // GetPhotoList has loaded the Müller family album.
    CCommunity fresh;
    LogIn(fresh, u"demo"_s, u"demo"_s);
    const int familyId = OwnAlbum(u"Müller family"_s).albumId;
    EXPECT_EQ(fresh.FindPhoto(photoId, familyId).photoId, 0) << "FindPhoto never fetches";
    ASSERT_NE(fresh.GetPhotoList(familyId, true), nullptr);
    EXPECT_EQ(fresh.FindPhoto(photoId, familyId).photoId, photoId);
}

// The service refuses updatePhotos. The queued answers cover, in order, the Yes to the question,
// an Ok to a second message and TryAgain to the connection error choice, and the kinds shown must
// come in that order.
TEST_F(AlbumsPaneDrops, AMoveTheServiceRefusedChangesNoCounts)
{
    Open();
    pane->RefreshAlbumList(0);
    FaultPlan refuse;
    refuse.kind = FaultPlan::Kind::Refuse;
    refuse.match = u"updatePhotos"_s;
    refuse.text = u"The photo cannot be moved now."_s;
    ASSERT_TRUE(service.InjectFault(refuse));
    seam.AnswerMessage(Answer::Yes);
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerConnectionError(CUserInteraction::ConnectionChoice::TryAgain);
    DragAndDrop(Payload(u"MoveSlide"_s, FirstPhotoOf(u"Été à Nice"_s)), 3);
    EXPECT_EQ(seam.Kinds(), (std::vector<Kind>{Kind::Message, Kind::Message, Kind::ConnectionError}));
    // The list and the session both keep 6 and 2 photos, so a refused move changes no count
    // anywhere.
    EXPECT_EQ(ColumnTexts(Photos), (QStringList{u"6"_s, u"10"_s, u"0"_s, u"2"_s}));
    EXPECT_EQ(OwnAlbum(u"Été à Nice"_s).photoCount, 6);
    EXPECT_EQ(OwnAlbum(u"Müller family"_s).photoCount, 2);
    EXPECT_EQ(pane->SelectedAlbumRow(), 0);
}

// With a favourite user's album list shown, neither a reorder nor a photo drop asks anything or
// moves the selection away from Alpine Hikes.
TEST_F(AlbumsPaneDrops, NothingIsDroppedOnAFavouritesAlbums)
{
    Open();
    ASSERT_TRUE(pane->Tree()->Select(LoadString(ids::FavoriteUsers), u"pro"_s));
    pane->RefreshAlbumList(0);
    DragAndDrop(Payload(u"EasyListItem"_s, 0), 2);
    DragAndDrop(Payload(u"MoveSlide"_s, FirstPhotoOf(u"Été à Nice"_s)), 1);
    EXPECT_TRUE(seam.shown.empty());
    EXPECT_EQ(pane->SelectedAlbumRow(), 0);
    EXPECT_EQ(Announced(), u"Alpine Hikes"_s);
}

TEST_F(AlbumsPaneDrops, AfterABackupTheRowsFollowTheSessionAndAReorderMovesTheAlbumDragged)
{
    // Müller family (the newest album) first, Été à Nice (the oldest) last: the order by place is no
    // longer the order by ID, which a backup leaves the member's list in.
    Prepare([](CCommunity& other) {
        // The first and fourth albums swap positions, and only those two are sent to the service.
        CAlbumList albums = other.GetAlbumList(other.UserName());
        ASSERT_EQ(albums.size(), 4);
        std::swap(albums[0].position, albums[3].position);
        ASSERT_TRUE(other.updateAlbums(CAlbumList{albums[0], albums[3]}, true));
    });
    Open();
    const QStringList byPlace{u"Müller family"_s, u"Garden Flowers"_s, u"New Album"_s, u"Été à Nice"_s};
    ASSERT_EQ(ColumnTexts(Title), byPlace);
    pane->RefreshAlbumList(0);
    // The script answers the backup dialog that the button opens. Its handler sorts the session's
    // albums by ID and rejects the dialog.
    script.Expect<CBackupDlg>([this](CBackupDlg& dialog) {
        // What a backup leaves behind; the backup itself is the engine's to test.
        community.SortOwnAlbumsById();
        dialog.reject();
    });
    Click(pane->BackupButton());
    ASSERT_TRUE(script.Done());
    // The rows follow the session into the demo order. The selected Müller family moves from row 0
    // to row 3, and that row is announced and stored.
    EXPECT_EQ(ColumnTexts(Title), kDemoAlbums);
    EXPECT_EQ(pane->SelectedAlbumRow(), 3);
    EXPECT_EQ(Announced(), u"Müller family"_s);
    EXPECT_EQ(Settings().Read(settings::AlbumSel), 3);

    seam.AnswerMessage(Answer::Yes);
    DragAndDrop(Payload(u"EasyListItem"_s, 3), 2);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, u"Move album \"Müller family\" from position 4 to position 3?"_s);
    // New Album takes the place Müller family had, and Müller family the one of New Album.
    EXPECT_EQ(ServiceTitles(),
              (QStringList{u"New Album"_s, u"Garden Flowers"_s, u"Müller family"_s, u"Été à Nice"_s}));
}

} // namespace
