// The albums pane against velmora-service: whose albums it lists and how, its buttons and the album
// edits.
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include "albumspanetest.h"
#include "app/serviceaddress.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/keyedtreectrl.h"
#include "ui/dialogs/albumdlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/panes/busyanimation.h"

namespace {

// AlbumSel holds the row to select; 3 is the last of the four own albums.
TEST_F(AlbumsPaneTest, OwnAlbumsAreListedWithTheirFiguresAndMayBeChanged)
{
    Settings().Write(settings::AlbumSel, 3);
    Open();
    EXPECT_EQ(pane->SelectedUser(), u"demo"_s);
    EXPECT_TRUE(pane->ShowsOwnAlbums());
    EXPECT_EQ(ColumnTexts(Title), kDemoAlbums);
    // The photo counts of the four albums in list order; the one with 0 photos is at row 2.
    EXPECT_EQ(ColumnTexts(Photos), (QStringList{u"6"_s, u"10"_s, u"0"_s, u"2"_s}));
    // A free member's figures are withheld.
    EXPECT_EQ(ColumnTexts(Views), QStringList(4, LoadString(ids::UnlimitedOnly)));
    EXPECT_EQ(ColumnTexts(Downloads), QStringList(4, LoadString(ids::UnlimitedOnly)));
    EXPECT_EQ(pane->SelectedAlbumRow(), 3);
    EXPECT_EQ(Announced(), u"Müller family"_s);
    // All four album buttons are enabled for the member's own albums.
    for (QPushButton* button :
         {static_cast<QPushButton*>(pane->BackupButton()), static_cast<QPushButton*>(pane->CreateButton()),
          static_cast<QPushButton*>(pane->EditButton()), static_cast<QPushButton*>(pane->DeleteButton())}) {
        EXPECT_TRUE(button->isEnabled()) << button->text().toStdString();
    }
    EXPECT_EQ(pane->List()->toolTip(), LoadString(18));

    // The member's choice of row is kept for the next listing.
    QTest::mouseClick(pane->List()->viewport(), Qt::LeftButton, Qt::NoModifier, RowCentre(1));
    EXPECT_EQ(Settings().Read(settings::AlbumSel), 1);
    EXPECT_EQ(Announced(), u"Garden Flowers"_s);
    // No message was shown through the seam.
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(AlbumsPaneTest, TheStoredRowIsUsedOnlyWhenTheListHasIt)
{
    Open();
    struct Case {
        int stored;
        int asked;
        int selected;
    };
    // Rows read stored, asked, selected. An asked row of -1 falls back to the stored one, which is
    // used only within rows 0 to 3 of the four albums: 2 gives 2, while 4, 99 and -7 give 0. An
    // asked row that exists wins over the stored one, so 1 gives 1, and an asked 4 also gives 0.
    const Case cases[] = {{2, -1, 2}, {4, -1, 0}, {99, -1, 0}, {-7, -1, 0}, {2, 1, 1}, {2, 4, 0}};
    for (const Case& c : cases) {
        Settings().Write(settings::AlbumSel, c.stored);
        // The stored value is rewritten before each refresh, so every row starts from its own
        // case.
        pane->RefreshAlbumList(c.asked);
        EXPECT_EQ(pane->SelectedAlbumRow(), c.selected) << "stored " << c.stored << ", asked " << c.asked;
        EXPECT_EQ(Announced(), kDemoAlbums[c.selected]);
    }
}

TEST_F(AlbumsPaneTest, APremiumMemberSeesHisFiguresWithThousandsSeparators)
{
    Open(u"pro"_s, u"pro"_s);
    EXPECT_EQ(ColumnTexts(Title), (QStringList{u"Alpine Hikes"_s, u"Street Art"_s, u"Drafts"_s}));
    // The service's counts are shown with comma thousands separators, 1234567 as 1,234,567.
    EXPECT_EQ(ColumnTexts(Views), (QStringList{u"1,234,567"_s, u"5,120"_s, u"0"_s}));
    EXPECT_EQ(ColumnTexts(Downloads), (QStringList{u"4,321"_s, u"77"_s, u"0"_s}));
}

TEST_F(AlbumsPaneTest, TheFavoriteUsersRootGoesToTheFirstFavouriteWhoseAlbumsCannotBeChanged)
{
    Settings().Write(settings::AlbumSel, 1);
    Open();
    // Selecting the root of the favourite users moves to the first of them.
    ASSERT_TRUE(pane->Tree()->Select(LoadString(ids::FavoriteUsers)));
    EXPECT_EQ(pane->SelectedUser(), u"Jürgen"_s);
    EXPECT_FALSE(pane->ShowsOwnAlbums());
    EXPECT_EQ(ColumnTexts(Title), (QStringList{u"Über den Wolken für 49 €"_s}));
    // Another member's figures show as a dash.
    EXPECT_EQ(ColumnTexts(Views), QStringList{u"-"_s});
    EXPECT_EQ(ColumnTexts(Downloads), QStringList{u"-"_s});
    EXPECT_EQ(pane->SelectedAlbumRow(), 0);
    EXPECT_EQ(Announced(), u"Über den Wolken für 49 €"_s);
    // The tooltip and the four album buttons belong to the own albums, so here the tooltip is
    // empty and the buttons are disabled.
    EXPECT_TRUE(pane->List()->toolTip().isEmpty());
    for (QPushButton* button :
         {static_cast<QPushButton*>(pane->BackupButton()), static_cast<QPushButton*>(pane->CreateButton()),
          static_cast<QPushButton*>(pane->EditButton()), static_cast<QPushButton*>(pane->DeleteButton())}) {
        EXPECT_FALSE(button->isEnabled()) << button->text().toStdString();
    }

    // Another member's list always starts at its first album.
    ASSERT_TRUE(pane->Tree()->Select(LoadString(ids::FavoriteUsers), u"pro"_s));
    // The asked row 2 is ignored for another member's list, which starts at row 0.
    pane->RefreshAlbumList(2);
    EXPECT_EQ(pane->SelectedAlbumRow(), 0);
    EXPECT_EQ(Announced(), u"Alpine Hikes"_s);
    // A favourite's row is not stored as the member's own.
    EXPECT_EQ(Settings().Read(settings::AlbumSel), 1);

    // Back at his own albums, the stored row is his again.
    ASSERT_TRUE(pane->Tree()->Select(LoadString(ids::MyAlbums)));
    // Row 1 comes back from AlbumSel, which the favourites' lists never changed.
    EXPECT_EQ(pane->SelectedAlbumRow(), 1);
    EXPECT_TRUE(pane->CreateButton()->isEnabled());
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(AlbumsPaneTest, WithoutFavouritesTheRootShowsTheMessageAndReturnsToMyAlbums)
{
    Open(u"Anna & Ben"_s, u"anna"_s);
    // The link message is expected before the selection that shows it.
    seam.ExpectLinkMessage();
    ASSERT_TRUE(pane->Tree()->Select(LoadString(ids::FavoriteUsers)));
    // Exactly one message was shown, and it was a link message.
    ASSERT_EQ(seam.Kinds(), std::vector<Kind>{Kind::LinkMessage});
    EXPECT_EQ(seam.shown[0].text, LoadString(ids::NoFavoriteUsers));
    EXPECT_EQ(seam.shown[0].linkText, LoadString(ids::EditFavoriteUsers));
    // The link target is built from the service's base address.
    EXPECT_EQ(seam.shown[0].linkTarget, service.BaseUrl() + u"/go?favoriteUsers"_s);
    // Afterwards the pane is back on the member's own albums.
    EXPECT_EQ(pane->SelectedUser(), u"Anna & Ben"_s);
    EXPECT_EQ(ColumnTexts(Title), QStringList{u"Our Wedding"_s});
    EXPECT_EQ(Announced(), u"Our Wedding"_s);
}

TEST_F(AlbumsPaneTest, TheGeneralButtonsOpenTheirPagesAndTheOptions)
{
    Open();
    Click(pane->WebButton());
    Click(pane->FavoritesButton());
    // The two buttons open these pages, in click order.
    EXPECT_EQ(platform().openedUrls, (QStringList{service.BaseUrl() + u"/go?albrevo"_s,
                                                  service.BaseUrl() + u"/go?favoriteusers"_s}));
    // The options dialog is answered by rejecting it, and Done confirms that it appeared.
    script.Expect<COptionsDlg>([](COptionsDlg& options) { options.reject(); });
    Click(pane->OptionsButton());
    EXPECT_TRUE(script.Done());
}

TEST_F(AlbumsPaneTest, ACreatedAlbumIsListedLastAndSelected)
{
    Open();
    // Row 1 is selected first, so after the creation the selection must move away from it.
    pane->RefreshAlbumList(1);
    script.Expect<CAlbumDlg>([](CAlbumDlg& dialog) {
        // A topic row and a new title are chosen before OK.
        dialog.TopicList()->setCurrentRow(1);
        Type(dialog.TitleEdit(), u"Summer 2026"_s);
        Click(dialog.OkButton());
    });
    Click(pane->CreateButton());
    EXPECT_TRUE(script.Done());
    EXPECT_EQ(ColumnTexts(Title), kDemoAlbums + QStringList{u"Summer 2026"_s});
    // The four existing albums take rows 0 to 3, so the new one lands last, at row 4, and is
    // selected.
    EXPECT_EQ(pane->SelectedAlbumRow(), 4);
    EXPECT_EQ(Announced(), u"Summer 2026"_s);
    // The service's titles match the list, in the same order.
    EXPECT_EQ(ServiceTitles(), ColumnTexts(Title));
}

TEST_F(AlbumsPaneTest, AnEditedAlbumKeepsItsRow)
{
    Open();
    // Row 2 is the empty album, whose title the dialog shows.
    pane->RefreshAlbumList(2);
    script.Expect<CAlbumDlg>([](CAlbumDlg& dialog) {
        EXPECT_EQ(dialog.TitleEdit()->text(), u"New Album"_s);
        Type(dialog.TitleEdit(), u"Renamed"_s);
        Click(dialog.OkButton());
    });
    Click(pane->EditButton());
    // The cell is renamed in place, and the selection stays at row 2.
    EXPECT_EQ(pane->List()->CellText(2, Title), u"Renamed"_s);
    EXPECT_EQ(pane->SelectedAlbumRow(), 2);
    EXPECT_EQ(Announced(), u"Renamed"_s);
    EXPECT_EQ(ServiceTitles()[2], u"Renamed"_s);
}

TEST_F(AlbumsPaneTest, DeletingAnEmptyAlbumAsksOnceAndOneWithPhotosTwice)
{
    Open();
    struct Case {
        QString title;
        std::vector<Answer> answers;
        bool deleted;
    };
    // Rows read title, answers, deleted. The album at row 3 has 2 photos: a Yes to the first
    // question brings a second one about its photos, and only two Yes answers delete it. The empty
    // album at row 2 is asked once.
    const Case cases[] = {
        {u"Müller family"_s, {Answer::Yes, Answer::No}, false},
        {u"New Album"_s, {Answer::No}, false},
        {u"New Album"_s, {Answer::Yes}, true},
        {u"Müller family"_s, {Answer::Yes, Answer::Yes}, true},
    };
    for (const Case& c : cases) {
        // Cleared on each pass, so shown holds only this pass's questions.
        seam.shown.clear();
        pane->RefreshAlbumList(RowOf(c.title));
        for (Answer answer : c.answers) {
            // Answers are queued before the click, in the order the questions come.
            seam.AnswerMessage(answer);
        }
        Click(pane->DeleteButton());
        // The number of questions equals the number of answers given: one for the empty album, two
        // for the album with photos once the first is answered Yes.
        ASSERT_EQ(seam.shown.size(), c.answers.size()) << c.title.toStdString();
        EXPECT_EQ(seam.shown[0].text, LoadString(ids::ConfirmDeleteAlbum) + c.title + u"?"_s);
        // Both questions default to No.
        EXPECT_EQ(seam.shown[0].defaultAnswer, Answer::No);
        if (c.answers.size() == 2) {
            EXPECT_EQ(seam.shown[1].text, LoadString(ids::ConfirmDeleteAllPhotos));
            EXPECT_EQ(seam.shown[1].defaultAnswer, Answer::No);
        }
        // RowOf gives a negative row once the title is gone from the list.
        EXPECT_EQ(RowOf(c.title) < 0, c.deleted) << c.title.toStdString();
    }
    // The two deleted albums are gone from both the list and the service.
    EXPECT_EQ(ColumnTexts(Title), (QStringList{u"Été à Nice"_s, u"Garden Flowers"_s}));
    EXPECT_EQ(ServiceTitles(), ColumnTexts(Title));
}

TEST_F(AlbumsPaneTest, TheTextPromotionLineTurnsThroughThePromotions)
{
    Open();
    const QStringList& promotions = community.Promotions();
    ASSERT_EQ(promotions.size(), 3);
    const QString premiumPage = service.BaseUrl() + u"/r/Premium/kvpromo"_s;
    struct Case {
        int pos;
        QString text;
        QString link;
        int nextPos;
    };
    // Rows read stored position, text, link, next stored position. Each shown promotion stores the
    // one after it: position 2 stores 0 and position 0 stores 1. The out-of-range 7 and -5 both
    // show the same promotion and store 2. Only promotions with a link target are underlined and
    // get the pointing hand.
    const Case cases[] = {
        {7, u"Invite your friends to see your albums"_s, QString(), 2},
        {-5, u"Invite your friends to see your albums"_s, QString(), 2},
        {2, u"Back up all your albums with Velmora Unlimited"_s, premiumPage, 0},
        {0, u"Upgrade to Velmora Unlimited: up to 1000 photos in every album!"_s, premiumPage, 1},
    };
    CHyperlinkStatic* line = pane->PromotionLine();
    for (const Case& c : cases) {
        Settings().Write(settings::TextPromoPos, c.pos);
        pane->RotateTextPromotion();
        EXPECT_EQ(line->text(), c.text) << "pos " << c.pos;
        EXPECT_EQ(line->LinkTarget(), c.link) << "pos " << c.pos;
        EXPECT_EQ(line->font().underline(), !c.link.isEmpty()) << "pos " << c.pos;
        EXPECT_EQ(line->cursor().shape(), c.link.isEmpty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
        EXPECT_EQ(Settings().Read(settings::TextPromoPos), c.nextPos) << "pos " << c.pos;
    }
    // The last line shown links to the premium page, and a click opens it.
    QTest::mouseClick(line, Qt::LeftButton);
    EXPECT_EQ(platform().openedUrls, QStringList{premiumPage});
}

TEST_F(AlbumsPaneTest, TheTextPromotionLineWaitsForPromotions)
{
    // Before the login the session has none: the line stays empty and the timer keeps trying.
    pane = std::make_unique<CPaneAlbumsDlg>(community);
    pane->show();
    EXPECT_TRUE(pane->PromotionLine()->text().isEmpty());
    EXPECT_FALSE(pane->PromotionLine()->font().underline());
    pane->RotateTextPromotion();
    EXPECT_TRUE(pane->PromotionLine()->text().isEmpty());
    // Nothing was shown, so the timer stays active and the stored position remains 0.
    EXPECT_TRUE(pane->IsPromotionTimerActive());
    EXPECT_EQ(Settings().Read(settings::TextPromoPos), 0);
}

TEST_F(AlbumsPaneTest, TheChildrenFollowThePaneAtEverySize)
{
    Open();
    // Two sizes, to show that the children are placed from the pane's current size rather than
    // fixed once.
    for (const QSize size : {QSize(800, 240), QSize(560, 160)}) {
        pane->resize(size);
        const int w = size.width();
        const int h = size.height();
        const QRect web = pane->WebButton()->geometry();
        EXPECT_EQ(web.topLeft(), QPoint(8, 8));
        // The favourites button sits 2 pixels right of the web button.
        EXPECT_EQ(pane->FavoritesButton()->x(), web.x() + web.width() + 2);
        EXPECT_EQ(pane->Animation()->x() + pane->Animation()->width(), w);
        // At 800x240 the create button's right edge comes to 792, the list's y plus height to 220,
        // and the promotion line's to 238. At 560x160 these are 552, 140 and 158.
        const QRect create = pane->CreateButton()->geometry();
        EXPECT_EQ(create.x() + create.width(), w - 8);
        EXPECT_EQ(create.y(), 70);
        const QRect list = pane->List()->geometry();
        EXPECT_EQ(list.top(), web.y() + web.height() + 8);
        EXPECT_EQ(list.y() + list.height(), h - 20);
        // The list ends 8 pixels left of the create button, and the tree's bottom matches the
        // list's.
        EXPECT_EQ(list.x() + list.width(), create.x() - 8);
        EXPECT_EQ(pane->Tree()->geometry().bottom(), list.bottom());
        const QRect promotion = pane->PromotionLine()->geometry();
        EXPECT_EQ(promotion.x(), 0);
        EXPECT_EQ(promotion.width(), w);
        EXPECT_EQ(promotion.y() + promotion.height(), h - 2);
    }
}

TEST(BusyAnimation, TheFrameDueFollowsTheTimeElapsed)
{
    // Sixteen frames of 80 ms each, so one cycle lasts 16 * 80 = 1280 ms.
    const std::vector<int> delays(16, 80);
    // 1279 ms is frame 1279 / 80 = 15, rounded down. 1280 starts the next cycle at 0, 1360 is
    // frame 1, and a negative time gives 0.
    const std::pair<qint64, int> cases[] = {{0, 0},    {79, 0},   {80, 1}, {1279, 15},
                                            {1280, 0}, {1360, 1}, {-5, 0}};
    for (const auto& [elapsed, frame] : cases) {
        EXPECT_EQ(CBusyAnimation::FrameAt(elapsed, delays), frame) << elapsed << " ms";
    }
    // With no delays, FrameAt gives frame 0.
    EXPECT_EQ(CBusyAnimation::FrameAt(500, {}), 0);

    CBusyAnimation animation;
    ASSERT_TRUE(animation.Open(159));
    EXPECT_EQ(animation.FrameCount(), 16);
    animation.Start();
    // Start and Stop switch IsPlaying on and off.
    EXPECT_TRUE(animation.IsPlaying());
    animation.Stop();
    EXPECT_FALSE(animation.IsPlaying());
}

} // namespace
