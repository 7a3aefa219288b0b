/*
 * Tests JPEG reading and writing through SECJpeg directly and through CImageHolder. Decoded
 * pictures are compared pixel for pixel with djpeg's PPM output, and a written file byte for byte
 * with cjpeg's. Without djpeg only the depth is checked, and without cjpeg that test is skipped.
 * Inputs come from copied test data and from MakeJpeg, including cut, repeated-scan and
 * mislabelled variants. Progress is set through SetProgress or SECProgress. A negative return from
 * the callback throws CSilentAbandon and leaves the picture empty.
 */
#include <QBuffer>
#include <QFile>
#include <QImage>

#include "app/silentabandon.h"
#include "image/imageholder.h"
#include "image/secjpeg.h"
#include "imagefixtures.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

// A smooth pattern, distinct by position. The uint8_t casts wrap, so x * 9 at x = 63 gives 567 -
// 512 = 55.
std::array<uint8_t, 4> Gradient(int x, int y)
{
    return {uint8_t(x * 9), uint8_t(y * 13), uint8_t((x + y) * 5), 0};
}

class JpegFiles : public AlbrevoTest {
protected:
    // The picture the reference decoder makes of a file, in storage order.
    std::vector<SECRgbQuad> Reference(const QString& path, int& width, int& height)
    {
        std::vector<SECRgbQuad> pixels;
        // ParsePpm returns storage order, which compares directly with Pixels.
        EXPECT_TRUE(ParsePpm(RunTool(u"djpeg"_s, {u"-ppm"_s, path}), width, height, pixels))
            << path.toStdString();
        return pixels;
    }
    // The holder must load the file at 24 bits; when djpeg is present, size and every pixel must
    // match exactly, so even a one-level difference fails.
    void ExpectSameAsReference(const QString& path)
    {
        CImageHolder holder;
        ASSERT_TRUE(holder.Load(path)) << path.toStdString();
        EXPECT_EQ(holder.Image()->BitsPerPixel(), 24);
        if (!HaveTool(u"djpeg"_s)) {
            return;
        }
        int width = 0;
        int height = 0;
        const std::vector<SECRgbQuad> expected = Reference(path, width, height);
        EXPECT_EQ(holder.Image()->Width(), width);
        EXPECT_EQ(holder.Image()->Height(), height);
        EXPECT_EQ(Pixels(*holder.Image()), expected) << path.toStdString();
    }
    QString Fixture(const QString& name, const QByteArray& bytes)
    {
        return WriteFile(Root() + u'/' + name, bytes);
    }
};

TEST_F(JpegFiles, RealBaselineAndArithmeticFilesDecodeLikeTheReferenceDecoder)
{
    for (const char* name : {"testorig.jpg", "testimgint.jpg", "testimgari.jpg"}) {
        const QString path = CopyTestData(u"testimages/jpeg/"_s + QString::fromLatin1(name), Root());
        ExpectSameAsReference(path);
    }
}

// SECJpeg returns false and stays empty. Through the holder, Load throws CSilentAbandon, while
// LoadFromFile only returns false.
TEST_F(JpegFiles, TwelveBitFilesFailCleanly)
{
    const QString path = CopyTestData(u"testimages/jpeg/monkey12.jpg"_s, Root());
    SECJpeg image;
    EXPECT_FALSE(image.ReadFromPath(path));
    EXPECT_TRUE(image.IsEmpty());
    CImageHolder holder;
    EXPECT_THROW(holder.Load(path), CSilentAbandon);
    EXPECT_FALSE(holder.IsValid());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(holder.LoadFromFile(file));
}

// Sizes of 19 x 11 and 33 x 17 leave partial 8 x 8 blocks at the edges, and 1 x 1 is a single
// partial block.
TEST_F(JpegFiles, GeneratedVariantsDecodeLikeTheReferenceDecoder)
{
    ExpectSameAsReference(
        Fixture(u"grey.jpg"_s, MakeJpeg({.width = 19, .height = 11, .components = 1, .pixel = Gradient})));
    ExpectSameAsReference(Fixture(
        u"progressive.jpg"_s, MakeJpeg({.width = 33, .height = 17, .progressive = true, .pixel = Gradient})));
    ExpectSameAsReference(Fixture(u"dot.jpg"_s, MakeJpeg({.width = 1, .height = 1, .pixel = Gradient})));
}

