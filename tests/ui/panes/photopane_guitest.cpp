// The photo pane against velmora-service: what it shows for an album, a photo or neither, its
// actions, and editing a photo's title and caption.
#include <QPlainTextEdit>
#include <QSignalSpy>

#include "slidesfixture.h"
#include "ui/controls/imagebutton.h"
#include "ui/dialogs/photodlg.h"

using namespace Qt::StringLiterals;

namespace {

class PhotoPaneTest : public SlidesPaneTest {
protected:
    // Shows the album in the slides, which select its first photo for the photo pane.
    CPhoto ShowFirstPhoto(const QString& title)
    {
        const CAlbum album = Album(u"demo"_s, title);
        Show(album);
        return community.FindPhoto(photo->PhotoId(), album.albumId);
    }
};

bool AllBlack(const QImage& image, const QRect& area)
{
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            if (image.pixel(x, y) != qRgb(0, 0, 0)) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

TEST_F(PhotoPaneTest, PlainBlackBeforeTheFirstPhoto)
{
    const QImage shot = photo->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_TRUE(AllBlack(shot, QRect(0, 0, photo->width(), photo->PrintsButton()->y())));
    EXPECT_TRUE(photo->EditButton()->isEnabled());
}

TEST_F(PhotoPaneTest, TheButtonsShowTheirWholeTextsAndStayInsideANarrowPane)
{
    for (const int width : {1000, 420}) {
        photo->resize(width, 300);
        for (const CImageButton* button :
             {photo->EditButton(), photo->ECardButton(), photo->PrintsButton()}) {
            EXPECT_GE(button->width(), button->ContentWidth()) << button->text().toStdString();
        }
        const QRect prints = photo->PrintsButton()->geometry();
        EXPECT_LE(prints.right(), width - 8) << width;
        EXPECT_GE(photo->EditButton()->x(), 8) << width;
        EXPECT_EQ(photo->ECardButton()->x(), photo->EditButton()->geometry().right() + 3) << width;
    }
}

TEST_F(PhotoPaneTest, ShowsThePhotoWithItsTextsAndActions)
{
    const CPhoto shown = ShowFirstPhoto(u"Été à Nice"_s);
    EXPECT_EQ(shown.title, u"Promenade des Anglais"_s);
    EXPECT_EQ(photo->Title(), shown.title);
    EXPECT_EQ(photo->Caption(), shown.caption);
    ASSERT_TRUE(QTest::qWaitFor([&] { return photo->Picture()->GetHolder().IsValid(); }, 20000));
    EXPECT_FALSE(photo->Picture()->PictureRect().isEmpty());
    EXPECT_TRUE(photo->EditButton()->isEnabled());
    EXPECT_TRUE(photo->ECardButton()->isEnabled());
    EXPECT_TRUE(photo->PrintsButton()->isEnabled());

    Click(photo->ECardButton());
    Click(photo->PrintsButton());
    EXPECT_EQ(platform().openedUrls, (QStringList{community.SendPostcardUrl(shown.photoId),
                                                  community.OrderPrintsUrl(shown.albumId)}));

    // A narrow pane cuts the caption on one line.
    photo->resize(150, 300);
    EXPECT_FALSE(photo->ShownCaption().contains(u'\n'));
    EXPECT_TRUE(photo->ShownCaption().endsWith(u'…')) << photo->ShownCaption().toStdString();
    EXPECT_TRUE(photo->ShownTitle().endsWith(u'…')) << photo->ShownTitle().toStdString();
}

TEST_F(PhotoPaneTest, EditSendsOnlyWhatChanged)
{
    const CPhoto before = ShowFirstPhoto(u"Été à Nice"_s);
    QSignalSpy changed(photo.get(), &CPanePhotoDlg::PhotosChanged);

    // OK without a change sends nothing: a refused update would show the service's error.
    ASSERT_TRUE(
        service.InjectFault({.kind = FaultPlan::Kind::Refuse, .match = u"updatePhotos"_s, .text = u"no"_s}));
    script.Expect<CPhotoDlg>([](CPhotoDlg& dialog) { Click(dialog.OkButton()); });
    Click(photo->EditButton());
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(seam.shown.empty());
    ASSERT_TRUE(service.ClearFaults());

    script.Expect<CPhotoDlg>([](CPhotoDlg& dialog) {
        dialog.CaptionEdit()->setPlainText(u"Soleil et café"_s);
        Click(dialog.OkButton());
    });
    Click(photo->EditButton());
    ASSERT_TRUE(script.Done());
    EXPECT_EQ(changed.count(), 1);
    ASSERT_TRUE(community.getAllPhotos(before.albumId, true));
    const CPhoto after = community.FindPhoto(before.photoId, before.albumId);
    EXPECT_EQ(after.caption, u"Soleil et café"_s);
    EXPECT_EQ(after.title, before.title);
    // The slides rebuilt keep the photo selected, and the pane shows the new caption.
    EXPECT_EQ(slides->View()->SelectedIndex(), 0);
    EXPECT_EQ(photo->Caption(), u"Soleil et café"_s);
}

TEST_F(PhotoPaneTest, APhotoTheSessionNoLongerKnowsIsNoPhoto)
{
    const CPhoto gone = ShowFirstPhoto(u"Müller family"_s);
    ASSERT_TRUE(community.delPhoto(gone.photoId, gone.albumId, true));
    // A late notice of the deleted photo.
    photo->OnAlbumSelected(Album(u"demo"_s, u"Müller family"_s), gone.photoId);
    EXPECT_TRUE(PhotoPaneShowsBitmap(CPanePhotoDlg::kNoPhotoBitmap));
    EXPECT_TRUE(photo->Title().isEmpty());
    EXPECT_FALSE(photo->EditButton()->isEnabled());
    EXPECT_FALSE(photo->ECardButton()->isEnabled());
    // Enter on the thumbnails opens no dialog for it.
    photo->OnEditPhoto();
    EXPECT_TRUE(script.shown.isEmpty());
}
