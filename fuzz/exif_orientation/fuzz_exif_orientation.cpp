// The start of a JPEG file of any content goes through the EXIF orientation reader. Besides reading
// nothing outside the bytes, the answer is always an orientation (1 to 8), the same on a second read,
// and a picture turned by it keeps its pixels (a quarter turn swaps the sides, nothing else).
#include <cstdio>
#include <cstdlib>

#include <QByteArray>

#include "image/exiforientation.h"
#include "image/secdib.h"

namespace {

void Fail(const char* property, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, property);
    std::abort();
}
#define Check(condition) ((condition) ? void() : Fail(#condition, __LINE__))

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const int orientation = ReadExifOrientation(bytes);
    Check(orientation >= 1 && orientation <= 8);
    Check(ReadExifOrientation(bytes) == orientation);

    SECDib picture;
    Check(picture.Create(3, 2, 24));
    Check(ApplyExifOrientation(picture, orientation));
    const bool turned = orientation >= 5;
    Check(picture.Width() == (turned ? 2 : 3));
    Check(picture.Height() == (turned ? 3 : 2));
    return 0;
}
