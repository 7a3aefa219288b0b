/*
 * Reads a JPEG's EXIF orientation and turns an image to match it. ReadExifOrientationFromPath
 * reads the start of the file and hands it to ReadExifOrientation. That function walks the JPEG
 * segments to the first APP1 block that begins with "Exif" and passes the TIFF body after it to
 * OrientationFromTiff. OrientationFromTiff reads the first image directory through CBytes, which
 * checks bounds on every read and applies the block's byte order. Every failure along the way
 * gives 1. ApplyExifOrientation then turns the values 2 to 8 into flips and quarter turns of an
 * SECRaster.
 */
#include "exiforientation.h"

#include <algorithm>
#include <cstdint>

#include <QFile>

#include "image/secraster.h"

namespace {

// The EXIF block lives in an APP1 segment near the start; no segment is longer than 64 KB, so a few
// of them fit in this much.
constexpr qint64 kHeadBytes = 256 * 1024;
constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

class CBytes {
public:
    CBytes(const uint8_t* data, size_t size, bool bigEndian) : m_data(data), m_size(size), m_big(bigEndian) {}

    bool U16(size_t at, uint16_t& value) const
    {
        // The test is written so that at + 2 cannot overflow. For example, with size 10 and at 9,
        // one byte is left and the read fails.
        if (at > m_size || m_size - at < 2) {
            return false;
        }
        value =
            m_big ? uint16_t(m_data[at] << 8 | m_data[at + 1]) : uint16_t(m_data[at + 1] << 8 | m_data[at]);
        return true;
    }
    bool U32(size_t at, uint32_t& value) const
    {
        uint16_t a = 0;
        uint16_t b = 0;
        if (!U16(at, a) || !U16(at + 2, b)) {
            return false;
        }
        // In little-endian order the low half comes first: the bytes 01 00 00 00 give a = 1, b =
        // 0, so the value is 1.
        value = m_big ? (uint32_t(a) << 16 | b) : (uint32_t(b) << 16 | a);
        return true;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    bool m_big;
};

// The orientation entry of the first image directory of a TIFF block.
int OrientationFromTiff(const uint8_t* tiff, size_t size)
{
    if (size < 8) {
        return 1;
    }
    bool big = false;
    // "MM" marks a big-endian block and "II" a little-endian one; anything else is not a TIFF
    // header.
    if (tiff[0] == 'M' && tiff[1] == 'M') {
        big = true;
    } else if (!(tiff[0] == 'I' && tiff[1] == 'I')) {
        return 1;
    }
    const CBytes bytes(tiff, size, big);
    uint16_t magic = 0;
    uint32_t directory = 0;
    uint16_t entries = 0;
    // The directory offset counts from the start of the TIFF block, after the Exif prefix.
    if (!bytes.U16(2, magic) || magic != 42 || !bytes.U32(4, directory) || !bytes.U16(directory, entries)) {
        return 1;
    }
    for (uint32_t i = 0; i < entries; ++i) {
        // Each entry is 12 bytes and follows the 2-byte entry count. With the directory at 8,
        // entry 1 starts at 8 + 2 + 12 = 22.
        const size_t entry = size_t(directory) + 2 + size_t(i) * 12;
        uint16_t tag = 0;
        uint16_t type = 0;
        uint32_t count = 0;
        // A single short sits in the first two bytes of the entry's 4-byte value field.
        uint16_t value = 0;
        if (!bytes.U16(entry, tag) || !bytes.U16(entry + 2, type) || !bytes.U32(entry + 4, count) ||
            !bytes.U16(entry + 8, value)) {
            return 1;
        }
        if (tag == kOrientationTag) {
            // Anything but exactly one short between 1 and 8 gives 1, and the search stops at the
            // first orientation entry.
            return (type == kShortType && count == 1 && value >= 1 && value <= 8) ? value : 1;
        }
    }
    return 1;
}

} // namespace

int ReadExifOrientation(const QByteArray& jpegStart)
{
    const auto* data = reinterpret_cast<const uint8_t*>(jpegStart.constData());
    const size_t size = size_t(jpegStart.size());
    // The data must start with the FF D8 start-of-image marker.
    if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
        return 1;
    }
    size_t at = 2;
    while (at + 4 <= size) {
        if (data[at] != 0xFF) {
            return 1;
        }
        const uint8_t marker = data[at + 1];
        if (marker == 0xFF) {
            // Fill byte before a marker.
            ++at;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) {
            // The picture data starts (or the file ends) before any EXIF block.
            return 1;
        }
        // These markers stand alone with no length field, so only the two marker bytes are
        // skipped.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            at += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker. A length of 16 gives a 14-byte
        // body, and the next marker is read at at + 18.
        const size_t length = size_t(data[at + 2]) << 8 | data[at + 3];
        // A segment that runs past the bytes read ends the search.
        if (length < 2 || length > size - at - 2) {
            return 1;
        }
        const uint8_t* body = data + at + 4;
        const size_t bodySize = length - 2;
        static const uint8_t kExif[] = {'E', 'x', 'i', 'f', 0, 0};
        if (marker == 0xE1 && bodySize >= sizeof kExif && std::equal(kExif, kExif + sizeof kExif, body)) {
            return OrientationFromTiff(body + sizeof kExif, bodySize - sizeof kExif);
        }
        at += 2 + length;
    }
    return 1;
}

int ReadExifOrientationFromPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    // A file shorter than kHeadBytes just yields fewer bytes, which the segment checks handle.
    return ReadExifOrientation(file.read(kHeadBytes));
}

bool ApplyExifOrientation(SECRaster& image, int orientation)
{
    switch (orientation) {
    case 2:
        return image.FlipHorizontal();
    case 3:
        // The value 3, a half turn, is done as two flips.
        return image.FlipHorizontal() && image.FlipVertical();
    case 4:
        return image.FlipVertical();
    case 5:
        // Mirrored along the top-left to bottom-right diagonal.
        return image.Rotate(true) && image.FlipHorizontal();
    case 6:
        return image.Rotate(true);
    case 7:
        return image.Rotate(false) && image.FlipHorizontal();
    case 8:
        return image.Rotate(false);
    // Orientation 1 and any unknown value leave the image untouched and report success.
    default:
        return true;
    }
}