TEST_F(JpegFiles, TheDecoderCanBeAskedForAPalettePicture)
{
    // Not used by the program, but the reader offers it: 256 colours chosen by the decoder.
    platform().m_depth = 8;
    // The colour count is set before quantising is switched on, and with 256 colours the read
    // gives an 8-bit picture with a full table.
    SECJpeg image;
    image.SetQuantizeOnReadColors(256);
    image.SetQuantizeOnRead(true);
    ASSERT_TRUE(image.ReadFromPath(CopyTestData(u"testimages/jpeg/testorig.jpg"_s, Root())));
    EXPECT_EQ(image.BitsPerPixel(), 8);
    EXPECT_EQ(image.ColorCount(), 256);
    EXPECT_EQ(image.Palette().size(), 256);
    EXPECT_FALSE(image.DiffersFromDisplay());
    // A true-colour read on the same screen is marked as differing from it.
    SECJpeg colour;
    // Reuses the file copied above, by its path under Root().
    ASSERT_TRUE(colour.ReadFromPath(Root() + u"/testorig.jpg"_s));
    EXPECT_TRUE(colour.DiffersFromDisplay());
}

// Each loaded pixel of a grey file must have equal blue, green and red.
TEST_F(JpegFiles, GreyFilesLoadAsEqualBlueGreenAndRed)
{
    CImageHolder holder;
    ASSERT_TRUE(holder.Load(
        Fixture(u"grey.jpg"_s, MakeJpeg({.width = 9, .height = 5, .components = 1, .pixel = Gradient}))));
    for (const SECRgbQuad& pixel : Pixels(*holder.Image())) {
        EXPECT_EQ(pixel.blue, pixel.green);
        EXPECT_EQ(pixel.green, pixel.red);
    }
}

TEST_F(JpegFiles, CmykFilesAreConvertedToColour)
{
    // Four flat patches of 8 x 8 (one block each, so that they come back exactly): cyan, magenta,
    // yellow and half key, as inks.
    auto inks = [](int x, int y) -> std::array<uint8_t, 4> {
        // The patch index is (y / 8) * 2 + x / 8 in display rows: 0 cyan top-left, 1 magenta
        // top-right, 2 yellow bottom-left, 3 half key bottom-right. For example, (12, 3) gives 0 *
        // 2 + 1 = 1.
        const int patch = (y / 8) * 2 + x / 8;
        switch (patch) {
        case 0:
            return {255, 0, 0, 0};
        case 1:
            return {0, 255, 0, 0};
        case 2:
            return {0, 0, 255, 0};
        default:
            return {0, 0, 0, 128};
        }
    };
    CImageHolder holder;
    ASSERT_TRUE(holder.Load(
        Fixture(u"cmyk.jpg"_s,
                MakeJpeg({.width = 16, .height = 16, .components = 4, .quality = 100, .pixel = inks}))));
    const SECRaster* image = holder.Image();
    ASSERT_EQ(image->BitsPerPixel(), 24);
    // Allows 2 levels per channel of error; quality 100 and one flat block per patch keep the
    // colours that close.
    auto near = [](SECRgbQuad got, int red, int green, int blue) {
        return std::abs(got.red - red) <= 2 && std::abs(got.green - green) <= 2 &&
               std::abs(got.blue - blue) <= 2;
    };
    // Display row 0 is stored row 15.
    EXPECT_TRUE(near(image->ColorAt(3, 12), 0, 255, 255));   // cyan
    // ColorAt(3, 3) is stored row 3, display row 12, which is patch 2. ColorAt(12, 3) is patch 3,
    // where a key of 128 leaves 255 - 128 = 127 in each channel.
    EXPECT_TRUE(near(image->ColorAt(12, 12), 255, 0, 255));  // magenta
    EXPECT_TRUE(near(image->ColorAt(3, 3), 255, 255, 0));    // yellow
    EXPECT_TRUE(near(image->ColorAt(12, 3), 127, 127, 127)); // half key
}

