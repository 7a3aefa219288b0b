/*
 * Keeps the program's one picture in a single owned SECRaster and carries out every load, save and
 * edit on it. Steps that produce a new picture (resampling, colour reduction, palette mapping,
 * copying) build it in a fresh SECDib and move it into m_image only when that step succeeds.
 * Conversions such as ConvertTo24 and the flips change the held object in place. Every load ends
 * in Normalise, which leaves an uncompressed 8- or 24-bit picture, and many edits first bring the
 * picture to 24 bits. The callback stored by SetProgress is passed to each read, resample and
 * colour reduction.
 */
#include "imageholder.h"

#include <utility>
#include <vector>

#include <QIODevice>
#include <QImage>

#include "app/screencolors.h"
#include "app/silentabandon.h"
#include "image/exiforientation.h"
#include "image/octreequantizer.h"
#include "image/resampler.h"
#include "image/secdib.h"
#include "image/secjpeg.h"

CImageHolder::CImageHolder() = default;

CImageHolder::~CImageHolder() = default;

// The stored pair goes unchanged to each later read, resample and quantization, so it must be set
// before the operation whose progress it should see.
void CImageHolder::SetProgress(ImageProgressFunction callback, void* user)
{
    m_progress = {std::move(callback), user};
}

void CImageHolder::Release()
{
    m_image.reset();
}

bool CImageHolder::GetSize(int& width, int& height, int& bits) const
{
    if (!m_image) {
        return false;
    }
    width = m_image->Width();
    height = m_image->Height();
    bits = m_image->BitsPerPixel();
    return true;
}

bool CImageHolder::Load(const QString& path)
{
    // Releasing first means an unknown ending, or a read that abandons, leaves the holder empty
    // instead of holding the previous picture.
    Release();
    // Only the last three characters count, lowered: "Photo.JPG" gives "jpg", while "photo.jpeg"
    // gives "peg" and is refused.
    const QString ending = path.right(3).toLower();
    std::unique_ptr<SECRaster> image;
    if (ending == u"bmp" || ending == u"dib") {
        image = std::make_unique<SECDib>();
    } else if (ending == u"jpg") {
        image = std::make_unique<SECJpeg>();
    } else {
        return false;
    }
    // The holder is already empty here, so abandoning the action leaves no stale picture behind.
    if (!image->ReadFromPath(path, m_progress)) {
        ThrowSilentAbandon();
    }
    // A photo from a camera or phone stands upright before anybody sees or edits it.
    if (ending == u"jpg" && !ApplyExifOrientation(*image, ReadExifOrientationFromPath(path))) {
        return false;
    }
    m_image = std::move(image);
    return Normalise();
}

bool CImageHolder::LoadFromFile(QIODevice& file)
{
    // Unlike Load, nothing is released first: the old picture is replaced only once one of the two
    // readers succeeds.
    if (!file.isReadable() || file.size() <= 0 || !file.seek(0)) {
        return false;
    }
    std::unique_ptr<SECRaster> image;
    auto jpeg = std::make_unique<SECJpeg>();
    jpeg->SetQuantizeOnRead(false);
    if (jpeg->ReadFromFile(file, m_progress)) {
        image = std::move(jpeg);
    } else if (file.seek(0)) {
        auto dib = std::make_unique<SECDib>();
        if (dib->ReadFromFile(file, m_progress)) {
            image = std::move(dib);
        }
    }
    if (!image) {
        return false;
    }
    m_image = std::move(image);
    return Normalise();
}

bool CImageHolder::CopyFrom(const CImageHolder& other)
{
    // A self-copy or an empty source leaves this holder untouched and only reports whether the
    // source has a picture.
    if (!other.m_image || this == &other) {
        return other.m_image != nullptr;
    }
    // Whatever the source's type, the copy is always held as an SECDib.
    auto copy = std::make_unique<SECDib>();
    if (!copy->CopyFrom(*other.m_image)) {
        return false;
    }
    m_image = std::move(copy);
    return true;
}

