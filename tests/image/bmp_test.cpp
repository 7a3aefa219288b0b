/*
 * Checks the BMP reader and writer against files built by MakeBmp from BmpFields, and against a
 * few sample files. Loading goes through CImageHolder. It turns every tested depth other than 8
 * bits into a 24-bit picture, while 8-bit files keep their palette. Expected pixels are listed in
 * storage order, bottom row first. Damaged or crafted headers must make both SECDib::ReadFromFile
 * and CImageHolder::LoadFromFile fail and leave nothing loaded, while damaged run-length data
 * still loads. Written files are checked byte by byte against the BMP layout and by reading them
 * back.
 */
#include <climits>

#include <QBuffer>
#include <QFile>

#include "app/silentabandon.h"
#include "image/imageholder.h"
#include "image/secdib.h"
#include "imagefixtures.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

// Values are listed blue, green, red, then a reserved byte, so kRed sets only the third field; the
// 5-5-5 case, where 0x7C00 (red at full) must give kRed, depends on this order.
constexpr SECRgbQuad kBlack{0, 0, 0, 0};
constexpr SECRgbQuad kWhite{255, 255, 255, 0};
constexpr SECRgbQuad kRed{0, 0, 255, 0};
constexpr SECRgbQuad kGreen{0, 255, 0, 0};
constexpr SECRgbQuad kBlue{255, 0, 0, 0};

// Sixteen distinct colours for colour tables.
std::vector<SECRgbQuad> Table(int count)
{
    // Entry i is {16i, 255 - 8i, 3i + 1, 0}, e.g. entry 2 is {32, 239, 7, 0}; the first field
    // alone keeps entries distinct, every field fits in a byte for i up to 15, and entry 0 is {0,
    // 255, 1, 0}, so it never equals kBlack.
    std::vector<SECRgbQuad> table;
    for (int i = 0; i < count; ++i) {
        table.push_back({uint8_t(i * 16), uint8_t(255 - i * 8), uint8_t(i * 3 + 1), 0});
    }
    return table;
}

QByteArray Bytes(std::initializer_list<int> values)
{
    // The char conversion keeps only the low byte of each value, so callers pass 0 to 255, one
    // file byte apiece.
    QByteArray out;
    for (int v : values) {
        out.append(char(v));
    }
    return out;
}

QByteArray Le16(int v)
{
    // Low byte first, as BMP stores 16-bit values: Le16(0x7C00) gives the bytes 00 7C.
    return Bytes({v & 0xFF, (v >> 8) & 0xFF});
}

// Fixture that writes each built file into the test root as picture.bmp and loads it with the one
// holder it keeps, so checks on m_holder after a Load call see the most recent file.
class BmpFiles : public AlbrevoTest {
protected:
    // Loads bytes through the holder's "bmp" path and returns the normalised picture's pixels.
    std::vector<SECRgbQuad> Load(const QByteArray& bytes, int* bits = nullptr)
    {
        const QString path = WriteFile(Root() + u"/picture.bmp"_s, bytes);
        // EXPECT rather than ASSERT, so a failed load is reported and returns an empty vector,
        // which then fails that case's pixel comparison without stopping the loop.
        EXPECT_TRUE(m_holder.Load(path));
        if (!m_holder.IsValid()) {
            return {};
        }
        // When given, bits receives the loaded picture's depth: 24 for depths converted to true
        // colour, 8 for palette pictures.
        if (bits) {
            *bits = m_holder.Image()->BitsPerPixel();
        }
        return Pixels(*m_holder.Image());
    }
    CImageHolder m_holder;
};

