// A downloaded file of any content goes through CImageHolder::LoadFromFile. Whatever loads must also
// survive the edits of the add-photos flow and be written as a JPEG that reads back at its size.
#include <cstdlib>

#include <QBuffer>
#include <QByteArray>

#include "image/imageholder.h"
#include "image/secjpeg.h"

namespace {

// Larger pictures are only loaded: editing and writing them would slow the search down.
constexpr int64_t kEditablePixels = 1 << 18;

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
    int width = 0;
    int height = 0;
    int bits = 0;
    Check(holder.GetSize(width, height, bits));
    Check(bits == 8 || bits == 24);
    if (int64_t(width) * height > kEditablePixels) {
        return 0;
    }
    Check(holder.Rotate((size & 1) != 0));
    Check(holder.Flip(true, (size & 2) != 0));
    holder.Crop(1, 1, width / 2 + 1, height / 2 + 1);

    SECJpeg jpeg;
    Check(jpeg.CopyFrom(*holder.Image()));
    QByteArray written;
    QBuffer out(&written);
    out.open(QIODevice::WriteOnly);
    Check(jpeg.WriteToFile(out));
    out.close();
    out.open(QIODevice::ReadOnly);
    SECJpeg back;
    Check(back.ReadFromFile(out));
    Check(back.Width() == holder.Image()->Width() && back.Height() == holder.Image()->Height());
    return 0;
}
