/*
 * Checks that ReadExifOrientation finds the orientation tag in a JPEG's EXIF block in either byte
 * order and falls back to 1 for missing, out-of-range or broken data, and that CImageHolder::Load
 * applies the tag. Test pictures come from QuadrantJpeg, whose four differently coloured quadrants
 * reveal any flip or turn. CornerColour reads them back with each channel rounded to 0 or 255, so
 * JPEG loss does not disturb the comparison. Each tagged file is made by turning the upright
 * reference, saving it, and splicing a tag into the saved bytes with WithExifOrientation.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <QTemporaryDir>

#include "image/exiforientation.h"
#include "image/imageholder.h"
#include "imagefixtures.h"
#include "support/testfiles.h"

namespace {

// A JPEG whose four quadrants are red (top left), green (top right), blue (bottom left) and white.
QByteArray QuadrantJpeg(int width, int height)
{
    JpegFields fields;
    fields.width = width;
    fields.height = height;
    fields.quality = 95;
    // Colours here are listed red, green, blue, then a fourth byte, unlike SECRgbQuad, which
    // starts with blue; x at or past width / 2 counts as the right half, so a 16-wide picture
    // splits at 8.
    fields.pixel = [width, height](int x, int y) -> std::array<uint8_t, 4> {
        const bool right = x >= width / 2;
        const bool bottom = y >= height / 2;
        if (!bottom) {
            return right ? std::array<uint8_t, 4>{0, 255, 0, 0} : std::array<uint8_t, 4>{255, 0, 0, 0};
        }
        return right ? std::array<uint8_t, 4>{255, 255, 255, 0} : std::array<uint8_t, 4>{0, 0, 255, 0};
    };
    return MakeJpeg(fields);
}

// The colour near a corner of the picture as shown (y from the top), as 0xRRGGBB rounded to full
// channels, so that JPEG noise does not matter.
int CornerColour(const SECRaster& image, bool right, bool bottom)
{
    // Sampling three pixels in from each edge keeps the sample well inside one quadrant, away from
    // the borders where JPEG mixes colours.
    const int x = right ? image.Width() - 4 : 3;
    const int displayY = bottom ? image.Height() - 4 : 3;
    // Rows are stored bottom-up, so display row 3 of a 32-row picture is storage row 28.
    const SECRgbQuad c = image.ColorAt(x, image.Height() - 1 - displayY);
    // Each channel rounds to full or none: 230 becomes 0xFF and 20 becomes 0.
    auto full = [](int v) { return v > 127 ? 0xFF : 0; };
    return full(c.red) << 16 | full(c.green) << 8 | full(c.blue);
}

} // namespace

TEST(ExifOrientation, ReadsTheTagFromBothByteOrdersAndIgnoresBrokenBlocks)
{
    const QByteArray jpeg = QuadrantJpeg(16, 16);
    for (int orientation = 1; orientation <= 8; ++orientation) {
        // The third argument selects the other byte order; both must give back each of the eight
        // values.
        EXPECT_EQ(ReadExifOrientation(WithExifOrientation(jpeg, orientation)), orientation);
        EXPECT_EQ(ReadExifOrientation(WithExifOrientation(jpeg, orientation, true)), orientation);
    }
    const QByteArray six = WithExifOrientation(jpeg, 6);
    struct Case {
        const char* what;
        QByteArray bytes;
        int expected;
    };
    // Every failure gives 1, the upright value. "after another segment" puts an APP0 segment
    // (marker FF E0, length 4, two data bytes) before the EXIF block, which the reader must skip
    // by its length to find 6; six.mid(2) drops the start marker that jpeg.left(2) already
    // supplies.
    const Case cases[] = {
        {"no EXIF block", jpeg, 1},
        {"not a JPEG", QByteArray("GIF89a") + six.mid(2), 1},
        {"out of range", WithExifOrientation(jpeg, 9), 1},
        {"cut inside the block", six.left(30), 1},
        {"cut in the directory", six.left(40), 1},
        {"after another segment", jpeg.left(2) + QByteArray("\xFF\xE0\x00\x04\x01\x02", 6) + six.mid(2), 6},
        {"empty", QByteArray(), 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReadExifOrientation(c.bytes), c.expected) << c.what;
    }
    // A directory offset far beyond the block.
    QByteArray far = six;
    // Bytes 16 and 17 begin the four-byte offset of the first directory: 2 for the start marker, 4
    // for the APP1 marker and length, 6 for the Exif identifier, 4 for the TIFF byte order and
    // magic number; 0xFF in both makes the offset at least 0xFFFF in either byte order.
    far[2 + 4 + 6 + 4] = char(0xFF);
    far[2 + 4 + 6 + 5] = char(0xFF);
    EXPECT_EQ(ReadExifOrientation(far), 1);
}

TEST(ExifOrientation, LoadTurnsEveryOrientationUpright)
{
    // Each stored picture is the upright one turned the opposite way of what its tag asks.
    QTemporaryDir dir;
    // 64x32 is wider than tall, so orientations 5 to 8 store a 32x64 picture, and loading must
    // swap the sides back to pass the width and height checks.
    const QByteArray upright = QuadrantJpeg(64, 32);
    const QString uprightPath = WriteFile(dir.filePath(QStringLiteral("upright.jpg")), upright);
    CImageHolder reference;
    ASSERT_TRUE(reference.Load(uprightPath));
    const SECRaster& want = *reference.Image();

    struct Case {
        int orientation;
        // How the upright picture is turned to be stored.
        std::function<bool(SECRaster&)> store;
    };
    // Each lambda applies the inverse of what its tag asks, so loading must undo it exactly;
    // orientation 3 is a half turn made of both flips.
    const Case cases[] = {
        {1, [](SECRaster&) { return true; }},
        {2, [](SECRaster& i) { return i.FlipHorizontal(); }},
        {3, [](SECRaster& i) { return i.FlipHorizontal() && i.FlipVertical(); }},
        {4, [](SECRaster& i) { return i.FlipVertical(); }},
        {5, [](SECRaster& i) { return i.FlipHorizontal() && i.Rotate(false); }},
        {6, [](SECRaster& i) { return i.Rotate(false); }},
        {7, [](SECRaster& i) { return i.FlipHorizontal() && i.Rotate(true); }},
        {8, [](SECRaster& i) { return i.Rotate(true); }},
    };
    for (const Case& c : cases) {
        CImageHolder stored;
        // Copying leaves the reference untouched for later cases and for the corner comparison.
        ASSERT_TRUE(stored.CopyFrom(reference));
        ASSERT_TRUE(c.store(*stored.Image()));
        const QString plain = dir.filePath(QStringLiteral("stored%1.jpg").arg(c.orientation));
        ASSERT_TRUE(stored.SaveJpeg(plain, 95));
        // The saved file is rewritten with the tag spliced in, so the pixels and the tag come from
        // separate steps.
        const QString tagged = WriteFile(plain, WithExifOrientation(ReadFile(plain), c.orientation));

        CImageHolder loaded;
        ASSERT_TRUE(loaded.Load(tagged));
        EXPECT_EQ(loaded.Image()->Width(), want.Width()) << c.orientation;
        EXPECT_EQ(loaded.Image()->Height(), want.Height()) << c.orientation;
        for (const bool right : {false, true}) {
            for (const bool bottom : {false, true}) {
                // Comparing all four corners catches a wrong flip as well as a wrong turn, since
                // every quadrant has its own colour.
                EXPECT_EQ(CornerColour(*loaded.Image(), right, bottom), CornerColour(want, right, bottom))
                    << "orientation " << c.orientation << " right " << right << " bottom " << bottom;
            }
        }
    }
}
