// Rotation, crop and flips of SECRaster.
#include "secraster.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// The turned picture is written in tiles of this many target pixels by target rows, each target row
// from left to right, so that both the rows read and the rows written stay in the cache.
constexpr int kTilePixels = 256;
constexpr int kTileRows = 64;

// Three-byte pixels are moved as four bytes: the extra byte lands on the next pixel of the target row,
// which is written right after (or by the next tile). The last pixel of a target row, and every pixel
// read from the last source column, moves as three bytes so that nothing outside the rows is touched.
template <int Bytes>
inline void MovePixel(uint8_t* to, const uint8_t* from, bool wide)
{
    if constexpr (Bytes == 3) {
        if (wide) {
            uint32_t value;
            std::memcpy(&value, from, 4);
            std::memcpy(to, &value, 4);
            return;
        }
    }
    (void)wide;
    std::memcpy(to, from, Bytes);
}

// Target pixel (newX, newRow) comes from source column width-1-newRow, row newX when turning
// clockwise, and from column newRow, row height-1-newX anticlockwise.
template <int Bytes>
void RotateBytes(const uint8_t* source, size_t sourceRowLength, int width, int height, uint8_t* target,
                 size_t targetRowLength, bool clockwise)
{
    for (int x0 = 0; x0 < height; x0 += kTilePixels) {
        const int x1 = std::min(height, x0 + kTilePixels);
        for (int row0 = 0; row0 < width; row0 += kTileRows) {
            const int row1 = std::min(width, row0 + kTileRows);
            for (int row = row0; row < row1; ++row) {
                const int column = clockwise ? width - 1 - row : row;
                const bool wideRead = column < width - 1;
                const uint8_t* columnStart = source + size_t(column) * Bytes;
                uint8_t* to = target + size_t(row) * targetRowLength + size_t(x0) * Bytes;
                for (int x = x0; x < x1; ++x, to += Bytes) {
                    const int sourceRow = clockwise ? x : height - 1 - x;
                    MovePixel<Bytes>(to, columnStart + size_t(sourceRow) * sourceRowLength,
                                     wideRead && x < height - 1);
                }
            }
        }
    }
}

int GetPackedIndex(const uint8_t* row, int x, int bits)
{
    if (bits == 1) {
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    return (x & 1) ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
}

void SetPackedIndex(uint8_t* row, int x, int bits, int index)
{
    if (bits == 1) {
        if (index & 1) {
            row[x >> 3] = uint8_t(row[x >> 3] | (0x80 >> (x & 7)));
        }
        return;
    }
    row[x >> 1] = uint8_t(row[x >> 1] | ((x & 1) ? index & 0x0F : (index & 0x0F) << 4));
}

} // namespace

bool SECRaster::Rotate(bool clockwise)
{
    if (m_pixels.IsEmpty() || IsCompressed() || !AlignRows()) {
        return false;
    }
    const int bits = m_bitsPerPixel;
    const int width = m_width;
    const int height = m_height;
    const size_t sourceRowLength = size_t(AlignedRowLength(bits, width));
    const size_t targetRowLength = size_t(AlignedRowLength(bits, height));
    SECBlock rotated;
    if (!rotated.Allocate(targetRowLength * size_t(width))) {
        return false;
    }
    const uint8_t* source = m_pixels.Data();
    uint8_t* target = rotated.Data();
    switch (bits) {
    case 8:
        RotateBytes<1>(source, sourceRowLength, width, height, target, targetRowLength, clockwise);
        break;
    case 16:
        RotateBytes<2>(source, sourceRowLength, width, height, target, targetRowLength, clockwise);
        break;
    case 24:
        RotateBytes<3>(source, sourceRowLength, width, height, target, targetRowLength, clockwise);
        break;
    case 32:
        RotateBytes<4>(source, sourceRowLength, width, height, target, targetRowLength, clockwise);
        break;
    case 1:
    case 4:
        // Bit by bit and nibble by nibble into the zero-filled block.
        for (int r = 0; r < height; ++r) {
            const uint8_t* row = source + size_t(r) * sourceRowLength;
            for (int x = 0; x < width; ++x) {
                const int newX = clockwise ? r : height - 1 - r;
                const int newRow = clockwise ? width - 1 - x : x;
                SetPackedIndex(target + size_t(newRow) * targetRowLength, newX, bits,
                               GetPackedIndex(row, x, bits));
            }
        }
        break;
    default:
        return false;
    }
    m_pixels = std::move(rotated);
    m_width = height;
    m_height = width;
    m_header.width = m_width;
    m_header.height = m_height;
    m_header.sizeImage = uint32_t(targetRowLength * size_t(m_height));
    return true;
}