TEST_F(BmpFiles, EveryDepthLoadsAsTrueColour)
{
    // Sixteen entries cover every 4-bit index; the 8-bit run-length cases use only indices below
    // 16.
    const std::vector<SECRgbQuad> t = Table(16);
    // In the RLE8 case the pixels skipped by the move 0 2 2 0 come out kBlack, not t[0], and 0 1
    // ends the bitmap; the odd literal run 5 6 7 is followed by one pad byte so the next escape
    // starts on an even offset. In RLE4 a literal of three nibbles fills two bytes, already even,
    // so no pad follows. With the 108-byte header the red mask picks the first pixel byte, 10, and
    // the blue mask the third, 30.
    struct Case {
        const char* what;
        BmpFields fields;
        // Storage order means bottom row first, left to right, as Pixels returns them; in the
        // top-down case the row given first therefore comes last.
        std::vector<SECRgbQuad> expected; // storage order
    };
    // In the 1-bit case 0xA0 is 1010 0000, giving indices 1 0 1, and 0x40 gives 0 1 0; at 4 bits
    // each byte holds two indices, high nibble first, so 0x12 0x30 gives 1 2 3 and the last nibble
    // is padding. In the plain 16-bit case 0x4210 holds 16 in each 5-bit field, which scales to
    // (16 x 255 + 15) / 31 = 132. The 32-bit rows are already multiples of four bytes, so raw
    // bytes serve, and their fourth byte, 99, is dropped.
    const std::vector<Case> cases = {
        {"1 bit",
         {.width = 3,
          .height = 2,
          .bits = 1,
          .table = {kBlack, kWhite},
          .pixels = AlignedRows({Bytes({0xA0}), Bytes({0x40})})},
         {kWhite, kBlack, kWhite, kBlack, kWhite, kBlack}},
        {"4 bits",
         {.width = 3,
          .height = 2,
          .bits = 4,
          .table = t,
          .pixels = AlignedRows({Bytes({0x12, 0x30}), Bytes({0xF0, 0x10})})},
         {t[1], t[2], t[3], t[15], t[0], t[1]}},
        {"16 bits 5-5-5",
         {.width = 2,
          .height = 2,
          .bits = 16,
          .pixels = AlignedRows({Le16(0x7C00) + Le16(0x03E0), Le16(0x001F) + Le16(0x4210)})},
         {kRed, kGreen, kBlue, SECRgbQuad{132, 132, 132, 0}}},
        {"16 bits 5-6-5 with masks",
         {.width = 2,
          .height = 1,
          .bits = 16,
          .compression = 3,
          .masks = std::array<uint32_t, 3>{0xF800, 0x07E0, 0x001F},
          .pixels = AlignedRows({Le16(0x07E0) + Le16(0x0400 | 0x8000)})},
         // Green 32 of 63 is (32 x 255 + 31) / 63 = 130; red 16 of 31 is 132.
         {kGreen, SECRgbQuad{0, 130, 132, 0}}},
        {"24 bits",
         {.width = 1, .height = 2, .bits = 24, .pixels = AlignedRows({Bytes({1, 2, 3}), Bytes({4, 5, 6})})},
         {SECRgbQuad{1, 2, 3, 0}, SECRgbQuad{4, 5, 6, 0}}},
        {"32 bits",
         {.width = 2, .height = 1, .bits = 32, .pixels = Bytes({1, 2, 3, 99, 4, 5, 6, 99})},
         {SECRgbQuad{1, 2, 3, 0}, SECRgbQuad{4, 5, 6, 0}}},
        {"32 bits with masks inside a 108-byte header",
         {.width = 1,
          .height = 1,
          .bits = 32,
          .compression = 3,
          .headerSize = 108,
          .masks = std::array<uint32_t, 3>{0x000000FF, 0x0000FF00, 0x00FF0000},
          .pixels = Bytes({10, 20, 30, 0})},
         {SECRgbQuad{30, 20, 10, 0}}},
        {"RLE8",
         // Row 0: three of 1, one of 2. Row 1: a literal run 3 2 1 0. Row 2: skip two, two of 3.
         {.width = 4, .height = 3, .bits = 8, .compression = 1, .table = t, .pixels = Bytes({3, 1, 1, 2, 0, 0,
                                                                                             0, 4, 3, 2, 1, 0,
                                                                                             0, 0, 0, 2, 2, 0,
                                                                                             2, 3, 0, 1})},
         {t[1], t[1], t[1], t[2], t[3], t[2], t[1], t[0], kBlack, kBlack, t[3], t[3]}},
        {"RLE8 literal run of odd length",
         {.width = 3,
          .height = 1,
          .bits = 8,
          .compression = 1,
          .table = t,
          .pixels = Bytes({0, 3, 5, 6, 7, 0, 0, 1})},
         {t[5], t[6], t[7]}},
        {"RLE4",
         // Row 0: five pixels alternating 1 and 2. Row 1: literal 3 4 5, then two of 6 7.
         {.width = 5,
          .height = 2,
          .bits = 4,
          .compression = 2,
          .table = t,
          .pixels = Bytes({5, 0x12, 0, 0, 0, 3, 0x34, 0x50, 2, 0x67, 0, 1})},
         {t[1], t[2], t[1], t[2], t[1], t[3], t[4], t[5], t[6], t[7]}},
        {"core header with 3-byte colours",
         {.width = 2,
          .height = 1,
          .bits = 1,
          .headerSize = 12,
          .table = {kRed, kBlue},
          .pixels = AlignedRows({Bytes({0x40})})},
         {kRed, kBlue}},
        {"top-down rows",
         {.width = 1, .height = -2, .bits = 24, .pixels = AlignedRows({Bytes({1, 2, 3}), Bytes({4, 5, 6})})},
         {SECRgbQuad{4, 5, 6, 0}, SECRgbQuad{1, 2, 3, 0}}},
    };
    // Every case must come out at 24 bits with the absolute value of the height, so the top-down
    // case's height of -2 yields 2 rows.
    for (const Case& c : cases) {
        int bits = 0;
        EXPECT_EQ(Load(MakeBmp(c.fields), &bits), c.expected) << c.what;
        EXPECT_EQ(bits, 24) << c.what;
        EXPECT_EQ(m_holder.Image()->Height(), std::abs(c.fields.height)) << c.what;
    }
}

