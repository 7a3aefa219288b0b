/*
 * Manages a bitmap held in memory: creating, copying, moving and resetting it, reading and writing
 * it through a subclass's ReadBody and WriteBody, and converting it to and from QImage. A read
 * runs Reset, then ReadBody, then FinishRead, which builds the palette, aligns the rows and fills
 * in a header if the reader left none. During a read the old picture waits in a SECDib backup and
 * is moved back with TakeFrom if the read fails or throws. A write runs BeforeWrite, WriteBody and
 * AfterWrite in that order. Create, CopyFrom, FinishRead and the colour-table setters end with
 * BuildPalette, so m_palette follows m_colorTable.
 */
#include "secraster.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include <QFile>
#include <QImage>
#include <QSaveFile>

#include "app/screencolors.h"
#include "image/secdib.h"

// The display depth is sampled once, here; FinishRead compares it with each loaded picture's
// depth.
SECRaster::SECRaster() : m_displayBitsPerPixel(GetScreenColorDepth()) {}

SECRaster::~SECRaster() = default;

bool SECRaster::IsAcceptableSize(int64_t width, int64_t height)
{
    // The product is taken in 64 bits, so even 65535 by 65535 (about 4.29 billion) cannot
    // overflow. For example, 16384 by 8192 is exactly 2^27 and passes, while 16384 by 8193 is
    // refused.
    return width > 0 && height > 0 && width <= kMaxDimension && height <= kMaxDimension &&
           width * height <= kMaxPixels;
}

bool SECRaster::BuildPalette()
{
    m_palette.clear();
    // Deeper pictures, and an unset depth of 0, have no palette; leaving it empty still counts as
    // success.
    if (m_bitsPerPixel > 8 || m_bitsPerPixel <= 0) {
        return true;
    }
    // The header's colours-used count wins when it is set; the table itself always has room for 256.
    int count = m_header.clrUsed != 0 ? int(std::min<uint32_t>(m_header.clrUsed, 256)) : m_colorCount;
    // The clamp keeps the loop inside the 256-entry table whatever m_colorCount holds. An 8-bit
    // picture with clrUsed 0 gets 256 entries; with clrUsed 16 it gets 16.
    count = std::clamp(count, 0, 256);
    m_palette.reserve(count);
    for (int i = 0; i < count; ++i) {
        const SECRgbQuad& entry = m_colorTable[size_t(i)];
        // Table entries are stored blue first; qRgb takes them in red, green, blue order, with
        // full alpha.
        m_palette.append(qRgb(entry.red, entry.green, entry.blue));
    }
    return true;
}

bool SECRaster::ReadFromPath(const QString& path, const SECProgress& progress)
{
    QFile file(path);
    // A file that cannot be opened fails before anything is reset, so the current picture stays.
    if (!file.open(QIODevice::ReadOnly)) {
        return false;
    }
    return ReadFromFile(file, progress);
}

bool SECRaster::ReadFromFile(QIODevice& file, const SECProgress& progress)
{
    // The previous picture waits in a backup until the new one is complete, so that a failed or
    // abandoned read leaves it in place.
    SECDib backup;
    // TakeFrom leaves this object empty, so the backup takes over the old pixels without copying
    // them.
    backup.TakeFrom(*this);
    // Reset throws away whatever half-read state the reader left before the backup is moved back.
    auto restore = [&] {
        Reset();
        TakeFrom(backup);
    };
    bool ok = false;
    try {
        Reset();
        // FinishRead runs only after ReadBody succeeds; a failure in either one counts as a failed
        // read.
        ok = ReadBody(file, progress) && FinishRead();
    } catch (...) {
        restore();
        // The old picture is back in place before the exception reaches the caller.
        throw;
    }
    if (!ok) {
        restore();
    }
    return ok;
}

bool SECRaster::WriteToPath(const QString& path)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    if (!WriteToFile(file)) {
        // cancelWriting throws away the temporary file, so the target keeps its previous contents.
        file.cancelWriting();
        return false;
    }
    // commit itself can fail, and that is reported as false.
    return file.commit();
}

bool SECRaster::WriteToFile(QIODevice& file)
{
    // Each step runs only if the one before it succeeded.
    return BeforeWrite() && WriteBody(file) && AfterWrite();
}

// m_displayBitsPerPixel and m_quantizeOnReadColors are left alone, so these settings survive a
// read.
void SECRaster::Reset()
{
    m_pixels.Free();
    m_palette.clear();
    m_header = {};
    m_colorTable = {};
    m_masks = {};
    m_bitsPerPixel = 0;
    m_width = 0;
    m_height = 0;
    m_colorCount = 0;
    m_rowsAligned = true;
    m_differsFromDisplay = false;
}

bool SECRaster::FinishRead()
{
    BuildPalette();
    // Readers may leave packed rows; after this, every loaded picture has 4-byte-aligned rows.
    if (!AlignRows()) {
        return false;
    }
    // A display depth of 0 means unknown and never sets the flag; a 24-bit screen showing an 8-bit
    // file does.
    m_differsFromDisplay = m_displayBitsPerPixel != 0 && m_displayBitsPerPixel != m_bitsPerPixel;
    // A size of 0 marks a reader that supplied no header.
    if (m_header.size == 0) {
        FillHeader();
    }
    return true;
}