bool SECRaster::Crop(int x, int y, int w, int h)
{
    if (m_bitsPerPixel != 24 || IsCompressed() || m_pixels.IsEmpty() || !AlignRows()) {
        return false;
    }
    if (w == m_width && h == m_height) {
        return true;
    }
    // A rectangle reaching outside the picture is cut to it; one that keeps nothing is refused.
    x = std::clamp(x, 0, m_width);
    y = std::clamp(y, 0, m_height);
    w = std::min(w, m_width - x);
    h = std::min(h, m_height - y);
    if (w <= 0 || h <= 0) {
        return false;
    }
    // Widths go to the nearest multiple of 4 (halves up), 4 less when that would leave the picture.
    // A crop narrower than 2 pixels would round to nothing and keeps its own width instead.
    if (w % 4 != 0) {
        int rounded = 4 * int(std::floor(w / 4.0 + 0.5));
        if (rounded > m_width - x) {
            rounded -= 4;
        }
        if (rounded > 0) {
            w = rounded;
        }
    }
    const size_t oldRowLength = size_t(AlignedRowLength(24, m_width));
    const size_t newRowLength = size_t(AlignedRowLength(24, w));
    const size_t rowBytes = size_t(w) * 3;
    uint8_t* data = m_pixels.Data();
    // Stored rows run bottom-up, so the crop's top edge (display row y) is stored row height-1-y and
    // its bottom row is stored row height-h-y. Every target lies at or before its source.
    const int firstRow = m_height - h - y;
    for (int k = 0; k < h; ++k) {
        uint8_t* to = data + size_t(k) * newRowLength;
        std::memmove(to, data + size_t(firstRow + k) * oldRowLength + size_t(x) * 3, rowBytes);
        std::memset(to + rowBytes, 0, newRowLength - rowBytes);
    }
    m_pixels.Resize(newRowLength * size_t(h)); // shrinking keeps the data even when it fails
    m_width = w;
    m_height = h;
    m_header.width = w;
    m_header.height = h;
    m_header.sizeImage = uint32_t(newRowLength * size_t(h));
    return true;
}

bool SECRaster::FlipHorizontal()
{
    if (m_pixels.IsEmpty() || IsCompressed() || !AlignRows()) {
        return false;
    }
    const int bits = m_bitsPerPixel;
    if (bits == 1 || bits == 4) {
        // Packed pixels are rebuilt reversed in a scratch row.
        SECBlock scratch;
        const size_t rowLength = size_t(AlignedRowLength(bits, m_width));
        if (!scratch.Allocate(rowLength)) {
            return false;
        }
        for (int y = 0; y < m_height; ++y) {
            uint8_t* row = Row(y);
            std::memset(scratch.Data(), 0, rowLength);
            for (int x = 0; x < m_width; ++x) {
                SetPackedIndex(scratch.Data(), m_width - 1 - x, bits, GetPackedIndex(row, x, bits));
            }
            std::memcpy(row, scratch.Data(), rowLength);
        }
        return true;
    }
    if (bits % 8 != 0 || bits > 32) {
        return false;
    }
    const size_t bytes = size_t(bits / 8);
    for (int y = 0; y < m_height; ++y) {
        uint8_t* left = Row(y);
        uint8_t* right = left + size_t(m_width - 1) * bytes;
        for (; left < right; left += bytes, right -= bytes) {
            std::swap_ranges(left, left + bytes, right);
        }
    }
    return true;
}

bool SECRaster::FlipVertical()
{
    if (m_pixels.IsEmpty() || IsCompressed() || !AlignRows()) {
        return false;
    }
    const size_t rowLength = size_t(AlignedRowLength(m_bitsPerPixel, m_width));
    for (int y = 0; y < m_height / 2; ++y) {
        uint8_t* low = Row(y);
        std::swap_ranges(low, low + rowLength, Row(m_height - 1 - y));
    }
    return true;
}