bool CImageHolder::SaveJpeg(const QString& path, int quality)
{
    if (!m_image) {
        return false;
    }
    // The writer borrows the picture itself instead of a copy of it, and always gives it back.
    SECJpeg jpeg;
    jpeg.SetQuality(quality);
    jpeg.TakeFrom(*m_image);
    bool ok = false;
    try {
        ok = jpeg.WriteToPath(path);
    } catch (...) {
        m_image->TakeFrom(jpeg);
        throw;
    }
    // The picture is given back before the write's result is returned, so a failed write still
    // leaves the holder whole.
    m_image->TakeFrom(jpeg);
    return ok;
}

bool CImageHolder::Rotate(bool clockwise)
{
    // Short-circuit order: padding runs only when there is a picture, and the turn only when
    // padding succeeded.
    return m_image && PadToMultipleOf4() && m_image->Rotate(clockwise);
}

bool CImageHolder::PadToMultipleOf4()
{
    if (!m_image) {
        return false;
    }
    // Rounds each side up to a multiple of 4, e.g. 101 x 64 becomes 104 x 64, while 100 x 64 is
    // left as it is.
    const int width = (m_image->Width() + 3) / 4 * 4;
    const int height = (m_image->Height() + 3) / 4 * 4;
    if (width == m_image->Width() && height == m_image->Height()) {
        return true;
    }
    // The picture is stretched by resampling to the new size, not bordered with extra pixels.
    return Resample(width, height);
}

bool CImageHolder::Flip(bool horizontal, bool vertical)
{
    if (!m_image) {
        return false;
    }
    bool ok = true;
    if (horizontal) {
        // The flip is evaluated before `ok`, so the vertical flip still runs after a failed
        // horizontal one, and any failure makes the result false.
        ok = m_image->FlipHorizontal() && ok;
    }
    if (vertical) {
        ok = m_image->FlipVertical() && ok;
    }
    return ok;
}

bool CImageHolder::Crop(int left, int top, int right, int bottom)
{
    if (!m_image) {
        return false;
    }
    if (m_image->BitsPerPixel() != 24 || m_image->NeedsConversion()) {
        if (!m_image->ConvertTo24()) {
            return false;
        }
    }
    // Right and bottom are exclusive: left 10 and right 30 give a width of 20.
    return m_image->Crop(left, top, right - left, bottom - top);
}

bool CImageHolder::Resample(int width, int height)
{
    if (!m_image || !SECRaster::IsAcceptableSize(width, height)) {
        return false;
    }
    const int bits = m_image->BitsPerPixel();
    // Uncompressed 1- and 4-bit pictures are scaled by nearest neighbour straight into a new
    // SECDib, with no conversion to 24 bits.
    if (!m_image->IsCompressed() && (bits == 1 || bits == 4)) {
        auto target = std::make_unique<SECDib>();
        if (!ResampleNearest(*m_image, *target, width, height, m_progress)) {
            return false;
        }
        m_image = std::move(target);
        return true;
    }
    // Palette pictures are resampled in full colour and reduced again afterwards.
    const bool reduceAfterwards = bits == 8 && !m_image->NeedsConversion();
    if (m_image->BitsPerPixel() != 24 || m_image->NeedsConversion()) {
        if (!m_image->ConvertTo24()) {
            return false;
        }
    }
    auto target = std::make_unique<SECDib>();
    if (!ResampleTrueColor(*m_image, *target, width, height, m_progress)) {
        return false;
    }
    m_image = std::move(target);
    // The resampled picture is already held, so a failed reduction leaves it in 24 bits.
    return !reduceAfterwards || ReduceColors(236);
}