void SECRaster::FillHeader()
{
    m_header = {};
    m_header.size = 40;
    m_header.width = m_width;
    m_header.height = m_height;
    m_header.planes = 1;
    m_header.bitCount = uint16_t(m_bitsPerPixel);
    m_header.compression = kBiRgb;
    // Example: a 10-by-3 picture at 24 bits has 32-byte aligned rows, so sizeImage is 96.
    m_header.sizeImage = uint32_t(int64_t(m_height) * AlignedRowLength(m_bitsPerPixel, m_width));
}

void SECRaster::SetDefaultMasks()
{
    // 16 bits default to 5-5-5 red, green and blue; 32 bits to the bytes of 0x00RRGGBB. Other
    // depths have no masks.
    if (m_bitsPerPixel == 16) {
        m_masks = {0x7C00, 0x03E0, 0x001F};
    } else if (m_bitsPerPixel == 32) {
        m_masks = {0xFF0000, 0xFF00, 0xFF};
    } else {
        m_masks = {};
    }
}

bool SECRaster::Allocate(int width, int height, int bits)
{
    if (!IsAcceptableSize(width, height)) {
        return false;
    }
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
        return false;
    }
    // Example: 3 by 2 at 8 bits gives 4-byte rows and 8 bytes in all.
    const size_t size = size_t(height) * size_t(AlignedRowLength(bits, width));
    if (!m_pixels.Allocate(size)) {
        return false;
    }
    // The fields change only after the allocation succeeds, so a failure leaves them as they were.
    m_width = width;
    m_height = height;
    m_bitsPerPixel = bits;
    // 1, 4 and 8 bits give 2, 16 and 256 colours; deeper pictures have no table.
    m_colorCount = bits <= 8 ? 1 << bits : 0;
    m_rowsAligned = true;
    m_colorTable = {};
    SetDefaultMasks();
    // FillHeader reads the fields just set, so it has to come last.
    FillHeader();
    return true;
}

bool SECRaster::Create(int width, int height, int bits)
{
    Reset();
    if (!Allocate(width, height, bits)) {
        // Reset runs before and after a refused Create, so the picture ends up empty, not the old
        // one.
        Reset();
        return false;
    }
    BuildPalette();
    return true;
}

bool SECRaster::CopyFrom(const SECRaster& other)
{
    if (this == &other) {
        return true;
    }
    // The pixels are copied first; if that fails, Reset leaves an empty picture rather than a mix
    // of old and new fields.
    if (!m_pixels.CopyFrom(other.m_pixels)) {
        Reset();
        return false;
    }
    m_bitsPerPixel = other.m_bitsPerPixel;
    m_rowsAligned = other.m_rowsAligned;
    m_width = other.m_width;
    m_height = other.m_height;
    m_colorCount = other.m_colorCount;
    m_header = other.m_header;
    m_colorTable = other.m_colorTable;
    m_masks = other.m_masks;
    m_differsFromDisplay = other.m_differsFromDisplay;
    // The palette is rebuilt from the copied table and header rather than copied. The display
    // depth and the quantise setting are not copied.
    return BuildPalette();
}

void SECRaster::TakeFrom(SECRaster& other)
{
    if (this == &other) {
        return;
    }
    // Each field is swapped for its empty value, so other ends up as Reset would leave it.
    m_pixels = std::move(other.m_pixels);
    m_palette = std::exchange(other.m_palette, {});
    m_header = std::exchange(other.m_header, {});
    m_colorTable = std::exchange(other.m_colorTable, {});
    m_masks = std::exchange(other.m_masks, {});
    m_bitsPerPixel = std::exchange(other.m_bitsPerPixel, 0);
    m_rowsAligned = std::exchange(other.m_rowsAligned, true);
    m_width = std::exchange(other.m_width, 0);
    m_height = std::exchange(other.m_height, 0);
    m_colorCount = std::exchange(other.m_colorCount, 0);
    m_differsFromDisplay = std::exchange(other.m_differsFromDisplay, false);
    other.m_pixels.Free();
}

bool SECRaster::SetPaletteFromGdi(const QList<QRgb>& palette)
{
    // Only colour-table depths accept a palette.
    if (m_bitsPerPixel > 8 || m_bitsPerPixel <= 0) {
        return false;
    }
    // Colours past 256 are dropped. With fewer, the rest stay black, because the table is cleared
    // just below.
    const int count = int(std::min<qsizetype>(palette.size(), 256));
    m_colorTable = {};
    for (int i = 0; i < count; ++i) {
        const QRgb colour = palette[i];
        // Unlike SetColorTable, this leaves m_colorCount and the header's colours-used count
        // unchanged.
        m_colorTable[size_t(i)] = {uint8_t(qBlue(colour)), uint8_t(qGreen(colour)), uint8_t(qRed(colour)), 0};
    }
    return BuildPalette();
}