// Cut at half, at 700 bytes, and just before the final 2-byte end marker, the file must still load
// at its full 64 x 64.
TEST_F(JpegFiles, TruncatedFilesStillLoad)
{
    const QByteArray whole = MakeJpeg({.width = 64, .height = 64, .pixel = Gradient});
    for (const qsizetype length : {whole.size() / 2, qsizetype(700), whole.size() - 2}) {
        CImageHolder holder;
        ASSERT_TRUE(holder.Load(Fixture(u"cut.jpg"_s, whole.left(length)))) << length;
        EXPECT_EQ(holder.Image()->Width(), 64);
        EXPECT_EQ(holder.Image()->Height(), 64);
    }
    // The part that is there decodes as in the whole file: the top-left block.
    CImageHolder cut;
    ASSERT_TRUE(cut.Load(Fixture(u"half.jpg"_s, whole.left(whole.size() / 2))));
    CImageHolder full;
    ASSERT_TRUE(full.Load(Fixture(u"whole.jpg"_s, whole)));
    // Stored row 60 is display row 3, in the first row of blocks, which lies within the first half
    // of the file.
    EXPECT_EQ(cut.Image()->ColorAt(3, 60), full.Image()->ColorAt(3, 60));
}

TEST_F(JpegFiles, FilesWithEndlessScansAreRefused)
{
    // The last scan of a progressive file, repeated: every repeat is another pass over the picture.
    const QByteArray progressive =
        MakeJpeg({.width = 64, .height = 64, .progressive = true, .pixel = Gradient});
    // The last "\xFF\xDA" marks the start of the final scan, which runs up to the 2-byte end
    // marker.
    const qsizetype lastScan = progressive.lastIndexOf("\xFF\xDA");
    ASSERT_GT(lastScan, 0);
    const QByteArray scan = progressive.mid(lastScan, progressive.size() - 2 - lastScan);
    auto repeated = [&](int times) {
        // Rebuilds the file with the final scan repeated `times` times before one end marker. 20
        // copies load and 2000 are refused.
        return progressive.left(lastScan) + scan.repeated(times) + QByteArray("\xFF\xD9");
    };
    CImageHolder holder;
    EXPECT_TRUE(holder.Load(Fixture(u"some.jpg"_s, repeated(20))));
    EXPECT_THROW(holder.Load(Fixture(u"endless.jpg"_s, repeated(2000))), CSilentAbandon);
}

