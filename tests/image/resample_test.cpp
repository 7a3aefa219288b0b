/*
 * Tests resampling and the picture holder built on it. ResampleTrueColor averages the covered
 * block when shrinking and blends neighbours with 8-bit fixed-point fractions when enlarging,
 * while ResampleNearest copies pixels and keeps the depth. CImageHolder is exercised for padding,
 * rotation, colour reduction and refused sizes. Pictures are built with FillGrey or from a QImage
 * and read back with GreyRows or ColorAt, all in stored row order with the bottom row first. A
 * progress callback that answers negatively makes the call throw CSilentAbandon, and the holder's
 * picture must be left as it was.
 */
#include <QImage>

#include "app/silentabandon.h"
#include "image/imageholder.h"
#include "image/resampler.h"
#include "image/secdib.h"
#include "imagefixtures.h"
#include "support/testenvironment.h"

namespace {

// A grey picture from rows of values, bottom row first.
void FillGrey(SECRaster& image, const std::vector<std::vector<int>>& rows)
{
    // Width comes from the first row and height from the row count, so every row must be as long
    // as the first; y indexes rows bottom first.
    Fill24(image, int(rows[0].size()), int(rows.size()), [&](int x, int y) {
        const auto v = uint8_t(rows[size_t(y)][size_t(x)]);
        return SECRgbQuad{v, v, v, 0};
    });
}

// Reads a grey picture back as values, checking that each pixel's three channels agree; rows come
// out in stored order, so the result compares directly with what FillGrey was given.
std::vector<std::vector<int>> GreyRows(const SECRaster& image)
{
    std::vector<std::vector<int>> rows;
    for (int y = 0; y < image.Height(); ++y) {
        rows.emplace_back();
        for (int x = 0; x < image.Width(); ++x) {
            const SECRgbQuad c = image.ColorAt(x, y);
            EXPECT_TRUE(c.blue == c.green && c.green == c.red);
            rows.back().push_back(c.blue);
        }
    }
    return rows;
}

TEST(Resample, ShrinkingAveragesTheCoveredBlockTruncating)
{
    SECDib source;
    FillGrey(source, {{10, 20, 30, 40}, {11, 21, 31, 41}, {50, 60, 70, 80}, {51, 61, 73, 83}});
    SECDib target;
    // For example, the bottom-left block is 10 + 20 + 11 + 21 = 62, and 62 / 4 = 15.5 becomes 15.
    ASSERT_TRUE(ResampleTrueColor(source, target, 2, 2, {}));
    // 62/4, 142/4, 222/4 and 306/4, each with its fraction dropped.
    EXPECT_EQ(GreyRows(target), (std::vector<std::vector<int>>{{15, 35}, {55, 76}}));
}

TEST(Resample, PositionsBetweenPixelsBlendTheirNeighbours)
{
    SECDib row;
    FillGrey(row, {{100, 201}});
    SECDib wide;
    ASSERT_TRUE(ResampleTrueColor(row, wide, 4, 1, {}));
    // Steps of half a pixel: 100, the midpoint (301 x 128 x 256 >> 16 = 150), 201, and the last
    // column blends with itself.
    EXPECT_EQ(GreyRows(wide), (std::vector<std::vector<int>>{{100, 150, 201, 201}}));

    SECDib square;
    FillGrey(square, {{0, 100}, {200, 255}});
    SECDib big;
    ASSERT_TRUE(ResampleTrueColor(square, big, 4, 4, {}));
    // (0 + 100) x 128 and (200 + 255) x 128 blended half and half: 9093120 >> 16 = 138.
    EXPECT_EQ(GreyRows(big)[1][1], 138);
    EXPECT_EQ(GreyRows(big)[0][0], 0);
    // Target position 2 of 4 falls exactly on source pixel 1 of 2, so row 2, column 2 takes the
    // top-right value 255 with nothing blended in.
    EXPECT_EQ(GreyRows(big)[2][2], 255);
}

TEST(Resample, NearestNeighbourKeepsDepthAndColours)
{
    SECDib mono;
    ASSERT_TRUE(mono.Create(4, 1, 1));
    mono.Row(0)[0] = 0xB0; // 1 0 1 1
    ASSERT_TRUE(mono.SetPaletteFromGdi({qRgb(0, 0, 0), qRgb(255, 0, 0)}));
    SECDib wide;
    // Going from 4 to 8 columns repeats each source bit twice, and both target rows come from the
    // single source row.
    ASSERT_TRUE(ResampleNearest(mono, wide, 8, 2, {}));
    EXPECT_EQ(wide.BitsPerPixel(), 1);
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(wide.Row(y)[0], 0xCF) << y; // 1 1 0 0 1 1 1 1
    }
    // Pixel 0 has palette index 1, which is red; SECRgbQuad holds blue, green, red in that order,
    // so 255 is the third field.
    EXPECT_EQ(wide.ColorAt(0, 0), (SECRgbQuad{0, 0, 255, 0}));
}

TEST(Resample, ProgressIsReportedEveryTwentiethOfTheRows)
{
    SECDib source;
    Fill24(source, 10, 10, Tag);
    std::vector<int> seen;
    // The second initialiser is the user pointer handed back to the callback, and the test checks
    // that it arrives unchanged.
    SECProgress progress{[&](void* user, int percent) {
                             EXPECT_EQ(user, &seen);
                             seen.push_back(percent);
                             return 0;
                         },
                         &seen};
    SECDib target;
    ASSERT_TRUE(ResampleTrueColor(source, target, 5, 40, progress));
    std::vector<int> expected;
    // 40 target rows reported every twentieth gives a report every second row, with percent row *
    // 100 / 40: 0, 5, ..., 95; no 100 is expected.
    for (int row = 0; row < 40; row += 2) {
        expected.push_back(row * 100 / 40);
    }
    EXPECT_EQ(seen, expected);
}

