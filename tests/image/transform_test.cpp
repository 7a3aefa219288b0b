#include "image/secdib.h"
#include "imagefixtures.h"

namespace {

// Expected pictures are written as rows of tags, bottom row first, each tag naming the source pixel
// (x, stored row) that must land there.
using TagRows = std::vector<std::vector<std::pair<int, int>>>;

void ExpectTags(const SECRaster& image, const TagRows& rows)
{
    ASSERT_EQ(image.Height(), int(rows.size()));
    for (int y = 0; y < image.Height(); ++y) {
        ASSERT_EQ(image.Width(), int(rows[size_t(y)].size()));
        for (int x = 0; x < image.Width(); ++x) {
            const auto [sx, sy] = rows[size_t(y)][size_t(x)];
            EXPECT_EQ(image.ColorAt(x, y), Tag(sx, sy)) << "at " << x << "," << y;
        }
    }
}

// A 3 x 2 picture; on screen its top row is B0 B1 B2 (stored row 1) above A0 A1 A2 (stored row 0).
TEST(Rotate, ClockwiseTurnsTheTopLeftCornerIntoTheTopRight)
{
    SECDib image;
    Fill24(image, 3, 2, Tag);
    ASSERT_TRUE(image.Rotate(true));
    // On screen: A0 B0 / A1 B1 / A2 B2 from the top, so the bottom stored row is A2 B2.
    ExpectTags(image, {{{2, 0}, {2, 1}}, {{1, 0}, {1, 1}}, {{0, 0}, {0, 1}}});
    EXPECT_EQ(image.Header().width, 2);
    EXPECT_EQ(image.Header().height, 3);
    EXPECT_EQ(image.Header().sizeImage, 3u * 8u);
}

TEST(Rotate, AnticlockwiseTurnsTheTopLeftCornerIntoTheBottomLeft)
{
    SECDib image;
    Fill24(image, 3, 2, Tag);
    ASSERT_TRUE(image.Rotate(false));
    // On screen: B2 A2 / B1 A1 / B0 A0 from the top.
    ExpectTags(image, {{{0, 1}, {0, 0}}, {{1, 1}, {1, 0}}, {{2, 1}, {2, 0}}});
}

TEST(Rotate, ClockwiseThenAnticlockwiseGivesBackThePicture)
{
    SECDib image;
    Fill24(image, 37, 45, Tag); // more than one tile each way
    const std::vector<SECRgbQuad> before = Pixels(image);
    ASSERT_TRUE(image.Rotate(true));
    EXPECT_EQ(image.Width(), 45);
    ASSERT_TRUE(image.Rotate(false));
    EXPECT_EQ(image.Width(), 37);
    EXPECT_EQ(Pixels(image), before);
}

TEST(Rotate, LargePicturesTurnAcrossTileEdgesWithoutTouchingNeighbours)
{
    // Larger than one tile both ways, with widths that are not multiples of 4.
    const int width = 301;
    const int height = 133;
    auto colour = [](int x, int row) {
        return SECRgbQuad{uint8_t(x * 7 + row), uint8_t(row * 3 + x / 3), uint8_t(x ^ row), 0};
    };
    for (const bool clockwise : {true, false}) {
        SECDib image;
        Fill24(image, width, height, colour);
        ASSERT_TRUE(image.Rotate(clockwise));
        ASSERT_EQ(image.Width(), height);
        ASSERT_EQ(image.Height(), width);
        for (int row = 0; row < height; ++row) {
            for (int x = 0; x < width; ++x) {
                const int newX = clockwise ? row : height - 1 - row;
                const int newRow = clockwise ? width - 1 - x : x;
                ASSERT_EQ(image.ColorAt(newX, newRow), colour(x, row)) << x << "," << row << " " << clockwise;
            }
        }
        // The row padding stays zero.
        const int padding = SECRaster::AlignedRowLength(24, height) - height * 3;
        for (int newRow = 0; newRow < width; ++newRow) {
            for (int i = 0; i < padding; ++i) {
                ASSERT_EQ(image.Row(newRow)[height * 3 + i], 0);
            }
        }
    }
}

TEST(Rotate, EightBitPicturesMoveWholeBytes)
{
    SECDib image;
    ASSERT_TRUE(image.Create(3, 2, 8));
    const uint8_t values[2][3] = {{1, 2, 3}, {4, 5, 6}};
    for (int y = 0; y < 2; ++y) {
        std::copy(values[y], values[y] + 3, image.Row(y));
    }
    ASSERT_TRUE(image.Rotate(true));
    EXPECT_EQ(image.Row(0)[0], 3);
    EXPECT_EQ(image.Row(0)[1], 6);
    EXPECT_EQ(image.Row(2)[0], 1);
    EXPECT_EQ(image.Row(2)[1], 4);
}

TEST(Rotate, OneAndFourBitPicturesMovePixelByPixel)
{
    // Bottom row 1 0 1 and top row 0 1 1 at 1 bit.
    SECDib mono;
    ASSERT_TRUE(mono.Create(3, 2, 1));
    mono.Row(0)[0] = 0xA0;
    mono.Row(1)[0] = 0x60;
    ASSERT_TRUE(mono.Rotate(true));
    ASSERT_EQ(mono.Width(), 2);
    ASSERT_EQ(mono.Height(), 3);
    // Clockwise: stored row k takes (A[2-k], B[2-k]).
    EXPECT_EQ(mono.Row(0)[0], 0xC0); // A2 = 1, B2 = 1
    EXPECT_EQ(mono.Row(1)[0], 0x40); // A1 = 0, B1 = 1
    EXPECT_EQ(mono.Row(2)[0], 0x80); // A0 = 1, B0 = 0

    // Bottom row 1 2 3 and top row 4 5 6 at 4 bits.
    SECDib nibbles;
    ASSERT_TRUE(nibbles.Create(3, 2, 4));
    nibbles.Row(0)[0] = 0x12;
    nibbles.Row(0)[1] = 0x30;
    nibbles.Row(1)[0] = 0x45;
    nibbles.Row(1)[1] = 0x60;
    ASSERT_TRUE(nibbles.Rotate(false));
    // Anticlockwise: stored row k takes (B[k], A[k]).
    EXPECT_EQ(nibbles.Row(0)[0], 0x41);
    EXPECT_EQ(nibbles.Row(1)[0], 0x52);
    EXPECT_EQ(nibbles.Row(2)[0], 0x63);
}

struct CropCase {
    const char* what;
    int imageWidth;
    int x, y, w, h;
    int expectedWidth;
};

TEST(Crop, WidthsRoundToMultiplesOfFourInsideThePicture)
{
    const CropCase cases[] = {
        {"103 columns round up to 104", 110, 2, 1, 103, 5, 104},
        {"only 103 columns remain: 100", 105, 2, 1, 103, 5, 100},
        {"half rounds up", 20, 0, 0, 6, 5, 8},
        {"below half rounds down", 20, 0, 0, 5, 5, 4},
        {"one column keeps its width", 20, 3, 0, 1, 5, 1},
        {"a rectangle past the right edge is cut", 20, 12, 0, 50, 5, 8},
    };
    for (const CropCase& c : cases) {
        SECDib image;
        Fill24(image, c.imageWidth, 10, Tag);
        ASSERT_TRUE(image.Crop(c.x, c.y, c.w, c.h)) << c.what;
        EXPECT_EQ(image.Width(), c.expectedWidth) << c.what;
        EXPECT_EQ(image.Height(), c.h) << c.what;
        EXPECT_EQ(image.Header().width, c.expectedWidth) << c.what;
        EXPECT_EQ(image.Header().sizeImage, uint32_t(SECRaster::AlignedRowLength(24, c.expectedWidth) * c.h));
        // The crop's top-left pixel is display (x, y): stored row 10-1-y of the source; its bottom
        // stored row is the source's row 10-h-y.
        EXPECT_EQ(image.ColorAt(0, c.h - 1), Tag(c.x, 10 - 1 - c.y)) << c.what;
        EXPECT_EQ(image.ColorAt(c.expectedWidth - 1, 0), Tag(c.x + c.expectedWidth - 1, 10 - c.h - c.y))
            << c.what;
    }
}

TEST(Crop, TheWholePictureIsLeftUntouched)
{
    SECDib image;
    Fill24(image, 7, 5, Tag);
    const std::vector<SECRgbQuad> before = Pixels(image);
    EXPECT_TRUE(image.Crop(0, 0, 7, 5));
    EXPECT_EQ(image.Width(), 7);
    EXPECT_EQ(Pixels(image), before);
}

TEST(Crop, RectanglesWithNothingInsideAndOtherDepthsAreRefused)
{
    SECDib image;
    Fill24(image, 8, 4, Tag);
    const std::vector<SECRgbQuad> before = Pixels(image);
    EXPECT_FALSE(image.Crop(8, 0, 4, 4));
    EXPECT_FALSE(image.Crop(0, 4, 4, 2));
    EXPECT_FALSE(image.Crop(0, 0, 0, 2));
    EXPECT_FALSE(image.Crop(0, 0, 4, -1));
    EXPECT_EQ(Pixels(image), before);

    SECDib palette;
    ASSERT_TRUE(palette.Create(8, 4, 8));
    EXPECT_FALSE(palette.Crop(0, 0, 4, 4));
}

TEST(Flip, HorizontalMirrorsEveryRowAndVerticalExchangesRows)
{
    SECDib image;
    Fill24(image, 3, 2, Tag);
    ASSERT_TRUE(image.FlipHorizontal());
    ExpectTags(image, {{{2, 0}, {1, 0}, {0, 0}}, {{2, 1}, {1, 1}, {0, 1}}});
    ASSERT_TRUE(image.FlipVertical());
    ExpectTags(image, {{{2, 1}, {1, 1}, {0, 1}}, {{2, 0}, {1, 0}, {0, 0}}});

    SECDib odd;
    Fill24(odd, 2, 3, Tag);
    ASSERT_TRUE(odd.FlipVertical());
    ExpectTags(odd, {{{0, 2}, {1, 2}}, {{0, 1}, {1, 1}}, {{0, 0}, {1, 0}}});
}

TEST(Flip, OneAndFourBitRowsAreRebuiltReversed)
{
    SECDib mono;
    ASSERT_TRUE(mono.Create(10, 1, 1));
    mono.Row(0)[0] = 0xC1; // 1 1 0 0 0 0 0 1 | 0 1
    mono.Row(0)[1] = 0x40;
    ASSERT_TRUE(mono.FlipHorizontal());
    EXPECT_EQ(mono.Row(0)[0], 0xA0); // 1 0 1 0 0 0 0 0 | 1 1
    EXPECT_EQ(mono.Row(0)[1], 0xC0);

    SECDib nibbles;
    ASSERT_TRUE(nibbles.Create(3, 1, 4));
    nibbles.Row(0)[0] = 0x12;
    nibbles.Row(0)[1] = 0x30;
    ASSERT_TRUE(nibbles.FlipHorizontal());
    EXPECT_EQ(nibbles.Row(0)[0], 0x32);
    EXPECT_EQ(nibbles.Row(0)[1], 0x10);
}

} // namespace
