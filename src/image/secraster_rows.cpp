// Row layout and single pixels of SECRaster.
#include "secraster.h"

#include <cstring>

int SECRaster::AlignedRowLength(int bits, int width)
{
    if (bits <= 0 || width <= 0) {
        return 0;
    }
    // The bit count is rounded up to a multiple of 32: 5 pixels at 24 bits is 120 bits, giving
    // 151/32 = 4 words, or 16 bytes.
    return int((int64_t(bits) * width + 31) / 32 * 4);
}

int SECRaster::PackedRowLength(int bits, int width)
{
    if (bits <= 0 || width <= 0) {
        return 0;
    }
    // The bytes are rounded up: 10 pixels at 1 bit gives 9/8+1 = 2 bytes.
    return int((int64_t(bits) * width - 1) / 8 + 1);
}

int SECRaster::RowLength() const
{
    return m_rowsAligned ? AlignedRowLength(m_bitsPerPixel, m_width)
                         : PackedRowLength(m_bitsPerPixel, m_width);
}

uint8_t* SECRaster::Row(int y)
{
    // y is not checked here; callers must keep it inside the image.
    return m_pixels.Data() + size_t(y) * size_t(RowLength());
}

const uint8_t* SECRaster::Row(int y) const
{
    return m_pixels.Data() + size_t(y) * size_t(RowLength());
}

bool SECRaster::AlignRows()
{
    // Compressed data has no rows, so the flag is simply set.
    if (m_rowsAligned || IsCompressed()) {
        m_rowsAligned = true;
        return true;
    }
    const size_t aligned = size_t(AlignedRowLength(m_bitsPerPixel, m_width));
    const size_t packed = size_t(PackedRowLength(m_bitsPerPixel, m_width));
    if (aligned != packed) {
        const size_t needed = aligned * size_t(m_height);
        // The block grows only when it is too small for the aligned rows.
        if (m_pixels.Size() < needed && !m_pixels.Resize(needed)) {
            return false;
        }
        // From the last row backwards, so that no row is overwritten before it has moved; row 0
        // stays where it is.
        uint8_t* data = m_pixels.Data();
        for (int y = m_height - 1; y > 0; --y) {
            // memmove is used because the source and the target can overlap.
            std::memmove(data + size_t(y) * aligned, data + size_t(y) * packed, packed);
        }
        for (int y = 0; y < m_height; ++y) {
            // The padding bytes of every row are zeroed.
            std::memset(data + size_t(y) * aligned + packed, 0, aligned - packed);
        }
    }
    m_rowsAligned = true;
    return true;
}

bool SECRaster::PackRows()
{
    if (!m_rowsAligned || IsCompressed()) {
        // Rows that are already packed give true; compressed data gives false.
        return !IsCompressed();
    }
    const size_t aligned = size_t(AlignedRowLength(m_bitsPerPixel, m_width));
    const size_t packed = size_t(PackedRowLength(m_bitsPerPixel, m_width));
    if (aligned != packed) {
        uint8_t* data = m_pixels.Data();
        // Working forwards from row 1 is right here, because each packed target lies at or before
        // its aligned source.
        for (int y = 1; y < m_height; ++y) {
            std::memmove(data + size_t(y) * packed, data + size_t(y) * aligned, packed);
        }
    }
    m_rowsAligned = false;
    return true;
}

int SECRaster::GetPixel(int x, int y) const
{
    if ((m_bitsPerPixel != 1 && m_bitsPerPixel != 4) || IsCompressed() || x < 0 || y < 0 || x >= m_width ||
        y >= m_height || m_pixels.IsEmpty()) {
        return 0;
    }
    const uint8_t* row = Row(y);
    if (m_bitsPerPixel == 1) {
        // The leftmost pixel sits in the top bit: x = 10 is byte 1, bit 5.
        return (row[x >> 3] >> (7 - (x & 7))) & 1;
    }
    const uint8_t byte = row[x >> 1];
    // Even x is the high nibble and odd x the low nibble.
    return (x & 1) ? byte & 0x0F : byte >> 4;
}

void SECRaster::SetPixel(int x, int y, int index)
{
    if ((m_bitsPerPixel != 1 && m_bitsPerPixel != 4) || IsCompressed() || x < 0 || y < 0 || x >= m_width ||
        y >= m_height || m_pixels.IsEmpty()) {
        return;
    }
    uint8_t* row = Row(y);
    if (m_bitsPerPixel == 1) {
        const uint8_t bit = uint8_t(0x80 >> (x & 7));
        // Only the pixel's own bit changes; its neighbours in the byte keep theirs.
        row[x >> 3] = (index & 1) ? uint8_t(row[x >> 3] | bit) : uint8_t(row[x >> 3] & ~bit);
        return;
    }
    uint8_t& byte = row[x >> 1];
    byte = (x & 1) ? uint8_t((byte & 0xF0) | (index & 0x0F)) : uint8_t((byte & 0x0F) | ((index & 0x0F) << 4));
}

bool SECRaster::NeedsConversion() const
{
    // Bit-field pictures need conversion even at 8 or 24 bits.
    if (IsCompressed() || m_header.compression == kBiBitfields) {
        return true;
    }
    // Only 8 and 24 bits are used as they are.
    return m_bitsPerPixel != 8 && m_bitsPerPixel != 24;
}