TEST_F(BmpFiles, EightBitFilesStayPalettePictures)
{
    const std::vector<SECRgbQuad> t = Table(3);
    int bits = 0;
    const auto pixels = Load(MakeBmp({.width = 3,
                                      .height = 1,
                                      .bits = 8,
                                      .clrUsed = 3,
                                      .table = t,
                                      .pixels = AlignedRows({Bytes({2, 0, 1})})}),
                             &bits);
    // Unlike the other depths, 8 bits is not converted to true colour.
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(pixels, (std::vector<SECRgbQuad>{t[2], t[0], t[1]}));
    // The palette keeps only the three entries clrUsed names, while ColorCount still reports the
    // 256 slots of an 8-bit picture.
    EXPECT_EQ(m_holder.Image()->Palette().size(), 3);
    EXPECT_EQ(m_holder.Image()->ColorCount(), 256);
}

TEST_F(BmpFiles, DamagedOrCraftedHeadersFailCleanly)
{
    const QByteArray pixels = AlignedRows({Bytes({1, 2, 3}), Bytes({4, 5, 6})});
    const BmpFields good{.width = 1, .height = 2, .bits = 24, .pixels = pixels};
    // with copies the valid 1x2 24-bit fields, applies one change and rebuilds the file, so each
    // case breaks one field; patched overwrites bytes of the finished file instead, for the
    // signature at offset 0 and the info header size at offset 14, just after the 14-byte file
    // header.
    auto with = [&](auto change) {
        BmpFields fields = good;
        change(fields);
        return MakeBmp(fields);
    };
    auto patched = [&](int offset, QByteArray bytes) {
        QByteArray file = MakeBmp(good);
        // The replaced span is exactly bytes.size() long, so the file keeps its length.
        file.replace(offset, bytes.size(), bytes);
        return file;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The good file's pixels start at 54, that is 14 + 40, so an offset of 20 points into the
    // headers, and 30 bytes end inside the 40-byte info header; compression 4 is the BMP code for
    // embedded JPEG, and the run-length and mask compressions do not apply at 24 bits.
    const std::vector<Case> cases = {
        {"no signature", patched(0, "XM")},
        {"only the file header", MakeBmp(good).left(14)},
        {"header cut short", MakeBmp(good).left(30)},
        {"pixel offset inside the headers", with([](BmpFields& s) { s.offBits = 20; })},
        {"pixel offset past the end", with([](BmpFields& s) { s.offBits = 1000; })},
        {"header size 20", patched(14, Bytes({20, 0, 0, 0}))},
        {"header size 4 GB", patched(14, Bytes({0xFF, 0xFF, 0xFF, 0xFF}))},
        {"width 0", with([](BmpFields& s) { s.width = 0; })},
        {"negative width", with([](BmpFields& s) { s.width = -1; })},
        {"height 0", with([](BmpFields& s) { s.height = 0; })},
        {"lowest height", with([](BmpFields& s) { s.height = INT_MIN; })},
        {"width past the largest", with([](BmpFields& s) { s.width = 70000; })},
        {"more pixels than the largest picture", with([](BmpFields& s) {
             // 40000 x 40000 is 1.6e9 pixels; each side stays below the 70000 of the case before,
             // so only the pixel total is large here.
             s.width = 40000;
             s.height = 40000;
         })},
        {"row length overflow", with([](BmpFields& s) {
             // A row of 0x7FFFFFFF pixels at 3 bytes each needs about 6e9 bytes, more than 32 bits
             // can hold.
             s.width = 0x7FFFFFFF;
             s.height = 0x7FFFFFFF;
         })},
        {"7 bits", with([](BmpFields& s) { s.bits = 7; })},
        {"0 bits", with([](BmpFields& s) { s.bits = 0; })},
        {"embedded JPEG", with([](BmpFields& s) { s.compression = 4; })},
        {"RLE8 at 24 bits", with([](BmpFields& s) { s.compression = 1; })},
        {"masks at 24 bits", with([](BmpFields& s) { s.compression = 3; })},
        {"top-down RLE", with([](BmpFields& s) {
             // Run-length data with a negative height, which the BMP format does not allow.
             s.bits = 8;
             s.height = -2;
             s.compression = 1;
         })},
        {"257 colours", with([](BmpFields& s) {
             // 257 entries are more than the 256 that an 8-bit index can reach.
             s.bits = 8;
             s.clrUsed = 257;
         })},
        {"masks beyond the pixel offset", with([](BmpFields& s) {
             // With the pixel offset held at 54, the twelve mask bytes that follow the 40-byte
             // header would lie where the pixels start.
             s.bits = 16;
             s.compression = 3;
             s.offBits = 54;
             s.pixels = QByteArray(8, '\0');
         })},
        {"pixel data one byte short", with([](BmpFields& s) { s.pixels.chop(1); })},
        {"pixel data missing", with([](BmpFields& s) { s.pixels.clear(); })},
        {"large picture without its pixels", with([](BmpFields& s) {
             // 64 million pixels are declared while only the two small rows follow.
             s.width = 8000;
             s.height = 8000;
         })},
    };
    for (const Case& c : cases) {
        // QBuffer takes a non-const QByteArray, hence the copy; the same buffer feeds SECDib and
        // then the holder, and each must report failure and hold no picture.
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        ASSERT_TRUE(buffer.open(QIODevice::ReadOnly));
        SECDib image;
        EXPECT_FALSE(image.ReadFromFile(buffer)) << c.what;
        EXPECT_TRUE(image.IsEmpty()) << c.what;
        CImageHolder holder;
        EXPECT_FALSE(holder.LoadFromFile(buffer)) << c.what;
        EXPECT_FALSE(holder.IsValid()) << c.what;
    }
}

TEST_F(BmpFiles, ShortColourTablesAreFilledWithBlack)
{
    // clrUsed 0 promises 256 entries but the pixel data starts after 2.
    const int bits = 8;
    BmpFields fields{.width = 2,
                     .height = 1,
                     .bits = uint16_t(bits),
                     .table = {kRed, kBlue},
                     .pixels = AlignedRows({Bytes({1, 200})})};
    int loadedBits = 0;
    // Index 1 picks kBlue; index 200 lies past the two written entries and comes out kBlack, and
    // the load still succeeds.
    EXPECT_EQ(Load(MakeBmp(fields), &loadedBits), (std::vector<SECRgbQuad>{kBlue, kBlack}));
}

TEST_F(BmpFiles, DamagedRunLengthDataLoadsWhatItReaches)
{
    const std::vector<SECRgbQuad> t = Table(4);
    // A run past the right edge, a move far past the top, and data that stops inside a literal run.
    const QByteArray cases[] = {Bytes({9, 1, 0, 2, 200, 200, 3, 2}), Bytes({0, 4, 1, 2}), Bytes({2})};
    // Each stream must still load, since Load expects success, and give all four pixels of the 2x2
    // picture, though none ends with an end-of-bitmap escape; the first sends a run of 9 into a
    // 2-wide row and then moves 200 rows up, and the last is a lone count byte with no index.
    for (const QByteArray& data : cases) {
        const auto pixels =
            Load(MakeBmp({.width = 2, .height = 2, .bits = 8, .compression = 1, .table = t, .pixels = data}));
        EXPECT_EQ(pixels.size(), 4u);
    }
}

TEST_F(BmpFiles, WritingAndReadingBackKeepsAnOddWidthPicture)
{
    SECDib image;
    Fill24(image, 7, 3, Tag);
    const std::vector<SECRgbQuad> before = Pixels(image);
    const QString path = Root() + u"/odd.bmp"_s;
    ASSERT_TRUE(image.WriteToPath(path));
    // Writing must leave the picture's pixels unchanged.
    EXPECT_EQ(Pixels(image), before);

    const QByteArray file = ReadFile(path);
    const int rowLength = 24; // 7 x 3 bytes padded to 24
    // 54 is the 14-byte file header plus the 40-byte info header; a 24-bit file has no colour
    // table, so its pixels start right there.
    ASSERT_EQ(file.size(), 54 + rowLength * 3);
    EXPECT_EQ(file.left(2), "BM");
    // The file size, 126, fits in one byte, so checking the low byte at offset 2 is enough.
    EXPECT_EQ(uint8_t(file[2]), uint8_t(54 + rowLength * 3));
    EXPECT_EQ(uint8_t(file[10]), 54);                // pixel offset
    // Offset 34 is 14 + 20, the image-size field, which is written as 0 for uncompressed data.
    EXPECT_EQ(file.mid(34, 4), QByteArray(4, '\0')); // biSizeImage 0

    SECDib back;
    ASSERT_TRUE(back.ReadFromPath(path));
    EXPECT_EQ(back.Width(), 7);
    EXPECT_EQ(Pixels(back), before);
}

TEST_F(BmpFiles, PalettePicturesAreWrittenWithTheirFullColourTable)
{
    SECDib image;
    ASSERT_TRUE(image.Create(3, 1, 4));
    const std::vector<SECRgbQuad> t = Table(16);
    ASSERT_TRUE(image.SetColorTable(t.data(), 16));
    image.SetPixel(0, 0, 15);
    image.SetPixel(2, 0, 7);
    const QString path = Root() + u"/four.bmp"_s;
    ASSERT_TRUE(image.WriteToPath(path));
    // 54 header bytes, 16 four-byte table entries, and one row of three 4-bit indices, 2 bytes
    // padded to 4: 122 bytes in all.
    EXPECT_EQ(ReadFile(path).size(), 54 + 16 * 4 + 4);
    SECDib back;
    ASSERT_TRUE(back.ReadFromPath(path));
    // Read back through SECDib rather than the holder, the picture keeps its 4-bit depth.
    EXPECT_EQ(back.BitsPerPixel(), 4);
    // Pixel 1 was never set and reads as index 0, t[0].
    EXPECT_EQ(Pixels(back), (std::vector<SECRgbQuad>{t[15], t[0], t[7]}));
}

TEST_F(BmpFiles, RealFilesLoadAsTheReferenceToolReadsThem)
{
    const char* files[] = {"bmp/shira_bird8.bmp", "bmp/vgl_6434_0018a.bmp", "bmp/vgl_6548_0026a.bmp"};
    for (const char* name : files) {
        const QString path = CopyTestData(u"testimages/"_s + QString::fromLatin1(name), Root());
        CImageHolder holder;
        ASSERT_TRUE(holder.Load(path)) << name;
        EXPECT_EQ(holder.Image()->BitsPerPixel(), 24);
        // Without the convert tool, only the load and the 24-bit depth are checked; with it, the
        // tool's PPM output on stdout supplies the expected size and pixels.
        if (!HaveTool(u"convert"_s)) {
            continue;
        }
        int width = 0;
        int height = 0;
        std::vector<SECRgbQuad> expected;
        ASSERT_TRUE(ParsePpm(RunTool(u"convert"_s, {path, u"ppm:-"_s}), width, height, expected)) << name;
        EXPECT_EQ(holder.Image()->Width(), width);
        EXPECT_EQ(holder.Image()->Height(), height);
        EXPECT_EQ(Pixels(*holder.Image()), expected) << name;
    }
}

} // namespace