TEST_F(JpegFiles, EmptyAndForeignFilesFailAsJpeg)
{
    // A read from an empty device fails without throwing.
    SECJpeg image;
    QByteArray empty;
    QBuffer emptyFile(&empty);
    ASSERT_TRUE(emptyFile.open(QIODevice::ReadOnly));
    EXPECT_FALSE(image.ReadFromFile(emptyFile));

    // A BMP with the "jpg" ending is read as a JPEG only, and so fails, which abandons the action;
    // handed over as a downloaded file it is found to be a BMP.
    SECDib bmp;
    // A 3 x 2 Tag picture, saved as a BMP and then written under a ".jpg" name.
    Fill24(bmp, 3, 2, Tag);
    QByteArray bmpBytes;
    QBuffer bmpFile(&bmpBytes);
    ASSERT_TRUE(bmpFile.open(QIODevice::WriteOnly));
    ASSERT_TRUE(bmp.WriteToFile(bmpFile));
    bmpFile.close();
    CImageHolder holder;
    EXPECT_THROW(holder.Load(Fixture(u"disguised.jpg"_s, bmpBytes)), CSilentAbandon);
    EXPECT_FALSE(holder.IsValid());
    // Reopening the buffer read-only starts at its first byte, so LoadFromFile sees the whole BMP.
    ASSERT_TRUE(bmpFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(holder.LoadFromFile(bmpFile));
    EXPECT_EQ(Pixels(*holder.Image()), Pixels(bmp));
}

TEST_F(JpegFiles, WritingAndReadingBackKeepsSizeOrientationAndSource)
{
    // Left half dark, top rows bright red: both survive compression clearly.
    SECDib image;
    // Stored rows 6..8 are the display's top three rows, in red, since the quad is blue first.
    // Below them, x < 8 is dark and the rest is light.
    Fill24(image, 17, 9, [](int x, int row) {
        if (row >= 6) {
            return SECRgbQuad{0, 0, 255, 0};
        }
        return x < 8 ? SECRgbQuad{10, 10, 10, 0} : SECRgbQuad{240, 240, 240, 0};
    });
    const std::vector<SECRgbQuad> before = Pixels(image);
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(image.ToDeviceBitmap()));
    const QString path = Root() + u"/odd.jpg"_s;
    ASSERT_TRUE(holder.SaveJpeg(path, 75));
    // Saving leaves the held picture exactly as it was.
    EXPECT_EQ(Pixels(*holder.Image()), before);

    CImageHolder back;
    ASSERT_TRUE(back.Load(path));
    ASSERT_EQ(back.Image()->Width(), 17);
    ASSERT_EQ(back.Image()->Height(), 9);
    // Stored row 8 is the display's top row, so it must come back red.
    const SECRgbQuad top = back.Image()->ColorAt(3, 8);
    const SECRgbQuad dark = back.Image()->ColorAt(2, 1);
    const SECRgbQuad light = back.Image()->ColorAt(14, 1);
    EXPECT_GT(top.red, 200);
    EXPECT_LT(top.blue, 60);
    EXPECT_LT(dark.green, 40);
    EXPECT_GT(light.green, 210);
}

// The output must equal cjpeg's byte for byte, for the same picture at quality 75 with the integer
// DCT.
TEST_F(JpegFiles, TheWriterMakesTheSameFileAsTheReferenceEncoderAtQuality75)
{
    if (!HaveTool(u"cjpeg"_s)) {
        GTEST_SKIP() << "cjpeg is not installed";
    }
    SECDib image;
    Fill24(image, 37, 23, [](int x, int row) {
        return SECRgbQuad{uint8_t(x * 7), uint8_t(row * 11), uint8_t(x * row), 0};
    });
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(image.ToDeviceBitmap()));
    const QString path = Root() + u"/ours.jpg"_s;
    ASSERT_TRUE(holder.SaveJpeg(path, 75));
    const QByteArray reference =
        RunTool(u"cjpeg"_s, {u"-quality"_s, u"75"_s, u"-dct"_s, u"int"_s}, ToPpm(image));
    ASSERT_FALSE(reference.isEmpty());
    EXPECT_EQ(ReadFile(path), reference);
}

// Every pixel is index 1, blue, so a read back that is blue shows the table was used rather than
// the raw index.
TEST_F(JpegFiles, PalettePicturesAreWrittenThroughTheirColourTable)
{
    QImage bitmap(16, 16, QImage::Format_Indexed8);
    bitmap.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    bitmap.fill(1);
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    const QString path = Root() + u"/palette.jpg"_s;
    ASSERT_TRUE(holder.SaveJpeg(path, 75));
    CImageHolder back;
    ASSERT_TRUE(back.Load(path));
    const SECRgbQuad pixel = back.Image()->ColorAt(8, 8);
    EXPECT_GT(pixel.blue, 240);
    EXPECT_LT(pixel.red, 15);
}

