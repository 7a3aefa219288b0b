/*
 * Tests how CImageHolder loads BMP and JPEG pictures and then converts, transforms and draws them.
 * Each test builds its input in memory or under Root() with the fixtures. It then drives the
 * holder through one entry point: Load by path, LoadFromFile from an open device, or
 * FromDeviceBitmap from a QImage. Results are checked through Image(), GetSize and IsValid. Tag
 * colours let position and orientation be followed, since stored row 0 is the bottom row. The
 * palette tests set platform().m_depth before loading, because the holder converts for that screen
 * depth.
 */
#include <QBuffer>
#include <QImage>
#include <QPainter>

#include "app/screencolors.h"
#include "app/silentabandon.h"
#include "image/imageholder.h"
#include "image/secdib.h"
#include "imagefixtures.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture adding two BMP makers to AlbrevoTest, which supplies Root() and platform() for every
// test here.
class Holder : public AlbrevoTest {
protected:
    // A 3 x 2 24-bit picture in Tag colours, saved into memory through SECDib::WriteToFile, so a
    // test can write it under any name or hand it over as a device.
    QByteArray SmallBmp() const
    {
        SECDib image;
        Fill24(image, 3, 2, Tag);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.WriteToFile(buffer);
        return bytes;
    }
    // A 16-bit file: the depth that is always converted on load.
    QByteArray SixteenBitBmp() const
    {
        QByteArray pixels;
        // Each 16-bit value goes low byte first, so the two pixels fill four bytes, already a
        // whole 4-byte row, and need no padding.
        for (uint16_t value : {uint16_t(0x7C00), uint16_t(0x001F)}) {
            pixels.append(char(value & 0xFF));
            pixels.append(char(value >> 8));
        }
        return MakeBmp({.width = 2, .height = 1, .bits = 16, .pixels = pixels});
    }
};

// The ending is matched without regard to case: "bmp", "BMP" and "Dib" all read as BMP, and "JPG"
// reads as JPEG.
TEST_F(Holder, LoadChoosesTheFormatByTheLastThreeCharacters)
{
    const QByteArray bmp = SmallBmp();
    for (const QString& name : {u"a.bmp"_s, u"b.BMP"_s, u"c.Dib"_s}) {
        CImageHolder holder;
        EXPECT_TRUE(holder.Load(WriteFile(Root() + u'/' + name, bmp))) << name.toStdString();
        int width = 0;
        int height = 0;
        int bits = 0;
        ASSERT_TRUE(holder.GetSize(width, height, bits));
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        EXPECT_EQ(bits, 24);
    }
    const QByteArray jpeg = MakeJpeg({.width = 5, .height = 4, .pixel = [](int, int) {
                                          return std::array<uint8_t, 4>{1, 2, 3, 0};
                                      }});
    CImageHolder holder;
    EXPECT_TRUE(holder.Load(WriteFile(Root() + u"/photo.JPG"_s, jpeg)));

    // Other endings are no picture at all, not a failure to abandon the action for.
    for (const QString& name : {u"picture.png"_s, u"photo.jpeg"_s, u"x"_s}) {
        CImageHolder other;
        // A BMP is loaded first so the test shows that a refused name also drops the picture
        // already held.
        ASSERT_TRUE(other.Load(WriteFile(Root() + u"/a.bmp"_s, bmp)));
        // The bytes are a valid JPEG, so the refusal comes from the name alone; "photo.jpeg" ends
        // in "peg" and is refused too.
        EXPECT_NO_THROW(EXPECT_FALSE(other.Load(WriteFile(Root() + u'/' + name, jpeg))));
        EXPECT_FALSE(other.IsValid()) << name.toStdString();
        int width = 0;
        int height = 0;
        int bits = 0;
        EXPECT_FALSE(other.GetSize(width, height, bits));
    }
}

