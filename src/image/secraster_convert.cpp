// Conversion of every readable bitmap layout to 24 bits: colour-table depths, 16- and 32-bit pixels
// with or without colour masks, and run-length compressed rows.
#include "secraster.h"

#include <bit>
#include <cstring>

#include "image/runlength.h"

namespace {

// One channel of a masked 16- or 32-bit pixel, scaled to 0..255.
uint8_t MaskedChannel(uint32_t value, uint32_t mask)
{
    if (mask == 0) {
        return 0;
    }
    // The shift moves the mask's lowest set bit to bit 0, so maximum is the channel's full value.
    // For the 5-bit mask 0x7C00 the shift is 10 and maximum is 31.
    const int shift = std::countr_zero(mask);
    const uint64_t maximum = mask >> shift;
    const uint64_t channel = (value & mask) >> shift;
    // Adding half of maximum rounds to the nearest value: 31 gives (7905+15)/31 = 255, and 16
    // gives 4095/31 = 132.
    return uint8_t((channel * 255 + maximum / 2) / maximum);
}

SECRgbQuad MaskedColor(uint32_t value, const std::array<uint32_t, 3>& masks)
{
    // The masks are in red, green, blue order, while SECRgbQuad starts with blue, so masks[2]
    // comes first.
    return {MaskedChannel(value, masks[2]), MaskedChannel(value, masks[1]), MaskedChannel(value, masks[0]),
            0};
}

uint32_t ReadPixelValue(const uint8_t* row, int x, int bits)
{
    if (bits == 16) {
        const uint8_t* p = row + size_t(x) * 2;
        // Pixel values are read little-endian, lowest byte first.
        return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    }
    const uint8_t* p = row + size_t(x) * 4;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutColor(uint8_t* pixel, const SECRgbQuad& colour)
{
    pixel[0] = colour.blue;
    pixel[1] = colour.green;
    pixel[2] = colour.red;
}

} // namespace

SECRgbQuad SECRaster::ColorAt(int x, int y) const
{
    // Compressed pictures and positions outside the image read as black.
    if (IsCompressed() || x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.IsEmpty()) {
        return {};
    }
    const uint8_t* row = Row(y);
    switch (m_bitsPerPixel) {
    case 1:
    case 4:
        // 1- and 4-bit indices are unpacked by GetPixel.
        return m_colorTable[size_t(GetPixel(x, y))];
    case 8:
        return m_colorTable[row[x]];
    case 16:
    case 32:
        return MaskedColor(ReadPixelValue(row, x, m_bitsPerPixel), m_masks);
    case 24: {
        const uint8_t* p = row + size_t(x) * 3;
        return {p[0], p[1], p[2], 0};
    }
    default:
        return {};
    }
}

bool SECRaster::ConvertTo24()
{
    if (m_pixels.IsEmpty()) {
        return false;
    }
    // A picture that is already 24-bit and uncompressed only needs its rows aligned.
    if (m_bitsPerPixel == 24 && !IsCompressed()) {
        return AlignRows();
    }
    const bool compressed = IsCompressed();
    // Compressed data is not stored in rows, so alignment is skipped and the runs are decoded
    // straight into out.
    if (!compressed && !AlignRows()) {
        return false;
    }
    const size_t outRowLength = size_t(AlignedRowLength(24, m_width));
    SECBlock out;
    if (!out.Allocate(outRowLength * size_t(m_height))) {
        return false;
    }
    if (compressed) {
        DecodeRunLength(m_pixels.Data(), m_pixels.Size(), m_header.compression == kBiRle4, m_colorTable,
                        m_width, m_height, out.Data(), outRowLength);
    } else {
        for (int y = 0; y < m_height; ++y) {
            const uint8_t* row = Row(y);
            uint8_t* target = out.Data() + size_t(y) * outRowLength;
            switch (m_bitsPerPixel) {
            case 8:
                for (int x = 0; x < m_width; ++x) {
                    PutColor(target + size_t(x) * 3, m_colorTable[row[x]]);
                }
                break;
            case 1:
            case 4:
                for (int x = 0; x < m_width; ++x) {
                    PutColor(target + size_t(x) * 3, m_colorTable[size_t(GetPixel(x, y))]);
                }
                break;
            case 16:
            case 32:
                for (int x = 0; x < m_width; ++x) {
                    PutColor(target + size_t(x) * 3,
                             MaskedColor(ReadPixelValue(row, x, m_bitsPerPixel), m_masks));
                }
                break;
            default:
                // Returning here, before m_pixels is replaced, leaves an unknown depth's picture
                // unchanged apart from alignment.
                return false;
            }
        }
    }
    m_pixels = std::move(out);
    m_bitsPerPixel = 24;
    m_colorCount = 0;
    m_colorTable = {};
    m_masks = {};
    m_rowsAligned = true;
    // FillHeader also sets the compression to kBiRgb, so the converted picture no longer counts as
    // compressed.
    FillHeader();
    return BuildPalette();
}