bool SECRaster::SetColorTable(const SECRgbQuad* entries, int count)
{
    // count may be at most 2^bits: 2, 16 or 256. A count of 0 clears clrUsed and the colour count,
    // so BuildPalette yields an empty palette.
    if (m_bitsPerPixel > 8 || m_bitsPerPixel <= 0 || count < 0 || count > (1 << m_bitsPerPixel)) {
        return false;
    }
    m_colorTable = {};
    std::copy(entries, entries + count, m_colorTable.begin());
    m_colorCount = count;
    // With clrUsed set, BuildPalette takes exactly count entries.
    m_header.clrUsed = uint32_t(count);
    m_header.clrImportant = uint32_t(count);
    return BuildPalette();
}

bool SECRaster::FromDeviceBitmap(const QImage& bitmap, const QList<QRgb>* palette)
{
    if (bitmap.isNull()) {
        return false;
    }
    const QImage::Format format = bitmap.format();
    // 1-, 4- and 16-bit surfaces are refused: a converted picture is always of 8 or 24 bits.
    if (format == QImage::Format_Mono || format == QImage::Format_MonoLSB || bitmap.depth() == 16) {
        return false;
    }
    // Only 8-bit indexed surfaces keep their indices. Every other format is converted to BGR888,
    // which drops any alpha.
    const bool indexed = format == QImage::Format_Indexed8;
    QImage source = indexed ? bitmap : bitmap.convertToFormat(QImage::Format_BGR888);
    if (source.isNull()) {
        return false;
    }
    // The result is built in a separate SECDib and moved in only at the end, so any failure leaves
    // this picture untouched.
    SECDib result;
    if (!result.Allocate(source.width(), source.height(), indexed ? 8 : 24)) {
        return false;
    }
    const size_t rowBytes = size_t(PackedRowLength(result.m_bitsPerPixel, result.m_width));
    for (int y = 0; y < result.m_height; ++y) {
        // QImage rows run top-down, so display row y becomes stored row height-1-y; in a 100-row
        // picture the top line lands in stored row 99.
        std::memcpy(result.Row(result.m_height - 1 - y), source.constScanLine(y), rowBytes);
    }
    if (indexed) {
        // The colour count is the palette's size when one is given, else the full 256.
        const QList<QRgb> colours = palette ? *palette : source.colorTable();
        std::array<SECRgbQuad, 256> table{};
        const int count = int(std::min<qsizetype>(colours.size(), 256));
        for (int i = 0; i < count; ++i) {
            table[size_t(i)] = {uint8_t(qBlue(colours[i])), uint8_t(qGreen(colours[i])),
                                uint8_t(qRed(colours[i])), 0};
        }
        // Without a palette the count is 256, and entries past the source's colour table stay
        // black.
        result.SetColorTable(table.data(), palette ? count : 256);
    } else {
        result.BuildPalette();
    }
    Reset();
    TakeFrom(result);
    return true;
}

QImage SECRaster::ToDeviceBitmap() const
{
    if (IsEmpty() || m_width <= 0 || m_height <= 0) {
        return {};
    }
    // Depths of 8 bits or fewer become Indexed8, with all 256 table entries as its colour table.
    if (m_bitsPerPixel <= 8 && !IsCompressed() && m_rowsAligned) {
        QImage image(m_width, m_height, QImage::Format_Indexed8);
        if (image.isNull()) {
            return {};
        }
        QList<QRgb> colours;
        colours.reserve(256);
        for (const SECRgbQuad& entry : m_colorTable) {
            colours.append(qRgb(entry.red, entry.green, entry.blue));
        }
        image.setColorTable(colours);
        for (int y = 0; y < m_height; ++y) {
            uint8_t* line = image.scanLine(m_height - 1 - y);
            // 8-bit rows are copied whole; 1- and 4-bit rows are unpacked one index at a time
            // through GetPixel.
            if (m_bitsPerPixel == 8) {
                std::memcpy(line, Row(y), size_t(m_width));
            } else {
                for (int x = 0; x < m_width; ++x) {
                    line[x] = uint8_t(GetPixel(x, y));
                }
            }
        }
        return image;
    }
    // Bottom-up BGR rows map onto BGR888 once the row order is flipped.
    if (m_bitsPerPixel == 24 && !IsCompressed() && m_rowsAligned) {
        QImage image(m_width, m_height, QImage::Format_BGR888);
        if (image.isNull()) {
            return {};
        }
        for (int y = 0; y < m_height; ++y) {
            std::memcpy(image.scanLine(m_height - 1 - y), Row(y), size_t(m_width) * 3);
        }
        return image;
    }
    // Compressed, 16- and 32-bit pictures go through a converted copy.
    SECDib copy;
    // This path also catches packed rows, since ConvertTo24 aligns them; the recursive call then
    // takes one of the branches above.
    if (!copy.CopyFrom(*this) || !copy.ConvertTo24()) {
        return {};
    }
    return copy.ToDeviceBitmap();
}