// Unlike an unknown ending, a missing file and a file that starts like a BMP but has no valid
// content both throw CSilentAbandon.
TEST_F(Holder, AFileThatCannotBeReadAbandonsTheAction)
{
    CImageHolder holder;
    EXPECT_THROW(holder.Load(Root() + u"/missing.bmp"_s), CSilentAbandon);
    EXPECT_THROW(holder.Load(WriteFile(Root() + u"/bad.bmp"_s, "BM not really")), CSilentAbandon);
    EXPECT_FALSE(holder.IsValid());
}

// The holder ignores the device's current position: the seek to 10 still leaves a full, correct
// picture.
TEST_F(Holder, DownloadedFilesAreTriedAsJpegThenBmpAndKeepThePictureOnFailure)
{
    CImageHolder holder;
    QByteArray bytes = SmallBmp();
    QBuffer bmp(&bytes);
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    bmp.seek(10); // wherever the download left it
    ASSERT_TRUE(holder.LoadFromFile(bmp));
    EXPECT_EQ(holder.Image()->ColorAt(2, 1), Tag(2, 1));

    // A failed LoadFromFile returns false but keeps the previous picture, unlike Load with an
    // unknown ending, which clears it.
    for (QByteArray junk : {QByteArray(), QByteArray("not a picture at all")}) {
        QBuffer file(&junk);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(holder.LoadFromFile(file));
        EXPECT_EQ(holder.Image()->ColorAt(2, 1), Tag(2, 1));
    }

    QByteArray jpeg = MakeJpeg({.width = 6, .height = 2, .pixel = [](int, int) {
                                    return std::array<uint8_t, 4>{0, 0, 0, 0};
                                }});
    QBuffer jpegFile(&jpeg);
    ASSERT_TRUE(jpegFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(holder.LoadFromFile(jpegFile));
    // A width of 6 shows that the JPEG replaced the 3-wide BMP.
    EXPECT_EQ(holder.Image()->Width(), 6);
}

// With an 8-bit screen depth, the 16-bit BMP is converted to 8 bits in the shared palette, so its
// table equals that palette entry for entry.
TEST_F(Holder, PaletteScreensGetConvertedPicturesInTheSharedPalette)
{
    // The colour-count check below compares with the palette's size, which means nothing if the
    // palette is empty.
    ASSERT_FALSE(GetSharedPalette().isEmpty());
    platform().m_depth = 8;
    CImageHolder holder;
    ASSERT_TRUE(holder.Load(WriteFile(Root() + u"/sixteen.bmp"_s, SixteenBitBmp())));
    const SECRaster* image = holder.Image();
    EXPECT_EQ(image->BitsPerPixel(), 8);
    EXPECT_EQ(image->ColorCount(), GetSharedPalette().size());
    EXPECT_EQ(image->Palette(), GetSharedPalette());
    // Pure red and blue are corners of the shared colour cube.
    EXPECT_EQ(image->ColorAt(0, 0), (SECRgbQuad{0, 0, 255, 0}));
    // SECRgbQuad is blue, green, red, reserved, so {255, 0, 0, 0} is pure blue.
    EXPECT_EQ(image->ColorAt(1, 0), (SECRgbQuad{255, 0, 0, 0}));

    // On a true-colour screen the same file becomes 24-bit.
    platform().m_depth = 24;
    // The same holder, reloading the same file after the depth change, gives 24 bits, so the depth
    // is consulted on each Load.
    ASSERT_TRUE(holder.Load(Root() + u"/sixteen.bmp"_s));
    EXPECT_EQ(holder.Image()->BitsPerPixel(), 24);
}

// Each pixel maps to its nearest palette entry: (250,10,10) goes to 1 (red), (10,10,240) to 2
// (blue), (20,20,20) to 0 (black) and (240,240,240) to 3 (white). An empty palette is refused.
TEST_F(Holder, PrepareForPaletteReducesAndMapsOntoThePalette)
{
    QImage bitmap(4, 1, QImage::Format_RGB32);
    bitmap.setPixel(0, 0, qRgb(250, 10, 10));
    bitmap.setPixel(1, 0, qRgb(10, 10, 240));
    bitmap.setPixel(2, 0, qRgb(20, 20, 20));
    bitmap.setPixel(3, 0, qRgb(240, 240, 240));
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    const QList<QRgb> palette = {qRgb(0, 0, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    ASSERT_TRUE(holder.PrepareForPalette(palette));
    const SECRaster* image = holder.Image();
    EXPECT_EQ(image->BitsPerPixel(), 8);
    EXPECT_EQ(image->Palette(), palette);
    EXPECT_EQ(image->Row(0)[0], 1);
    EXPECT_EQ(image->Row(0)[1], 2);
    EXPECT_EQ(image->Row(0)[2], 0);
    EXPECT_EQ(image->Row(0)[3], 3);
    EXPECT_FALSE(holder.PrepareForPalette({}));
}

// ExpandTo24 fails with no picture and succeeds again on one already at 24 bits.
TEST_F(Holder, ExpandTo24LooksIndexesUpInTheColourTable)
{
    QImage bitmap(3, 1, QImage::Format_Indexed8);
    bitmap.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    bitmap.setPixel(0, 0, 1);
    bitmap.setPixel(1, 0, 0);
    bitmap.setPixel(2, 0, 1);
    CImageHolder holder;
    EXPECT_FALSE(holder.ExpandTo24());
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    // The two-entry table comes in as a full 256-entry table.
    EXPECT_EQ(holder.Image()->ColorCount(), 256);
    ASSERT_TRUE(holder.ExpandTo24());
    EXPECT_EQ(holder.Image()->BitsPerPixel(), 24);
    // Index 1 becomes qRgb(4,5,6), stored blue first as {6,5,4,0}.
    EXPECT_EQ(Pixels(*holder.Image()), (std::vector<SECRgbQuad>{{6, 5, 4, 0}, {3, 2, 1, 0}, {6, 5, 4, 0}}));
    EXPECT_TRUE(holder.ExpandTo24());
}

// CopyFrom fails from an empty holder. The copy is independent: flipping the original both ways
// moves Tag(2,1) to (0,0), while the copy still has Tag(0,0) there.
TEST_F(Holder, CopyFlipAndCropWorkOnTheHeldPicture)
{
    CImageHolder holder;
    CImageHolder copy;
    EXPECT_FALSE(copy.CopyFrom(holder));
    ASSERT_TRUE(holder.Load(WriteFile(Root() + u"/a.bmp"_s, SmallBmp())));
    ASSERT_TRUE(copy.CopyFrom(holder));
    ASSERT_TRUE(holder.Flip(true, true));
    EXPECT_EQ(holder.Image()->ColorAt(0, 0), Tag(2, 1));
    EXPECT_EQ(copy.Image()->ColorAt(0, 0), Tag(0, 0));

    // An 8-bit picture is cropped in full colour; right and bottom are exclusive.
    QImage bitmap(8, 4, QImage::Format_Indexed8);
    // Crop(4, 1, 8, 3) keeps columns 4..7 and rows 1..2, giving 8 - 4 = 4 by 3 - 1 = 2, and the
    // colour qRgb(9,8,7) comes back as {7,8,9,0}.
    bitmap.setColorTable({qRgb(9, 8, 7)});
    bitmap.fill(0);
    CImageHolder palette;
    ASSERT_TRUE(palette.FromDeviceBitmap(bitmap));
    ASSERT_TRUE(palette.Crop(4, 1, 8, 3));
    EXPECT_EQ(palette.Image()->BitsPerPixel(), 24);
    EXPECT_EQ(palette.Image()->Width(), 4);
    EXPECT_EQ(palette.Image()->Height(), 2);
    EXPECT_EQ(palette.Image()->ColorAt(0, 0), (SECRgbQuad{7, 8, 9, 0}));
}

// Only 8-bit indexed and 32-bit QImage formats are taken. Mono, RGB16 and a null image are refused
// and leave the holder empty, and an ARGB32 colour round-trips through ToDeviceBitmap.
TEST_F(Holder, DeviceBitmapsOfOtherDepthsAreRefused)
{
    CImageHolder holder;
    EXPECT_FALSE(holder.FromDeviceBitmap(QImage(4, 4, QImage::Format_Mono)));
    EXPECT_FALSE(holder.FromDeviceBitmap(QImage(4, 4, QImage::Format_RGB16)));
    EXPECT_FALSE(holder.FromDeviceBitmap(QImage()));
    EXPECT_FALSE(holder.IsValid());
    QImage argb(2, 2, QImage::Format_ARGB32);
    argb.fill(qRgb(10, 20, 30));
    ASSERT_TRUE(holder.FromDeviceBitmap(argb));
    EXPECT_EQ(holder.Image()->ColorAt(1, 1), (SECRgbQuad{30, 20, 10, 0}));
    EXPECT_EQ(holder.ToDeviceBitmap().pixel(1, 1), qRgb(10, 20, 30));
}

// DrawAt(painter, 1, 2) puts the picture's top-left at canvas (1, 2), so the 3 x 2 picture covers
// x 1..3 and y 2..3. (0,0) and (4,3), just outside it, keep the fill colour.
TEST_F(Holder, DrawingPutsTheTopRowAtTheTop)
{
    CImageHolder holder;
    ASSERT_TRUE(holder.Load(WriteFile(Root() + u"/a.bmp"_s, SmallBmp())));
    QImage canvas(6, 6, QImage::Format_RGB32);
    canvas.fill(qRgb(1, 1, 1));
    {
        QPainter painter(&canvas);
        holder.DrawAt(painter, 1, 2);
    }
    // Display row 0 is stored row 1.
    const SECRgbQuad topLeft = Tag(0, 1);
    // Canvas row 2 is display row 0, which is stored row 1. Canvas row 3 is stored row 0.
    EXPECT_EQ(canvas.pixel(1, 2), qRgb(topLeft.red, topLeft.green, topLeft.blue));
    const SECRgbQuad bottomRight = Tag(2, 0);
    EXPECT_EQ(canvas.pixel(3, 3), qRgb(bottomRight.red, bottomRight.green, bottomRight.blue));
    EXPECT_EQ(canvas.pixel(0, 0), qRgb(1, 1, 1));
    EXPECT_EQ(canvas.pixel(4, 3), qRgb(1, 1, 1));
}

// Nearest-neighbour stretching: each of the two source pixels covers four whole destination
// columns, with no blended column between red and blue.
TEST_F(Holder, PalettePicturesAreStretchedWithoutBlending)
{
    QImage bitmap(2, 1, QImage::Format_Indexed8);
    bitmap.setColorTable({qRgb(255, 0, 0), qRgb(0, 0, 255)});
    bitmap.setPixel(0, 0, 0);
    bitmap.setPixel(1, 0, 1);
    CImageHolder holder;
    ASSERT_TRUE(holder.FromDeviceBitmap(bitmap));
    QImage canvas(8, 2, QImage::Format_RGB32);
    canvas.fill(0);
    {
        // Draw(painter, 0, 0, 5, 9, 0, 0, 8, 2) asks for a 5 x 9 source, which is cut to the 2 x 1
        // picture before it is stretched over 8 x 2.
        QPainter painter(&canvas);
        // The source rectangle reaches past the picture and is cut to it.
        holder.Draw(painter, 0, 0, 5, 9, 0, 0, 8, 2);
    }
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(canvas.pixel(x, 1), x < 4 ? qRgb(255, 0, 0) : qRgb(0, 0, 255)) << x;
    }
}

} // namespace
