// A downloaded file of any content goes through CImageHolder::LoadFromFile. Whatever loads is then
// written as a BMP, which must read back pixel for pixel, and resampled and reduced in colours.
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QByteArray>

#include "image/imageholder.h"
#include "image/secdib.h"

namespace {

// Larger pictures are only loaded: the round trip and the conversions would slow the search down.
constexpr int64_t kEditablePixels = 1 << 16;

void Check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer file(&bytes);
    file.open(QIODevice::ReadOnly);
    CImageHolder holder;
    if (!holder.LoadFromFile(file)) {
        return 0;
    }
    const SECRaster& image = *holder.Image();
    if (int64_t(image.Width()) * image.Height() > kEditablePixels) {
        return 0;
    }

    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    SECDib copy;
    Check(copy.CopyFrom(image));
    Check(copy.WriteToFile(out));
    out.close();
    out.open(QIODevice::ReadOnly);
    SECDib back;
    Check(back.ReadFromFile(out));
    Check(back.Width() == image.Width() && back.Height() == image.Height() &&
          back.BitsPerPixel() == image.BitsPerPixel());
    Check(back.PixelBlock().Size() == image.PixelBlock().Size() &&
          std::memcmp(back.PixelBlock().Data(), image.PixelBlock().Data(), image.PixelBlock().Size()) == 0);

    Check(holder.Resample(int(size % 37) + 1, int(size % 23) + 1));
    if (holder.Image()->BitsPerPixel() == 24) {
        Check(holder.ReduceColors(int(size % 256) + 1));
    }
    return 0;
}
