/*
 * Tests the crop dialog at two levels: the geometry functions AdjustCropRect and FitPhotoRect
 * through tables of cases, and a live CCropDlg driven by clicks and mouse drags on a generated
 * photo. Each dialog test builds a fresh CImageHolder with MakePhoto, opens CCropDlg on it and
 * reads its state back through the dialog's accessors (Tracker, DisplayRect, CurrentRatio and the
 * size texts). The warning before a crop is answered by the fixture's fake user interaction, so
 * AnswerMessage must be called before the crop button is clicked. The holder is changed in place,
 * so its size afterwards shows whether a cut happened.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "image/imageholder.h"
#include "modalscript.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "ui/dialogs/cropdlg.h"

using namespace Qt::StringLiterals;

// Lets failures show the rectangle.
static void PrintTo(const TrackerRect& r, std::ostream* os)
{
    *os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace {

// One row of the AdjustCropRect table: the handle being dragged, the rectangle the drag proposes,
// the area it must stay inside, the ratio to keep and the rectangle that must come back. The ratio
// is height over width, so 0.75 is a landscape 4:3 frame and 1.5 an upright 4x6 one; 0 means any
// shape, as the last row shows.
struct HookCase {
    const char* what;
    int hit;
    TrackerRect proposed;
    TrackerRect bounds;
    float ratio;
    TrackerRect expected;
};

// A photo of one colour with a red top-left pixel, so that a crop shows where it cut.
void MakePhoto(CImageHolder& holder, int width, int height)
{
    // A 24-bit image of one colour, so only the red top-left pixel marks the photo's origin.
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(QColor(20, 120, 200));
    image.setPixelColor(0, 0, Qt::red);
    ASSERT_TRUE(holder.FromDeviceBitmap(image));
}

// GetSize also reports bits per pixel, which is dropped; returning a QSize lets one EXPECT_EQ
// compare both sides.
QSize SizeOf(const CImageHolder& holder)
{
    int w = 0;
    int h = 0;
    int bits = 0;
    holder.GetSize(w, h, bits);
    return {w, h};
}

// The crop warning in CropsOnlyAfterTheWarningIsAnsweredOk is answered through this member and
// recorded in its shown list; as a fixture member it is new for each test.
class CropDlgTest : public AlbrevoTest {
protected:
    CFakeUserInteraction seam;
};

} // namespace

// Worked row: "top-left keeps bottom-right" proposes 200 x 200 with (250,250) fixed; 0.75 of the
// width 200 gives a height of 150, so the top moves to 250 - 150 = 100. In "corner cuts the width,
// even" the height 100 needs a width of 133.3, which becomes the even 132, so left = 350 - 132 =
// 218. With no ratio, a left edge dragged past the right one is put back 35 pixels left of it.
TEST(CropHookTest, KeepsBoundsMinimumSizeAndRatio)
{
    const TrackerRect box{0, 0, 400, 300};
    const HookCase cases[] = {
        // The start of an 800 x 600 photo in a 495 x 392 area: inset by 49 and 37, fitted to 3:4.
        {"start rectangle to 3:4",
         HitRight,
         {49, 47, 446, 344},
         {0, 10, 495, 381},
         0.75f,
         {49, 47, 445, 343}},
        {"top-left keeps bottom-right", HitTopLeft, {50, 50, 250, 250}, box, 0.75f, {50, 100, 250, 250}},
        {"top-right keeps bottom-left", HitTopRight, {50, 50, 250, 250}, box, 0.75f, {50, 100, 250, 250}},
        {"bottom-right keeps top-left", HitBottomRight, {50, 50, 250, 250}, box, 0.75f, {50, 50, 250, 200}},
        {"bottom-left keeps top-right", HitBottomLeft, {50, 50, 250, 250}, box, 0.75f, {50, 50, 250, 200}},
        {"corner cuts the width, even", HitTopLeft, {50, 50, 350, 150}, box, 0.75f, {218, 50, 350, 150}},
        {"right edge past the bounds shrinks both sides",
         HitRight,
         {100, 100, 700, 200},
         {0, 0, 500, 300},
         1.5f,
         {100, 0, 300, 300}},
        {"top edge shrinks to the bounds' width",
         HitTop,
         {100, -100, 200, 300},
         {0, 0, 300, 300},
         0.75f,
         {0, 76, 300, 300}},
        {"top edge moved back inside", HitTop, {100, -50, 200, 250}, box, 0.75f, {0, 0, 332, 250}},
        {"move clamps each edge", HitMiddle, {-20, 10, 180, 210}, box, 0.75f, {0, 10, 180, 210}},
        {"move at the far side", HitMiddle, {300, 250, 500, 350}, box, 0.75f, {300, 250, 400, 300}},
        {"left edge past the right keeps the minimum",
         HitLeft,
         {390, 50, 200, 250},
         box,
         0.0f,
         {165, 50, 200, 250}},
        {"no ratio only clips", HitBottomRight, {50, 60, 450, 150}, box, 0.0f, {50, 60, 400, 150}},
    };
    // The row's name is streamed into the failure, and PrintTo shows both rectangles as
    // (left,top,right,bottom).
    for (const HookCase& c : cases) {
        EXPECT_EQ(AdjustCropRect(c.hit, c.proposed, c.bounds, c.ratio), c.expected) << c.what;
    }
}

TEST(CropHookTest, FitsThePhotoIntoTheArea)
{
    // 800 x 600 in 495 x 392 scales by 495/800, giving a height of 371.25, kept as 371; the spare
    // 21 rows split as a top offset of 10.
    EXPECT_EQ(FitPhotoRect({800, 600}, QRect(0, 0, 495, 392)), QRect(0, 10, 495, 371));
    // Never enlarged, centred.
    EXPECT_EQ(FitPhotoRect({100, 50}, QRect(10, 10, 400, 300)), QRect(160, 135, 100, 50));
    // A thin photo still gets a pixel each way.
    EXPECT_EQ(FitPhotoRect({4000, 2}, QRect(0, 0, 400, 300)).size(), QSize(400, 1));
}

// A landscape photo starts under the Screen constraint with a landscape, even-width rectangle;
// Vertical is only enabled for print sizes and, once checked, turns the ratio upright (4x6 becomes
// 1.5).
TEST_F(CropDlgTest, StartsAtScreenRatioAndVerticalTurnsItUpright)
{
    CImageHolder photo;
    MakePhoto(photo, 800, 600);
    CCropDlg dialog(photo);
    dialog.show();
    EXPECT_EQ(dialog.OriginalText()->text(), u"800x600"_s);
    EXPECT_TRUE(dialog.ConstraintButton(CCropDlg::Screen)->isChecked());
    EXPECT_FALSE(dialog.VerticalButton()->isEnabled());
    const TrackerRect start = dialog.Tracker().Rect();
    EXPECT_LT(start.Height(), start.Width());
    // The starting width is expected to be even, as the table's "even" row also requires.
    EXPECT_EQ(start.Width() % 2, 0);

    Click(dialog.ConstraintButton(CCropDlg::Print4x6));
    EXPECT_TRUE(dialog.VerticalButton()->isEnabled());
    Click(dialog.VerticalButton());
    EXPECT_FLOAT_EQ(dialog.CurrentRatio(), 1.5f);
    EXPECT_GT(dialog.Tracker().Rect().Height(), dialog.Tracker().Rect().Width());

    // "Vertical" stays checked while disabled and still turns 3x4 upright.
    Click(dialog.ConstraintButton(CCropDlg::Screen));
    EXPECT_TRUE(dialog.VerticalButton()->isChecked());
    EXPECT_FALSE(dialog.VerticalButton()->isEnabled());
    EXPECT_FLOAT_EQ(dialog.CurrentRatio(), 4.0f / 3.0f);

    // "None" leaves the rectangle as it is.
    const TrackerRect before = dialog.Tracker().Rect();
    Click(dialog.ConstraintButton(CCropDlg::None));
    EXPECT_EQ(dialog.Tracker().Rect(), before);
    EXPECT_EQ(dialog.CurrentRatio(), 0.0f);
}

// A press just outside the rectangle must leave it unchanged; a press 2 pixels inside its top-left
// corner hits the top-left handle, and dragging it by (60,20) must keep the bottom-right corner
// and narrow the frame.
TEST_F(CropDlgTest, DraggingACornerKeepsTheOppositeOneAndUpdatesTheCroppedSize)
{
    CImageHolder photo;
    MakePhoto(photo, 800, 600);
    CCropDlg dialog(photo);
    dialog.show();
    const TrackerRect start = dialog.Tracker().Rect();
    // A press outside the rectangle does nothing.
    QTest::mousePress(&dialog, Qt::LeftButton, {}, QPoint(start.left - 5, start.top - 5));
    QTest::mouseMove(&dialog, QPoint(start.left + 40, start.top + 40));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, QPoint(start.left + 40, start.top + 40));
    EXPECT_EQ(dialog.Tracker().Rect(), start);

    const QPoint grab(start.left + 2, start.top + 2);
    EXPECT_EQ(dialog.Tracker().HitTest(grab), HitTopLeft);
    QTest::mousePress(&dialog, Qt::LeftButton, {}, grab);
    QTest::mouseMove(&dialog, grab + QPoint(60, 20));
    QTest::mouseRelease(&dialog, Qt::LeftButton, {}, grab + QPoint(60, 20));
    const TrackerRect moved = dialog.Tracker().Rect();
    EXPECT_EQ(moved.right, start.right);
    EXPECT_EQ(moved.bottom, start.bottom);
    EXPECT_LT(moved.Width(), start.Width());
    const QRect display = dialog.DisplayRect();
    const QString expected = u"%1x%2"_s.arg(int(double(moved.Width()) * 800 / display.width()))
                                 .arg(int(double(moved.Height()) * 600 / display.height()));
    // The cropped size scales each side of the on-screen rectangle by photo size over display size
    // and truncates; QTRY_COMPARE polls because the text may be updated after the release event.
    QTRY_COMPARE(dialog.CroppedText()->text(), expected);
}

// Cancel in the warning must leave the dialog open, the photo 800 x 600 and the rectangle
// unchanged, with exactly one message shown carrying OK and Cancel buttons.
TEST_F(CropDlgTest, CropsOnlyAfterTheWarningIsAnsweredOk)
{
    CImageHolder photo;
    MakePhoto(photo, 800, 600);
    CCropDlg dialog(photo);
    dialog.show();
    const TrackerRect rect = dialog.Tracker().Rect();

    seam.AnswerMessage(CUserInteraction::Answer::Cancel);
    Click(dialog.CropButton());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(SizeOf(photo), QSize(800, 600));
    EXPECT_EQ(dialog.Tracker().Rect(), rect);
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.shown[0].text.startsWith(u"Warning: Cropping cannot be undone."_s));
    EXPECT_EQ(seam.shown[0].buttons, CUserInteraction::Buttons::OkCancel);

    seam.AnswerMessage(CUserInteraction::Answer::Ok);
    Click(dialog.CropButton());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // One scale serves both axes because the display keeps the photo's proportions; each edge is
    // mapped from display to photo pixels with rounding before the two are subtracted.
    const double x = 800.0 / dialog.DisplayRect().width();
    const int width = int(x * (rect.right - dialog.DisplayRect().left()) + 0.5) -
                      int(x * (rect.left - dialog.DisplayRect().left()) + 0.5);
    const int height = int(x * (rect.bottom - dialog.DisplayRect().top()) + 0.5) -
                       int(x * (rect.top - dialog.DisplayRect().top()) + 0.5);
    // The width goes to a multiple of 4.
    EXPECT_NEAR(SizeOf(photo).width(), width, 2);
    // The width may differ by up to 2 from the mapped width because it must be a multiple of 4,
    // while the height is checked exactly.
    EXPECT_EQ(SizeOf(photo).width() % 4, 0);
    EXPECT_EQ(SizeOf(photo).height(), height);
}

// The dialog is never shown here; accept() runs the crop directly with OK queued for the warning.
// A photo that fits the image area must be shown at its own size and centred, and a 4000 x 2 strip
// must still be at least one display pixel tall.
TEST_F(CropDlgTest, SmallAndThinPhotos)
{
    struct Case {
        int width;
        int height;
    };
    for (const Case c : {Case{100, 50}, Case{2, 1}, Case{4000, 2}}) {
        CImageHolder photo;
        MakePhoto(photo, c.width, c.height);
        CCropDlg dialog(photo);
        const QRect display = dialog.DisplayRect();
        if (c.width <= dialog.ImageArea().width() && c.height <= dialog.ImageArea().height()) {
            // Shown at its own size, centred.
            EXPECT_EQ(display.size(), QSize(c.width, c.height));
            EXPECT_EQ(display.center(), dialog.ImageArea().center());
        }
        EXPECT_GE(display.height(), 1);
        EXPECT_FALSE(dialog.CroppedText()->text().isEmpty());
        seam.AnswerMessage(CUserInteraction::Answer::Ok);
        dialog.accept();
        // The cut either worked, keeping at least a pixel each way, or left the photo untouched.
        const QSize after = SizeOf(photo);
        EXPECT_GE(after.width(), 1) << c.width;
        EXPECT_GE(after.height(), 1) << c.width;
        // A refused crop must leave the photo at its original size.
        if (dialog.result() != QDialog::Accepted) {
            EXPECT_EQ(after, QSize(c.width, c.height));
        }
    }
}
