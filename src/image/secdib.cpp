#include "secdib.h"

#include <cstring>

#include <QByteArray>
#include <QIODevice>

namespace {

constexpr int kFileHeaderSize = 14;
constexpr int kCoreHeaderSize = 12;
constexpr int kInfoHeaderSize = 40;
// Information headers with colour masks inside them (52 bytes and longer).
constexpr int kMaskedHeaderSize = 52;
// Later header versions reach 124 bytes; anything far longer is not a bitmap header.
constexpr uint32_t kMaxHeaderSize = 4096;
// Compression of masked pixels that also carry an alpha mask.
constexpr uint32_t kBiAlphaBitfields = 6;

uint16_t Le16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutLe16(QByteArray& out, uint32_t value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

void PutLe32(QByteArray& out, uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

bool ReadExactly(QIODevice& file, void* buffer, qint64 size)
{
    return size == 0 || file.read(static_cast<char*>(buffer), size) == size;
}

} // namespace

// What the headers in front of the pixels say, gathered step by step while they are read.
struct SECDibLayout {
    // Offsets in the file count from where the reading starts.
    qint64 start = 0;
    qint64 length = 0;
    uint32_t offBits = 0;
    uint32_t headerSize = 0;
    QByteArray headerBytes;
    SECBitmapInfoHeader info;
    // Bytes per colour-table entry: 3 after the short core header, 4 otherwise.
    int entrySize = 4;
    bool topDown = false;
    int64_t height = 0;
    bool masked = false;
    bool alphaMask = false;
    qint64 tableStart = 0;
    std::array<uint32_t, 3> masks{};
    std::array<SECRgbQuad, 256> table{};
    int colorCount = 0;
};

namespace {

// The file header and the whole information header. The header, and the pixel data after it, must
// lie inside the file.
bool ReadHeaders(QIODevice& file, SECDibLayout& layout)
{
    uint8_t fileHeader[kFileHeaderSize];
    if (!ReadExactly(file, fileHeader, kFileHeaderSize) || Le16(fileHeader) != 0x4D42) {
        return false;
    }
    layout.offBits = Le32(fileHeader + 10);
    uint8_t sizeField[4];
    if (!ReadExactly(file, sizeField, 4)) {
        return false;
    }
    const uint32_t headerSize = Le32(sizeField);
    if (headerSize != kCoreHeaderSize && (headerSize < kInfoHeaderSize || headerSize > kMaxHeaderSize)) {
        return false;
    }
    if (layout.offBits < kFileHeaderSize + headerSize || qint64(layout.offBits) > layout.length) {
        return false;
    }
    layout.headerSize = headerSize;
    layout.headerBytes = QByteArray(qsizetype(headerSize), '\0');
    auto* h = reinterpret_cast<uint8_t*>(layout.headerBytes.data());
    std::memcpy(h, sizeField, 4);
    return ReadExactly(file, h + 4, headerSize - 4);
}

// The fields of the information header, from the short core header or from the longer ones.
void ParseInformationHeader(SECDibLayout& layout)
{
    const auto* h = reinterpret_cast<const uint8_t*>(layout.headerBytes.constData());
    SECBitmapInfoHeader& info = layout.info;
    info.size = kInfoHeaderSize;
    if (layout.headerSize == kCoreHeaderSize) {
        info.width = Le16(h + 4);
        info.height = Le16(h + 6);
        info.planes = Le16(h + 8);
        info.bitCount = Le16(h + 10);
        layout.entrySize = 3;
    } else {
        info.width = int32_t(Le32(h + 4));
        info.height = int32_t(Le32(h + 8));
        info.planes = Le16(h + 12);
        info.bitCount = Le16(h + 14);
        info.compression = Le32(h + 16);
        info.sizeImage = Le32(h + 20);
        info.xPelsPerMeter = int32_t(Le32(h + 24));
        info.yPelsPerMeter = int32_t(Le32(h + 28));
        info.clrUsed = Le32(h + 32);
        info.clrImportant = Le32(h + 36);
        layout.entrySize = 4;
    }
    // A negative height marks rows stored top row first.
    layout.topDown = info.height < 0;
    layout.height = layout.topDown ? -int64_t(info.height) : int64_t(info.height);
}

// The size, the depth and the compression must be ones we read, and must fit one another.
bool CheckCompression(SECDibLayout& layout)
{
    SECBitmapInfoHeader& info = layout.info;
    const int bits = info.bitCount;
    if (!SECRaster::IsAcceptableSize(info.width, layout.height)) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    layout.alphaMask = info.compression == kBiAlphaBitfields;
    switch (info.compression) {
    case kBiRgb:
        break;
    case kBiRle8:
    case kBiRle4:
        // Run-length rows only exist bottom-up, at the depth their coding is made for.
        if (bits != (info.compression == kBiRle8 ? 8 : 4) || layout.topDown) {
            return false;
        }
        break;
    case kBiBitfields:
    case kBiAlphaBitfields:
        if (bits != 16 && bits != 32) {
            return false;
        }
        layout.masked = true;
        info.compression = kBiBitfields;
        break;
    default:
        return false;
    }
    return info.clrUsed <= 256;
}

// Colour masks sit inside the longer headers, or follow a 40-byte header; the colour table starts
// after them.
bool ReadMasks(QIODevice& file, SECDibLayout& layout)
{
    layout.tableStart = kFileHeaderSize + qint64(layout.headerSize);
    if (!layout.masked) {
        return true;
    }
    if (layout.headerSize >= kMaskedHeaderSize) {
        const auto* h = reinterpret_cast<const uint8_t*>(layout.headerBytes.constData());
        layout.masks = {Le32(h + 40), Le32(h + 44), Le32(h + 48)};
        return true;
    }
    const qint64 maskBytes = layout.alphaMask ? 16 : 12;
    uint8_t raw[16];
    if (layout.tableStart + maskBytes > layout.offBits || !ReadExactly(file, raw, maskBytes)) {
        return false;
    }
    layout.masks = {Le32(raw), Le32(raw + 4), Le32(raw + 8)};
    layout.tableStart += maskBytes;
    return true;
}

// The colour table: as many entries as the header asks for (never more than the depth has), read
// only from the bytes between the header and the pixel data; missing entries stay black.
bool ReadColorTable(QIODevice& file, SECDibLayout& layout)
{
    SECBitmapInfoHeader& info = layout.info;
    const int bits = info.bitCount;
    if (bits <= 8) {
        layout.colorCount = 1 << bits;
        info.clrUsed = std::min<uint32_t>(info.clrUsed, uint32_t(layout.colorCount));
        const qint64 wanted = info.clrUsed != 0 ? qint64(info.clrUsed) : layout.colorCount;
        const qint64 present =
            std::min(wanted, (qint64(layout.offBits) - layout.tableStart) / layout.entrySize);
        if (present > 0) {
            uint8_t raw[256 * 4];
            if (!file.seek(layout.start + layout.tableStart) ||
                !ReadExactly(file, raw, present * layout.entrySize)) {
                return false;
            }
            for (qint64 i = 0; i < present; ++i) {
                const uint8_t* e = raw + i * layout.entrySize;
                layout.table[size_t(i)] = {e[0], e[1], e[2], 0};
            }
        }
    }
    info.clrImportant = std::min(info.clrImportant, info.clrUsed);
    return true;
}

} // namespace

bool SECDib::ReadBody(QIODevice& file, const SECProgress& /*progress*/)
{
    SECDibLayout layout;
    layout.start = file.pos();
    layout.length = file.size() - layout.start;
    if (!ReadHeaders(file, layout)) {
        return false;
    }
    ParseInformationHeader(layout);
    return CheckCompression(layout) && ReadMasks(file, layout) && ReadColorTable(file, layout) &&
           ReadPixels(file, layout);
}

bool SECDib::ReadPixels(QIODevice& file, SECDibLayout& layout)
{
    if (!file.seek(layout.start + layout.offBits)) {
        return false;
    }
    SECBitmapInfoHeader& info = layout.info;
    const qint64 available = layout.length - layout.offBits;
    const int width = info.width;
    const int bits = info.bitCount;
    if (info.compression == kBiRle8 || info.compression == kBiRle4) {
        // Compressed rows are kept as they are; their length is only known when they are decoded.
        if (available <= 0 || !m_pixels.Allocate(size_t(available)) ||
            !ReadExactly(file, m_pixels.Data(), available)) {
            Reset();
            return false;
        }
        m_width = width;
        m_height = int(layout.height);
        m_bitsPerPixel = bits;
        m_rowsAligned = true;
    } else {
        const qint64 needed = layout.height * AlignedRowLength(bits, width);
        if (available < needed || !Allocate(width, int(layout.height), bits) ||
            !ReadExactly(file, m_pixels.Data(), needed)) {
            Reset();
            return false;
        }
    }
    m_colorCount = layout.colorCount;
    m_colorTable = layout.table;
    info.height = int32_t(layout.height);
    m_header = info;
    if (layout.masked) {
        m_masks = layout.masks;
    } else {
        SetDefaultMasks();
    }
    if (layout.topDown && !FlipVertical()) {
        Reset();
        return false;
    }
    return true;
}

bool SECDib::WriteBody(QIODevice& file)
{
    const int bits = m_bitsPerPixel;
    if (m_pixels.IsEmpty() || IsCompressed() ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)) {
        return false;
    }
    // Pixels with their own colour masks are not written: the file would claim the standard ones.
    if (m_header.compression == kBiBitfields) {
        const std::array<uint32_t, 3> masks = m_masks;
        SetDefaultMasks();
        const bool standard = masks == m_masks;
        m_masks = masks;
        if (!standard) {
            return false;
        }
    }
    if (!AlignRows()) {
        return false;
    }
    const uint32_t colors = bits <= 8 ? 1u << bits : 0;
    const uint32_t rowLength = uint32_t(AlignedRowLength(bits, m_width));
    const uint32_t pixelBytes = rowLength * uint32_t(m_height);
    const uint32_t offBits = kFileHeaderSize + kInfoHeaderSize + 4 * colors;

    QByteArray head;
    head.reserve(qsizetype(offBits));
    head.append("BM");
    PutLe32(head, offBits + pixelBytes);
    PutLe32(head, 0); // two reserved 16-bit words
    PutLe32(head, offBits);
    PutLe32(head, kInfoHeaderSize);
    PutLe32(head, uint32_t(m_width));
    PutLe32(head, uint32_t(m_height));
    PutLe16(head, 1);
    PutLe16(head, uint32_t(bits));
    PutLe32(head, kBiRgb);
    PutLe32(head, 0); // biSizeImage: 0 is allowed for uncompressed rows
    PutLe32(head, uint32_t(m_header.xPelsPerMeter));
    PutLe32(head, uint32_t(m_header.yPelsPerMeter));
    PutLe32(head, std::min(m_header.clrUsed, colors));
    PutLe32(head, std::min(m_header.clrImportant, colors));
    for (uint32_t i = 0; i < colors; ++i) {
        const SECRgbQuad& entry = m_colorTable[i];
        head.append(char(entry.blue));
        head.append(char(entry.green));
        head.append(char(entry.red));
        head.append('\0');
    }
    return file.write(head) == head.size() && file.write(reinterpret_cast<const char*>(m_pixels.Data()),
                                                         qint64(pixelBytes)) == qint64(pixelBytes);
}
