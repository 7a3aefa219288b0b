/*
 * Tests how SECRaster and SECDib lay out and keep pixels. It covers aligned versus packed row
 * lengths and converting between the two layouts, the bit order of 1- and 4-bit pixels, and
 * SECBlock memory that starts zeroed and survives resizing and moving. It also checks that copying
 * duplicates the pixels while taking moves them. Reads that fail or are abandoned through the
 * progress callback must leave the previously loaded picture intact.
 */
#include <algorithm>
#include <cstring>

#include <QBuffer>

#include "app/silentabandon.h"
#include "image/secdib.h"
#include "image/secjpeg.h"
#include "imagefixtures.h"
#include "support/testenvironment.h"

namespace {

// One expected pair of lengths: aligned rows are padded to a multiple of four bytes, and packed
// rows use the fewest whole bytes that hold width pixels.
struct RowCase {
    int bits;
    int width;
    int aligned;
    int packed;
};

TEST(RowLayout, RowLengthsFollowTheBitmapRules)
{
    // Worked examples: 33 one-bit pixels need 5 bytes, padded to 8; 5 pixels at 24 bits need 15
    // bytes, padded to 16; 3 pixels at 16 bits need 6, padded to 8.
    const RowCase cases[] = {{1, 1, 4, 1},    {1, 9, 4, 2},    {1, 33, 8, 5},  {4, 3, 4, 2},
                             {4, 9, 8, 5},    {8, 5, 8, 5},    {16, 3, 8, 6},  {24, 1, 4, 3},
                             {24, 4, 12, 12}, {24, 5, 16, 15}, {32, 3, 12, 12}};
    for (const RowCase& c : cases) {
        EXPECT_EQ(SECRaster::AlignedRowLength(c.bits, c.width), c.aligned)
            << c.bits << " bits, width " << c.width;
        EXPECT_EQ(SECRaster::PackedRowLength(c.bits, c.width), c.packed)
            << c.bits << " bits, width " << c.width;
    }
}

TEST(RowLayout, PackingAndAligningOddWidthsGivesBackTheSamePixels)
{
    const std::pair<int, int> layouts[] = {{24, 5}, {24, 7}, {8, 3}, {4, 5}, {1, 13}, {16, 3}};
    for (const auto& [bits, width] : layouts) {
        SECDib image;
        const int height = 4;
        ASSERT_TRUE(image.Create(width, height, bits));
        const int packed = SECRaster::PackedRowLength(bits, width);
        for (int y = 0; y < height; ++y) {
            // Only the packed bytes of each row are written, so the padding keeps whatever Create
            // left, and the snapshot taken next includes that padding for the round trip to
            // restore.
            for (int i = 0; i < packed; ++i) {
                image.Row(y)[i] = uint8_t(y * 31 + i * 7 + 1);
            }
        }
        const std::vector<uint8_t> before(image.PixelBlock().Data(),
                                          image.PixelBlock().Data() + image.PixelBlock().Size());
        ASSERT_TRUE(image.PackRows());
        EXPECT_FALSE(image.RowsAligned());
        // Packed rows lie one after another without padding.
        const uint8_t* data = image.PixelBlock().Data();
        for (int y = 0; y < height; ++y) {
            for (int i = 0; i < packed; ++i) {
                // Packed row y starts at y * packed; for 24 bits and width 5, row 1 starts at byte
                // 15.
                ASSERT_EQ(data[y * packed + i], uint8_t(y * 31 + i * 7 + 1)) << bits << " bits, row " << y;
            }
        }
        ASSERT_TRUE(image.AlignRows());
        EXPECT_TRUE(image.RowsAligned());
        const std::vector<uint8_t> after(image.PixelBlock().Data(),
                                         image.PixelBlock().Data() + image.PixelBlock().Size());
        // Aligning again must restore the padded block byte for byte, padding included.
        EXPECT_EQ(after, before) << bits << " bits, width " << width;
    }
}

TEST(Pixels, OneAndFourBitPixelsStartAtTheHighBits)
{
    SECDib mono;
    ASSERT_TRUE(mono.Create(10, 2, 1));
    // Pixel 0 is the top bit of byte 0 (0x80), pixel 9 the second bit of byte 1 (0x40), and pixel
    // 3 of row 1 is 0x10.
    mono.SetPixel(0, 0, 1);
    mono.SetPixel(9, 0, 1);
    mono.SetPixel(3, 1, 1);
    EXPECT_EQ(mono.Row(0)[0], 0x80);
    EXPECT_EQ(mono.Row(0)[1], 0x40);
    EXPECT_EQ(mono.Row(1)[0], 0x10);
    EXPECT_EQ(mono.GetPixel(9, 0), 1);
    EXPECT_EQ(mono.GetPixel(8, 0), 0);
    mono.SetPixel(0, 0, 0);
    EXPECT_EQ(mono.Row(0)[0], 0x00);

    SECDib nibbles;
    ASSERT_TRUE(nibbles.Create(3, 2, 4));
    // At 4 bits each byte holds two pixels with the even one in the high nibble, so A then 5 gives
    // 0xA5, and F followed by nothing gives 0xF0.
    nibbles.SetPixel(0, 1, 0xA);
    nibbles.SetPixel(1, 1, 0x5);
    nibbles.SetPixel(2, 1, 0xF);
    EXPECT_EQ(nibbles.Row(1)[0], 0xA5);
    EXPECT_EQ(nibbles.Row(1)[1], 0xF0);
    EXPECT_EQ(nibbles.GetPixel(1, 1), 0x5);

    // Outside the picture and at other depths nothing is read or written.
    nibbles.SetPixel(3, 1, 0xF);
    nibbles.SetPixel(-1, 0, 0xF);
    EXPECT_EQ(nibbles.GetPixel(3, 1), 0);
    EXPECT_EQ(nibbles.Row(0)[0], 0);
    SECDib bytes;
    ASSERT_TRUE(bytes.Create(2, 2, 8));
    bytes.SetPixel(0, 0, 7);
    // At 8 bits SetPixel leaves the byte at 0, and GetPixel still returns 0 after the byte is set
    // to 9.
    EXPECT_EQ(bytes.Row(0)[0], 0);
    bytes.Row(0)[0] = 9;
    EXPECT_EQ(bytes.GetPixel(0, 0), 0);
}

TEST(Blocks, EveryBlockStartsZeroEvenWhenItsMemoryIsReused)
{
    const size_t size = size_t(3) << 20; // large enough to be kept for the next block
    for (int round = 0; round < 3; ++round) {
        SECBlock block;
        // Each round asks for 4096 bytes less than the last, and the block must still arrive all
        // zero even though the previous round filled its memory with 0xFF.
        ASSERT_TRUE(block.Allocate(size - size_t(round) * 4096));
        EXPECT_EQ(std::count(block.Data(), block.Data() + block.Size(), 0), ptrdiff_t(block.Size())) << round;
        std::memset(block.Data(), 0xFF, block.Size());
    }
    SECBlock block;
    ASSERT_TRUE(block.Allocate(100));
    std::memset(block.Data(), 7, 100);
    // Shrinking to 60 keeps the first 60 bytes; growing to 200 keeps them and zero-fills bytes 60
    // to 199, including those that held 7 before the shrink.
    ASSERT_TRUE(block.Resize(60));
    ASSERT_TRUE(block.Resize(200));
    EXPECT_EQ(block.Data()[59], 7);
    EXPECT_EQ(block.Data()[60], 0);
    EXPECT_EQ(block.Data()[199], 0);
    SECBlock moved(std::move(block));
    // The moved-from block is empty and the new one holds all 200 bytes.
    EXPECT_TRUE(block.IsEmpty());
    EXPECT_EQ(moved.Size(), 200u);
    // Hands back any spare memory that SECBlock keeps between blocks.
    SECBlock::ReleaseSpare();
}

TEST(CopyAndTake, CopyIsDeepAndTakeEmptiesTheSource)
{
    SECDib original;
    Fill24(original, 5, 3, Tag);
    SECDib copy;
    ASSERT_TRUE(copy.CopyFrom(original));
    // Changing the copy's first byte must leave the original's first pixel as it was, which shows
    // the pixels were duplicated.
    copy.Row(0)[0] = 99;
    EXPECT_EQ(original.ColorAt(0, 0), Tag(0, 0));
    EXPECT_EQ(copy.Width(), 5);
    EXPECT_EQ(copy.Header().width, 5);

    SECDib taker;
    // Taking moves the pixels over and leaves the source empty with width 0.
    taker.TakeFrom(original);
    EXPECT_TRUE(original.IsEmpty());
    EXPECT_EQ(original.Width(), 0);
    EXPECT_EQ(taker.ColorAt(4, 2), Tag(4, 2));
}

class SafeRead : public AlbrevoTest {};

TEST_F(SafeRead, AFailedReadKeepsThePreviousPicture)
{
    SECDib image;
    QByteArray bmp =
        MakeBmp({.width = 2, .height = 1, .bits = 24, .pixels = AlignedRows({"\x01\x02\x03\x04\x05\x06"})});
    QBuffer good(&bmp);
    ASSERT_TRUE(good.open(QIODevice::ReadOnly));
    ASSERT_TRUE(image.ReadFromFile(good));

    // The data starts with the BMP signature, but the rest is not a valid file, so the read fails.
    QByteArray garbage("BMxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    QBuffer bad(&garbage);
    ASSERT_TRUE(bad.open(QIODevice::ReadOnly));
    EXPECT_FALSE(image.ReadFromFile(bad));
    EXPECT_EQ(image.Width(), 2);
    EXPECT_EQ(image.ColorAt(1, 0), (SECRgbQuad{4, 5, 6, 0}));
}

TEST_F(SafeRead, AnAbandonedReadKeepsThePreviousPicture)
{
    SECJpeg image;
    QByteArray first = MakeJpeg({.width = 4, .height = 4, .pixel = [](int, int) {
                                     return std::array<uint8_t, 4>{200, 200, 200, 0};
                                 }});
    QBuffer firstFile(&first);
    ASSERT_TRUE(firstFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(image.ReadFromFile(firstFile));
    const std::vector<SECRgbQuad> before = Pixels(image);

    QByteArray second = MakeJpeg({.width = 8, .height = 40, .pixel = [](int, int) {
                                      return std::array<uint8_t, 4>{0, 0, 0, 0};
                                  }});
    QBuffer secondFile(&second);
    ASSERT_TRUE(secondFile.open(QIODevice::ReadOnly));
    // The callback asks to stop once half of the 8 x 40 picture has been reported, so the read
    // throws partway through.
    SECProgress stop{[](void*, int percent) { return percent >= 50 ? -1 : 0; }, nullptr};
    EXPECT_THROW(image.ReadFromFile(secondFile, stop), CSilentAbandon);
    EXPECT_EQ(image.Width(), 4);
    EXPECT_EQ(Pixels(image), before);
}

} // namespace