// Saving fails with no picture held and with a folder that does not exist.
TEST_F(JpegFiles, WritesThatCannotHappenReportFailure)
{
    CImageHolder holder;
    EXPECT_FALSE(holder.SaveJpeg(Root() + u"/nothing.jpg"_s, 75));
    QImage bitmap(4, 4, QImage::Format_RGB32);
    bitmap.fill(0);
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    EXPECT_FALSE(holder.SaveJpeg(Root() + u"/missing/folder/x.jpg"_s, 75));

    // A device that stops taking bytes part way.
    SECJpeg image;
    // The buffer is open for reading only, so the write must report failure.
    ASSERT_TRUE(image.Create(64, 64, 24));
    QByteArray small;
    QBuffer full(&small);
    ASSERT_TRUE(full.open(QIODevice::ReadOnly)); // not writable
    EXPECT_FALSE(image.WriteToFile(full));

    // An existing file is only replaced by a complete one: the encoder refuses this width.
    const QString path = WriteFile(Root() + u"/kept.jpg"_s, "precious");
    // A picture 65535 wide makes the save fail, and the existing file must still hold its old
    // bytes.
    QImage tooWide(65535, 1, QImage::Format_RGB32);
    tooWide.fill(0);
    ASSERT_TRUE(holder.FromDeviceBitmap(tooWide));
    EXPECT_FALSE(holder.SaveJpeg(path, 75));
    EXPECT_EQ(ReadFile(path), "precious");
}

// One report every second decoded row: percent = row * 100 / 40, giving 0, 5, ..., 95, which is 20
// reports.
TEST_F(JpegFiles, ProgressCountsDecodedRowsAndCanAbandon)
{
    const QString path = Fixture(u"tall.jpg"_s, MakeJpeg({.width = 8, .height = 40, .pixel = Gradient}));
    std::vector<int> seen;
    CImageHolder holder;
    holder.SetProgress(
        [](void* user, int percent) {
            static_cast<std::vector<int>*>(user)->push_back(percent);
            return 0;
        },
        &seen);
    ASSERT_TRUE(holder.Load(path));
    std::vector<int> expected;
    for (int row = 0; row < 40; row += 2) {
        expected.push_back(row * 100 / 40);
    }
    EXPECT_EQ(seen, expected);

    // A 1 x 1 picture still reports its one row.
    seen.clear();
    // A 1 x 1 picture reports 0 once.
    ASSERT_TRUE(holder.Load(Fixture(u"dot.jpg"_s, MakeJpeg({.width = 1, .height = 1, .pixel = Gradient}))));
    EXPECT_EQ(seen, std::vector<int>{0});

    // Returning -1 once 50 is reached throws CSilentAbandon part way and leaves the holder empty.
    holder.SetProgress([](void*, int percent) { return percent >= 50 ? -1 : 0; }, nullptr);
    EXPECT_THROW(holder.Load(path), CSilentAbandon);
    EXPECT_FALSE(holder.IsValid());
}

TEST_F(JpegFiles, GreyFilesWidenedTo24BitsReportNoProgress)
{
    // The progress callback abandons on its first report, so a silent path is one that loads.
    struct Case {
        // Each case sets the component count, whether the read is quantised into a palette, and
        // whether it should report progress at all.
        const char* name;
        int components;
        bool palette;
        bool reports;
    };
    const Case cases[] = {
        {"colour into 24 bits", 3, false, true},
        {"grey into 24 bits", 1, false, false},
        {"grey into a palette", 1, true, true},
        {"colour into a palette", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path =
            Fixture(u"case.jpg"_s,
                    MakeJpeg({.width = 8, .height = 40, .components = c.components, .pixel = Gradient}));
        SECJpeg image;
        image.SetQuantizeOnReadColors(c.palette ? 256 : 0);
        image.SetQuantizeOnRead(c.palette);
        int reports = 0;
        // The callback counts, then abandons, so a reporting case stops at exactly one report and
        // a silent case loads fully.
        const SECProgress progress{[](void* user, int) {
                                       ++*static_cast<int*>(user);
                                       return -1;
                                   },
                                   &reports};
        if (c.reports) {
            EXPECT_THROW(image.ReadFromPath(path, progress), CSilentAbandon);
            EXPECT_EQ(reports, 1);
            EXPECT_TRUE(image.IsEmpty());
        } else {
            ASSERT_TRUE(image.ReadFromPath(path, progress));
            EXPECT_EQ(reports, 0);
            EXPECT_EQ(image.BitsPerPixel(), 24);
            EXPECT_EQ(image.Height(), 40);
        }
    }
}

} // namespace
