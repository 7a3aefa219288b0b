#include <gtest/gtest.h>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "image/imageholder.h"
#include "modalscript.h"
#include "support/testenvironment.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/dialogs/photodlg.h"

using namespace Qt::StringLiterals;

namespace {

CPhoto Photo()
{
    CPhoto photo;
    photo.photoId = 501;
    photo.albumId = 7001;
    photo.position = 3;
    photo.title = u"Lighthouse"_s;
    photo.caption = u"At dusk,\r\nfrom the pier"_s;
    // The size the service knows, not the size of the preview picture.
    photo.width = 640;
    photo.height = 480;
    photo.sizeK = 88;
    photo.thumbnailUrl = u"http://pictures.velmora.example/t/501.jpg"_s;
    photo.photoUrl = u"http://pictures.velmora.example/p/501.jpg"_s;
    return photo;
}

class PhotoDlgTest : public AlbrevoTest {
protected:
    PhotoDlgTest() { EXPECT_TRUE(picture.Load(TestDataPath(u"testimages/jpeg/testorig.jpg"_s))); }

    CImageHolder picture;
    CModalScript script;
};

} // namespace

TEST_F(PhotoDlgTest, ShowsTheRecordsSizeAndThePicture)
{
    CPhotoDlg dialog(Photo(), picture);
    EXPECT_EQ(dialog.windowTitle(), u"Photo"_s);
    EXPECT_EQ(dialog.Dimensions()->text(), u"640 x 480"_s);
    EXPECT_TRUE(dialog.Dimensions()->alignment() & Qt::AlignHCenter);
    EXPECT_EQ(dialog.TitleEdit()->toPlainText(), u"Lighthouse"_s);
    // The preview lies exactly over its place in the layout.
    EXPECT_EQ(dialog.Preview()->geometry(), dialog.Units().Rect(140, 7, 145, 102));
    EXPECT_FALSE(dialog.Preview()->isHidden());
    // It holds a copy of the picture, shrunk to fit and centred.
    int width = 0;
    int height = 0;
    int bits = 0;
    ASSERT_TRUE(dialog.Preview()->GetHolder().GetSize(width, height, bits));
    EXPECT_EQ(QSize(width, height), QSize(227, 149));
    EXPECT_NE(dialog.Preview()->GetHolder().Image(), picture.Image());
    EXPECT_EQ(dialog.Preview()->PictureRect(),
              CImagePreviewWnd::FitRect(QSize(227, 149), dialog.Preview()->size()));
}

TEST_F(PhotoDlgTest, OkTakesTitleAndCaptionOnly)
{
    struct Case {
        const char* what;
        QString title;   // typed into the title box; empty: left alone
        QString caption; // typed at the end of the caption; empty: left alone
        bool ok;
    };
    const Case cases[] = {
        {"nothing changed", {}, {}, true},
        {"both edited", u"Old lighthouse"_s, u" in May"_s, true},
        {"cancelled", u"Old lighthouse"_s, u" in May"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CPhoto photo = Photo();
        CPhotoDlg dialog(photo, picture);
        script.Expect<CPhotoDlg>([&](CPhotoDlg& shown) {
            if (!c.title.isEmpty()) {
                shown.TitleEdit()->selectAll();
                QTest::keyClicks(shown.TitleEdit(), c.title);
            }
            if (!c.caption.isEmpty()) {
                shown.CaptionEdit()->moveCursor(QTextCursor::End);
                QTest::keyClicks(shown.CaptionEdit(), c.caption);
            }
            Click(c.ok ? shown.OkButton() : shown.CancelButton());
        });
        EXPECT_EQ(dialog.exec(), c.ok ? QDialog::Accepted : QDialog::Rejected);
        if (!c.ok) {
            continue;
        }
        CPhoto expected = photo;
        if (!c.title.isEmpty()) {
            expected.title = c.title;
        }
        if (!c.caption.isEmpty()) {
            // The edit keeps one "\n" between lines.
            expected.caption = u"At dusk,\nfrom the pier"_s + c.caption;
        }
        EXPECT_EQ(dialog.Photo().title, expected.title);
        EXPECT_EQ(dialog.Photo().caption, expected.caption);
        EXPECT_EQ(dialog.Photo(), expected);
    }

    // A text put into the edit by the program counts as a change too.
    CPhotoDlg dialog(Photo(), picture);
    script.Expect<CPhotoDlg>([](CPhotoDlg& shown) {
        shown.CaptionEdit()->setPlainText(u"Soleil et café"_s);
        Click(shown.OkButton());
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Photo().caption, u"Soleil et café"_s);
    EXPECT_EQ(dialog.Photo().title, u"Lighthouse"_s);
}
