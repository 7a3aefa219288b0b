/*
 * Tests the add-photos editing dialog, which edits the caller's photo list in place. The fixture
 * writes JPEGs 40, 48, 56 and more pixels wide, so each row's preview can be told by its width.
 * Removing rows renumbers the list lines and moves the selection; title and caption edits go into
 * the photo records and are shown in the list; Cancel empties the caller's list. Crop first checks
 * the screen depth through the fake user interaction, then runs the scripted crop dialog and
 * points the photo at a prepared temporary copy while the member's file keeps its bytes.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "app/tempfiles.h"
#include "app/stringtable.h"
#include "community/community.h"
#include "image/imageholder.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "ui/controls/imagepreviewwnd.h"
#include "ui/dialogs/addphotosdlg.h"
#include "ui/dialogs/addphotosflow.h"
#include "ui/dialogs/cropdlg.h"

using namespace Qt::StringLiterals;

namespace {

class AddPhotosDlgTest : public AlbrevoTest {
protected:
    // Photos of the member's own, one JPEG each, titled by their names.
    CPhotoList MakePhotos(const QStringList& titles)
    {
        const QString folder = MakeFolder(u"Photos"_s);
        CPhotoList list;
        // Width grows by 8 per photo: a, b and c are 40, 48 and 56 wide, which the preview checks
        // rely on.
        int width = 40;
        for (const QString& title : titles) {
            QImage image(width, 32, QImage::Format_RGB888);
            image.fill(Qt::darkCyan);
            CImageHolder holder;
            EXPECT_TRUE(holder.FromDeviceBitmap(image));
            CPhoto photo;
            photo.title = title;
            photo.photoUrl = folder + u'/' + title + u".jpg"_s;
            EXPECT_TRUE(holder.SaveJpeg(photo.photoUrl, 90));
            list.append(photo);
            width += 8;
        }
        return list;
    }
    static QStringList Lines(const QListWidget& list)
    {
        QStringList lines;
        for (int i = 0; i < list.count(); ++i) {
            lines << list.item(i)->text();
        }
        return lines;
    }
    static int PreviewWidth(CAddPhotosDlg& dialog)
    {
        const SECRaster* image = dialog.Preview()->GetHolder().Image();
        return image ? image->Width() : 0;
    }
    // Lists the subfolder of the temp folder where the flow keeps its temporary copies.
    QStringList TempFiles() const { return QDir(GetTempFolder() + u"VelmoraAfx"_s).entryList(QDir::Files); }

    CFakeUserInteraction seam;
    CModalScript script;
    CCommunity community;
    // Declared after community, so it is built after the object it is given.
    CAddPhotosFlow flow{community, nullptr};
};

} // namespace

TEST_F(AddPhotosDlgTest, RemovingTheLastAndTheOnlyPhoto)
{
    CPhotoList photos = MakePhotos({u"a"_s, u"b"_s, u"c"_s});
    CAddPhotosDlg dialog(flow, photos);
    dialog.show();
    EXPECT_EQ(Lines(*dialog.List()), (QStringList{u"1. a"_s, u"2. b"_s, u"3. c"_s}));
    EXPECT_EQ(dialog.List()->currentRow(), 0);
    EXPECT_EQ(PreviewWidth(dialog), 40);

    dialog.List()->setCurrentRow(2);
    EXPECT_EQ(PreviewWidth(dialog), 56);
    // Removing the last row selects the new last row, b, and loads its title and its 48-wide
    // preview.
    Click(dialog.RemoveButton());
    EXPECT_EQ(Lines(*dialog.List()), (QStringList{u"1. a"_s, u"2. b"_s}));
    EXPECT_EQ(dialog.List()->currentRow(), 1);
    EXPECT_EQ(dialog.TitleEdit()->toPlainText(), u"b"_s);
    EXPECT_EQ(PreviewWidth(dialog), 48);

    dialog.List()->setCurrentRow(0);
    Click(dialog.RemoveButton());
    EXPECT_EQ(Lines(*dialog.List()), QStringList{u"1. b"_s});
    Click(dialog.RemoveButton());
    // The dialog edits the caller's list, so removing the only photo leaves it empty.
    EXPECT_TRUE(photos.isEmpty());
    EXPECT_EQ(dialog.TitleEdit()->toPlainText(), QString());
    EXPECT_EQ(dialog.CaptionEdit()->toPlainText(), QString());
    EXPECT_FALSE(dialog.Preview()->GetHolder().IsValid());

    // With nothing selected every control that acts on a photo does nothing.
    for (QPushButton* button :
         {dialog.RemoveButton(), dialog.RotateLeftButton(), dialog.RotateRightButton(),
          dialog.FlipHorizontalButton(), dialog.FlipVerticalButton(), dialog.CropButton()}) {
        Click(button);
    }
    // Typing a title with nothing selected must not add or change a record.
    dialog.TitleEdit()->setPlainText(u"nobody's"_s);
    EXPECT_TRUE(photos.isEmpty());
    EXPECT_TRUE(TempFiles().isEmpty());
    // No record, no temporary file and no message: the photo controls did nothing.
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(AddPhotosDlgTest, TitlesAndCaptionsStayWithTheirPhotos)
{
    CPhotoList photos = MakePhotos({u"a"_s, u"b"_s});
    CAddPhotosDlg dialog(flow, photos);
    dialog.show();
    QTest::keyClick(dialog.TitleEdit(), Qt::Key_End);
    // Typing at the end turns the title "a" into "ant".
    QTest::keyClicks(dialog.TitleEdit(), u"nt"_s);
    // The line is rewritten in place and stays selected.
    EXPECT_EQ(Lines(*dialog.List()), (QStringList{u"1. ant"_s, u"2. b"_s}));
    EXPECT_EQ(dialog.List()->currentRow(), 0);

    dialog.List()->setCurrentRow(1);
    EXPECT_EQ(dialog.TitleEdit()->toPlainText(), u"b"_s);
    QTest::keyClicks(dialog.CaptionEdit(), u"Bee"_s);
    dialog.List()->setCurrentRow(0);
    EXPECT_EQ(dialog.TitleEdit()->toPlainText(), u"ant"_s);
    // The caption typed for b did not carry over to a.
    EXPECT_EQ(dialog.CaptionEdit()->toPlainText(), QString());
    dialog.List()->setCurrentRow(1);
    EXPECT_EQ(dialog.CaptionEdit()->toPlainText(), u"Bee"_s);

    EXPECT_EQ(photos[0].title, u"ant"_s);
    EXPECT_EQ(photos[0].caption, QString());
    EXPECT_EQ(photos[1].title, u"b"_s);
    EXPECT_EQ(photos[1].caption, u"Bee"_s);

    // Cancel empties the list.
    Click(dialog.CancelButton());
    EXPECT_TRUE(photos.isEmpty());
}

TEST_F(AddPhotosDlgTest, CropNeedsTrueColourAndWorksOnACopy)
{
    CPhotoList photos = MakePhotos({u"wide"_s});
    const QString original = photos[0].photoUrl;
    QFile file(original);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();
    CAddPhotosDlg dialog(flow, photos);
    dialog.show();

    // At 16-bit colour depth Crop shows the low-colour message instead of opening the crop dialog.
    platform().m_depth = 16;
    // Queues the Ok answer for the message the fake shows.
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    Click(dialog.CropButton());
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.shown[0].text, LoadString(ids::ScreenTooFewColours));
    EXPECT_TRUE(seam.shown[0].text.startsWith(u"Your computer is configured with a low color resolution"_s));

    platform().m_depth = 24;
    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    // When the crop dialog opens modally, the script clicks its Crop button.
    script.Expect<CCropDlg>([](CCropDlg& crop) { Click(crop.CropButton()); });
    Click(dialog.CropButton());
    EXPECT_TRUE(script.Done());

    // The member's file is untouched; the photo is now a cropped temporary copy, also in the preview.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The photo now points at a new path that the flow counts as prepared.
    EXPECT_NE(photos[0].photoUrl, original);
    EXPECT_TRUE(flow.IsPrepared(photos[0].photoUrl));
    CImageHolder cropped;
    ASSERT_TRUE(cropped.Load(photos[0].photoUrl));
    // The crop made both sides smaller than the original 40 x 32.
    EXPECT_LT(cropped.Image()->Width(), 40);
    EXPECT_LT(cropped.Image()->Height(), 32);
    EXPECT_EQ(PreviewWidth(dialog), cropped.Image()->Width());
}