class HolderResample : public AlbrevoTest {};

TEST_F(HolderResample, TenBySixIsStretchedToTwelveByEightThenTurned)
{
    // Blue 20 x column, green 30 x stored row: each channel follows one axis, so the blended values
    // can be worked out one axis at a time.
    CImageHolder holder;
    QImage bitmap(10, 6, QImage::Format_RGB32);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            // QImage rows run top down, so writing row 5 - y makes y the stored, bottom-first row
            // that ColorAt uses; green runs 0 to 150 over stored rows and blue 0 to 180 over
            // columns.
            bitmap.setPixel(x, 5 - y, qRgb(0, 30 * y, 20 * x));
        }
    }
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    ASSERT_TRUE(holder.PadToMultipleOf4());
    // Steps 2560/12 = 213 and 1536/8 = 192: source positions 0, 213, 426, ... and 0, 192, 384, ...;
    // a value is v(x) + (v(x+1) - v(x)) x fraction / 256, rounded down, the last one its own edge.
    const int blue[12] = {0, 16, 33, 49, 66, 83, 99, 116, 133, 149, 166, 180};
    // Worked values: blue at position 213 is 20 x 213 / 256 = 16.6, giving 16; green at 192 is 30
    // x 192 / 256 = 22.5, giving 22; the last entries, 180 and 150, are the source edges 20 x 9
    // and 30 x 5.
    const int green[8] = {0, 22, 45, 67, 90, 112, 135, 150};
    const SECRaster* padded = holder.Image();
    ASSERT_EQ(padded->Width(), 12);
    ASSERT_EQ(padded->Height(), 8);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 12; ++j) {
            ASSERT_EQ(padded->ColorAt(j, i), (SECRgbQuad{uint8_t(blue[j]), uint8_t(green[i]), 0, 0}))
                << j << "," << i;
        }
    }
    SECDib before;
    // A deep copy of the padded picture, kept to compare with after turning back.
    ASSERT_TRUE(before.CopyFrom(*padded));

    ASSERT_TRUE(holder.Rotate(true));
    const SECRaster* turned = holder.Image();
    ASSERT_EQ(turned->Width(), 8);
    ASSERT_EQ(turned->Height(), 12);
    for (int i = 0; i < 8; ++i) {
        for (int j = 0; j < 12; ++j) {
            // After the clockwise turn, source column j ends on stored row 11 - j and source
            // stored row i becomes column i.
            ASSERT_EQ(turned->ColorAt(i, 11 - j), (SECRgbQuad{uint8_t(blue[j]), uint8_t(green[i]), 0, 0}));
        }
    }
    // Turning back gives the padded picture again.
    ASSERT_TRUE(holder.Rotate(false));
    EXPECT_EQ(Pixels(*holder.Image()), Pixels(before));
}

TEST_F(HolderResample, PalettePicturesComeBackWithTwoHundredThirtySixColours)
{
    QImage bitmap(4, 4, QImage::Format_Indexed8);
    bitmap.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 0)});
    // Every pixel uses index 0, which is red, so the picture holds a single colour.
    bitmap.fill(0);
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    ASSERT_EQ(holder.Image()->BitsPerPixel(), 8);
    ASSERT_TRUE(holder.Resample(2, 2));
    const SECRaster* result = holder.Image();
    EXPECT_EQ(result->BitsPerPixel(), 8);
    // Even with one colour in use, the result is 8-bit with 236 palette entries; red 255 keeps its
    // top five bits, 248, and gains 4 to give 252, while each zero channel becomes 4.
    EXPECT_EQ(result->ColorCount(), 236);
    // One colour, now its 15-bit cell's centre.
    EXPECT_EQ(result->ColorAt(1, 1), (SECRgbQuad{4, 4, 252, 0}));
}

TEST_F(HolderResample, ANegativeProgressAnswerAbandonsAndKeepsThePicture)
{
    CImageHolder holder;
    QImage bitmap(16, 16, QImage::Format_RGB32);
    bitmap.fill(qRgb(1, 2, 3));
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    // The callback refuses at every report, so each operation throws before it can finish.
    holder.SetProgress([](void*, int) { return -1; }, nullptr);
    EXPECT_THROW(holder.Resample(8, 8), CSilentAbandon);
    // The width of 16 shows that the abandoned resample did not replace the picture, and 24 bits
    // afterwards shows the same for the abandoned colour reduction.
    EXPECT_EQ(holder.Image()->Width(), 16);
    EXPECT_THROW(holder.ReduceColors(16), CSilentAbandon);
    EXPECT_EQ(holder.Image()->BitsPerPixel(), 24);
}

TEST_F(HolderResample, RefusedSizesLeaveThePicture)
{
    CImageHolder holder;
    // A holder with no picture refuses to resample.
    EXPECT_FALSE(holder.Resample(10, 10));
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(0);
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    EXPECT_FALSE(holder.Resample(0, 10));
    EXPECT_FALSE(holder.Resample(10, -1));
    // 100000 is refused just like zero and negative sizes, and after every refusal the picture
    // still has its width of 4.
    EXPECT_FALSE(holder.Resample(100000, 10));
    EXPECT_EQ(holder.Image()->Width(), 4);
}

} // namespace
