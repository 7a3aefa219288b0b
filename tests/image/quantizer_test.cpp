#include <gtest/gtest.h>

#include "app/silentabandon.h"
#include "image/octreequantizer.h"
#include "imagefixtures.h"

namespace {

struct Rgb {
    int red, green, blue;
};

// Runs the quantiser over rows of colours (bottom row first) and returns the indexes.
std::vector<std::vector<int>> Quantize(const std::vector<std::vector<Rgb>>& rows, int colors,
                                       std::vector<SECRgbQuad>& palette, const SECProgress& progress = {})
{
    const int width = int(rows[0].size());
    const int height = int(rows.size());
    std::vector<uint8_t> pixels;
    for (const auto& row : rows) {
        for (const Rgb& c : row) {
            pixels.push_back(uint8_t(c.blue));
            pixels.push_back(uint8_t(c.green));
            pixels.push_back(uint8_t(c.red));
        }
    }
    std::vector<uint8_t> indexes(size_t(width * height), 0xEE);
    COctreeQuantizer quantizer;
    EXPECT_TRUE(quantizer.Quantize(pixels.data(), width, height, size_t(width) * 3, colors, indexes.data(),
                                   size_t(width), palette, progress));
    std::vector<std::vector<int>> out{size_t(height)};
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            out[size_t(y)].push_back(indexes[size_t(y * width + x)]);
        }
    }
    return out;
}

SECRgbQuad Centre(int red, int green, int blue)
{
    return {uint8_t((blue >> 3 << 3) | 4), uint8_t((green >> 3 << 3) | 4), uint8_t((red >> 3 << 3) | 4), 0};
}

TEST(ColorReduction, FewerColoursThanAskedGiveTheirCellsExactly)
{
    const Rgb red{255, 0, 0};
    const Rgb leaf{10, 200, 30};
    const Rgb grey{128, 128, 128};
    std::vector<SECRgbQuad> palette;
    const auto indexes = Quantize({{red, leaf, red, leaf}, {leaf, grey, red, leaf}}, 236, palette);
    // The walk visits the top-level branches from 7 down: grey (all top bits set) in 7, the green
    // one in 2 (only green's top bit), red in 1.
    ASSERT_EQ(palette.size(), 3u);
    EXPECT_EQ(palette[0], Centre(128, 128, 128));
    EXPECT_EQ(palette[1], Centre(10, 200, 30));
    EXPECT_EQ(palette[2], Centre(255, 0, 0));
    EXPECT_EQ(indexes, (std::vector<std::vector<int>>{{2, 1, 2, 1}, {1, 0, 2, 1}}));
}

TEST(ColorReduction, ThePaletteFollowsTheDepthFirstWalkFromBranchSevenDown)
{
    const Rgb black{0, 0, 0};
    const Rgb white{255, 255, 255};
    const Rgb blue{0, 0, 255};
    const Rgb green{0, 255, 0};
    const Rgb red{255, 0, 0};
    std::vector<SECRgbQuad> palette;
    Quantize({{black, red, green, blue, white}}, 8, palette);
    // Blue is the highest bit of a branch number, then green, then red.
    const std::vector<SECRgbQuad> expected = {Centre(255, 255, 255), Centre(0, 0, 255), Centre(0, 255, 0),
                                              Centre(255, 0, 0), Centre(0, 0, 0)};
    EXPECT_EQ(palette, expected);
}

TEST(ColorReduction, TheSmallestSubtreesMergeIntoTheirParents)
{
    // Black and (8, 8, 8) differ only in the lowest of their five bits, so they share a parent.
    const Rgb black{0, 0, 0};
    const Rgb dark{8, 8, 8};
    const Rgb white{255, 255, 255};
    std::vector<SECRgbQuad> palette;
    const auto indexes = Quantize({{black, dark, dark, dark},
                                   {dark, dark, white, white},
                                   {white, white, white, white},
                                   {white, white, white, white}},
                                  2, palette);
    // Black (1 pixel) goes to the parent, which then holds 6 pixels below it; dark (5) follows into
    // the parent that now has pixels: (1 x 4 + 5 x 12 + 3) / 6 = 11.
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], Centre(255, 255, 255));
    EXPECT_EQ(palette[1], (SECRgbQuad{11, 11, 11, 0}));
    EXPECT_EQ(indexes[0], (std::vector<int>{1, 1, 1, 1}));
    EXPECT_EQ(indexes[1], (std::vector<int>{1, 1, 0, 0}));
}

TEST(ColorReduction, HalfOfTheErrorIsCarriedAlongEachRow)
{
    // Greys 7 and 9 lie in the cells centred on 4 and 12; the palette is exactly those two.
    auto grey = [](int v) { return Rgb{v, v, v}; };
    std::vector<SECRgbQuad> palette;
    const auto indexes = Quantize({{grey(7), grey(7), grey(7), grey(7), grey(9), grey(9)},
                                   {grey(9), grey(9), grey(9), grey(9), grey(9), grey(9)}},
                                  2, palette);
    ASSERT_EQ(palette.size(), 2u);
    EXPECT_EQ(palette[0], Centre(12, 12, 12));
    EXPECT_EQ(palette[1], Centre(4, 4, 4));
    // Row 0: 7 -> 4 (error 3); 7+1 = 8 -> 12 (-4); 7-2 = 5 -> 4 (1); 7+0 -> 4 (3); 9+1 -> 12 (-2);
    // 9-1 = 8 -> 12.
    EXPECT_EQ(indexes[0], (std::vector<int>{1, 0, 1, 1, 0, 0}));
    // Row 1 starts without error: 9 -> 12 (-3); 9 + (-3 >> 1 = -2) = 7 -> 4 (3); 10 -> 12 (-2);
    // 8 -> 12 (-4); 7 -> 4 (3); 10 -> 12.
    EXPECT_EQ(indexes[1], (std::vector<int>{0, 1, 0, 0, 1, 0}));
}

TEST(ColorReduction, ProgressRisesFromCountingToMappingAndCanAbandon)
{
    std::vector<std::vector<Rgb>> rows(30, std::vector<Rgb>(10, Rgb{1, 2, 3}));
    std::vector<int> seen;
    std::vector<SECRgbQuad> palette;
    Quantize(rows, 16, palette,
             {[&](void*, int percent) {
                  seen.push_back(percent);
                  return 0;
              },
              nullptr});
    // Counting reports every fifth of the pixels (0..25), mapping every fifteenth of the rows (25..100).
    EXPECT_EQ(seen, (std::vector<int>{0,  5,  10, 15, 20, 25, 30, 35, 40, 45,
                                      50, 55, 60, 65, 70, 75, 80, 85, 90, 95}));

    std::vector<uint8_t> pixels(30 * 3, 0);
    std::vector<uint8_t> indexes(30);
    COctreeQuantizer quantizer;
    EXPECT_THROW(quantizer.Quantize(pixels.data(), 30, 1, 90, 16, indexes.data(), 30, palette,
                                    {[](void*, int percent) { return percent > 0 ? -1 : 0; }, nullptr}),
                 CSilentAbandon);
    EXPECT_FALSE(quantizer.Quantize(pixels.data(), 30, 1, 90, 0, indexes.data(), 30, palette));
    EXPECT_FALSE(quantizer.Quantize(pixels.data(), 30, 1, 90, 257, indexes.data(), 30, palette));
}

} // namespace
