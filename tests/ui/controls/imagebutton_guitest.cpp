/*
 * Renders CImageButton into images and checks pixels: where PlaceImageAndText puts a 16-pixel
 * image and the text, how the key colour becomes the button face or a light colour when disabled,
 * and the blue text with a white shadow while the button is hot. Other tests check that one click
 * gives one clicked signal, that the tooltip comes from a string id after a delay, and that a
 * button without an image still draws its text. FirstColumnWith and IsDark are the pixel probes
 * most of the checks use.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QWidget>

#include "support/testenvironment.h"
#include "ui/controls/imagebutton.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

namespace {

class ImageButtonTest : public AlbrevoTest {
protected:
    ImageButtonTest()
    {
        window.resize(300, 100);
        // Owned by window through its parent, so no delete is needed.
        button = new CImageButton(u"Create"_s, &window);
        button->setGeometry(10, 10, 120, 26);
    }

    QImage Render()
    {
        // RGB32 carries no alpha, so every pixel read back is opaque and compares directly with
        // palette colours.
        QImage image(button->size(), QImage::Format_RGB32);
        button->render(&image);
        return image;
    }

    // The leftmost column of the rectangle that holds a pixel of the colour (-1 when none does).
    static int FirstColumnWith(const QImage& image, QRect area, const std::function<bool(QColor)>& match)
    {
        // Columns are the outer loop and rows the inner one, so the first hit is in the leftmost
        // matching column, whatever its row.
        for (int x = area.left(); x <= area.right(); ++x) {
            for (int y = area.top(); y <= area.bottom(); ++y) {
                if (match(image.pixelColor(x, y))) {
                    return x;
                }
            }
        }
        return -1;
    }

    QWidget window;
    CImageButton* button;
};

bool IsDark(QColor colour)
{
    // The threshold is on HSL lightness (0 to 255), so anti-aliased edges count only when they are
    // fairly dark.
    return colour.lightness() < 110;
}

} // namespace

TEST(ImageButtonPlacementTest, FourAlignments)
{
    const QRect client(0, 0, 100, 30);
    const QSize image(16, 16);
    const QSize text(40, 14);
    struct Case {
        int alignment;
        QPoint image;
        QPoint text;
    };
    // With a 100x30 client, a 16x16 image and 40x14 text, left puts the image at x 6 and y
    // (30-16)/2 = 7 and the text at 6+16+4 = 26 and y (30-14)/2 = 8. Right puts the image at
    // 100-6-16 = 78 and the text at 6. Above and below centre both across, at (100-16)/2 = 42 and
    // (100-40)/2 = 30.
    const Case cases[] = {
        {CImageButton::ImageLeft, {6, 7}, {26, 8}},
        {CImageButton::ImageRight, {78, 7}, {6, 8}},
        {CImageButton::ImageAbove, {42, 6}, {30, 10}},
        {CImageButton::ImageBelow, {42, 8}, {30, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alignment);
        const ImageButtonPlacement place = PlaceImageAndText(client, image, text, c.alignment);
        EXPECT_EQ(place.image, c.image);
        EXPECT_EQ(place.text, c.text);
    }
}

TEST_F(ImageButtonTest, TextStartsAt26BesideA16PixelImage)
{
    // The second argument is the key colour; pixels of that colour in the bitmap are drawn as the
    // button face.
    button->SetImage(148, 0x0000FF);
    button->SetImageAlignment(CImageButton::ImageLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = Render();
    const QColor face = button->palette().color(QPalette::Button);
    // The 16-pixel image is centred vertically, so its top row is middle - 8.
    const int middle = button->height() / 2;

    // The picture: its red key shows the button face, its green disc is there from x = 6.
    EXPECT_EQ(image.pixelColor(6, middle - 8), face);
    const int firstGreen = FirstColumnWith(image, QRect(0, middle - 8, 26, 16),
                                           [](QColor c) { return c.green() > 120 && c.red() < 100; });
    EXPECT_GE(firstGreen, 6);
    EXPECT_LE(firstGreen, 8);

    // Nothing dark between the picture and the text; the text's first stroke is at 26 or just after it
    // (the letter's own side bearing).
    const QRect textBand(22, middle - 6, button->width() - 30, 12);
    const int firstText = FirstColumnWith(image, textBand, IsDark);
    EXPECT_GE(firstText, 26);
    EXPECT_LE(firstText, 28);
}

TEST_F(ImageButtonTest, KeyColourBecomesFaceOrWhiteWhenDisabled)
{
    button->SetImage(147, 0x000000);
    button->SetImageAlignment(CImageButton::ImageLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const int top = button->height() / 2 - 8;
    // Bitmap 147 is keyed on black: its corner pixel is the key.
    ASSERT_EQ(LoadBitmapResource(147).pixelColor(0, 0), QColor(Qt::black));
    EXPECT_EQ(Render().pixelColor(6, top), button->palette().color(QPalette::Button));

    // Once disabled, the same corner pixel is neither the black key nor dark, but a very light
    // colour.
    button->setEnabled(false);
    const QColor disabledCorner = Render().pixelColor(6, top);
    EXPECT_NE(disabledCorner, QColor(Qt::black));
    EXPECT_GT(disabledCorner.lightness(), 200);
}

TEST_F(ImageButtonTest, HotTextIsBlueWithAWhiteShadow)
{
    button->SetImage(148, 0x0000FF);
    button->SetImageAlignment(CImageButton::ImageLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // The band starts at 24, past the image that covers x 6 to 21, so the image's own colours are
    // not counted.
    const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    const QRect textBand(24, 2, button->width() - 26, button->height() - 4);
    EXPECT_EQ(FirstColumnWith(Render(), textBand, isBlue), -1);

    QEnterEvent enter(QPointF(30, 10), QPointF(30, 10), QPointF(30, 10));
    // The enter event alone sets the hot state; no mouse move is needed.
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_TRUE(button->IsHot());
    const QImage hot = Render();
    EXPECT_NE(FirstColumnWith(hot, textBand, isBlue), -1);
    EXPECT_NE(FirstColumnWith(hot, textBand, [](QColor c) { return c == QColor(Qt::white); }), -1);

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(FirstColumnWith(Render(), textBand, isBlue), -1);
}

TEST_F(ImageButtonTest, OneClickPerClickAndTooltipFromTheStringTable)
{
    button->SetTooltip(14);
    EXPECT_EQ(button->toolTip(), u"Create a new community album!"_s);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // QSignalSpy counts clicked emissions; a press and a release inside the button give exactly
    // one.
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
    // A release away from the button is no click.
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(200, 60));
    EXPECT_EQ(clicks.count(), 1);

    // The tooltip shows once the mouse has rested on the button for a while, and goes when it leaves.
    QEnterEvent enter(QPointF(30, 10), QPointF(30, 10), QPointF(30, 10));
    // The timer starts just before the enter event, so elapsed covers the whole delay; the 20 ms
    // allowance is slack for timer granularity.
    QElapsedTimer resting;
    resting.start();
    QCoreApplication::sendEvent(button, &enter);
    ASSERT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 5000));
    EXPECT_GE(resting.elapsed(), CImageButton::kTooltipDelayMs - 20);
    EXPECT_EQ(QToolTip::text(), u"Create a new community album!"_s);
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(button, &leave);
    EXPECT_TRUE(QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 5000));
}

TEST_F(ImageButtonTest, WithoutImageDrawsFrameAndText)
{
    button->SetImageAlignment(CImageButton::ImageLeft);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage image = Render();
    // The area is inset 8 pixels across and 4 down from each edge to keep the frame out of the
    // search, so a dark pixel found there counts as drawn text.
    EXPECT_NE(FirstColumnWith(image, QRect(8, 4, button->width() - 16, button->height() - 8), IsDark), -1);
}