bool CImageHolder::ReduceColors(int n)
{
    // AlignRows must succeed because the quantizer walks every row from Row(0), one aligned row
    // length apart.
    if (!m_image || m_image->BitsPerPixel() != 24 || m_image->IsCompressed() || n < 1 || n > 256 ||
        !m_image->AlignRows()) {
        return false;
    }
    const int width = m_image->Width();
    const int height = m_image->Height();
    auto target = std::make_unique<SECDib>();
    if (!target->Create(width, height, 8)) {
        return false;
    }
    COctreeQuantizer quantizer;
    std::vector<SECRgbQuad> palette;
    if (!quantizer.Quantize(m_image->Row(0), width, height, size_t(SECRaster::AlignedRowLength(24, width)), n,
                            target->Row(0), size_t(SECRaster::AlignedRowLength(8, width)), palette,
                            m_progress)) {
        // n has already been checked to lie from 1 to 256, so failure here comes from the
        // quantizer's other checks or its allocation.
        ThrowSilentAbandon();
    }
    // The palette has n entries; those the picture did not need stay black.
    palette.resize(size_t(n));
    target->SetColorTable(palette.data(), n);
    m_image = std::move(target);
    return true;
}

bool CImageHolder::ExpandTo24()
{
    if (!m_image) {
        return false;
    }
    const int bits = m_image->BitsPerPixel();
    if (m_image->IsCompressed() || (bits != 8 && bits != 24)) {
        return false;
    }
    // A 24-bit picture also goes through ConvertTo24 and is accepted when that call succeeds.
    return m_image->ConvertTo24();
}

bool CImageHolder::PrepareForPalette(const QList<QRgb>& palette)
{
    if (!m_image || palette.isEmpty()) {
        return false;
    }
    if (m_image->BitsPerPixel() != 24 || m_image->NeedsConversion()) {
        if (!m_image->ConvertTo24()) {
            return false;
        }
    }
    // Reducing first caps the picture at as many colours as the palette has (at most 256), e.g. 16
    // for a 16-entry palette, before each of them is matched to its nearest palette entry.
    if (!ReduceColors(int(std::min<qsizetype>(palette.size(), 256)))) {
        return false;
    }
    auto target = std::make_unique<SECDib>();
    if (!MapToPalette(*m_image, palette, *target)) {
        return false;
    }
    m_image = std::move(target);
    return true;
}

bool CImageHolder::Normalise()
{
    if (!m_image) {
        return false;
    }
    // Pictures that need no conversion skip the mapping as well, so only converted pictures are
    // put into the shared palette.
    if (m_image->NeedsConversion()) {
        bool ok = m_image->ConvertTo24();
        // A palette screen gets the picture in the shared drawing palette, as drawing it there would.
        const QList<quint32>& shared = GetSharedPalette();
        if (ok && m_image->DisplayBitsPerPixel() > 0 && m_image->DisplayBitsPerPixel() <= 8 &&
            !shared.isEmpty()) {
            auto target = std::make_unique<SECDib>();
            ok = MapToPalette(*m_image, shared, *target);
            if (ok) {
                m_image = std::move(target);
            }
        }
        // A failed conversion or mapping empties the holder, so a picture in a half-converted
        // state is never kept.
        if (!ok) {
            Release();
            return false;
        }
    }
    const int bits = m_image->BitsPerPixel();
    // Even an unconverted picture is reported false unless it is an uncompressed 8- or 24-bit one;
    // unlike a failed conversion, it stays held.
    return !m_image->IsCompressed() && (bits == 8 || bits == 24);
}

bool CImageHolder::FromDeviceBitmap(const QImage& bitmap, const QList<QRgb>* palette)
{
    auto image = std::make_unique<SECDib>();
    // On failure the previous picture stays held.
    if (!image->FromDeviceBitmap(bitmap, palette)) {
        return false;
    }
    m_image = std::move(image);
    return true;
}

QImage CImageHolder::ToDeviceBitmap() const
{
    return m_image ? m_image->ToDeviceBitmap() : QImage();
}
