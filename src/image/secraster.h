#pragma once

#include <array>
#include <cstdint>

#include <QList>
#include <QString>
#include <QtGui/qrgb.h>

#include "image/imageprogress.h"
#include "image/secblock.h"

class QIODevice;
class QImage;

// One colour-table entry as bitmaps store it: blue, green, red, then a zero byte.
struct SECRgbQuad {
    uint8_t blue = 0;
    uint8_t green = 0;
    uint8_t red = 0;
    uint8_t reserved = 0;
    friend bool operator==(const SECRgbQuad&, const SECRgbQuad&) = default;
};

// The 40-byte information header of a bitmap, field by field.
struct SECBitmapInfoHeader {
    uint32_t size = 0; // 0 while the image has no header yet
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 0;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t sizeImage = 0;
    int32_t xPelsPerMeter = 0;
    int32_t yPelsPerMeter = 0;
    uint32_t clrUsed = 0;
    uint32_t clrImportant = 0;
};

// Compression values of the information header.
enum : uint32_t { kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiBitfields = 3 };

// A picture in memory as a device-independent bitmap: an information header, a colour table of the
// full count for its depth, and the pixel rows, bottom row first, each padded to 4 bytes (or packed
// one after another while the rows-aligned flag is off). 24-bit pixels are blue, green, red.
// SECDib and SECJpeg add the two file formats; CImageHolder is how the rest of the program uses it.
class SECRaster {
public:
    // The largest picture we agree to hold. Files claiming more are refused instead of allocated.
    // 2^27 pixels (134 million, about 400 MB at 24 bits) still takes the photos of the largest
    // cameras members use (some 100 million pixels); a small file may claim that much, but no more.
    static constexpr int kMaxDimension = 65535;
    static constexpr int64_t kMaxPixels = int64_t(1) << 27;

    SECRaster();
    virtual ~SECRaster();
    SECRaster(const SECRaster&) = delete;
    SECRaster& operator=(const SECRaster&) = delete;

    // --- The format plumbing.
    // Rebuilds the drawing palette from the colour table (none for 24 bits).
    virtual bool BuildPalette();
    virtual bool ReadFromPath(const QString& path, const SECProgress& progress = {});
    // The safe read: on failure (or an abandon) the previous picture is kept.
    virtual bool ReadFromFile(QIODevice& file, const SECProgress& progress = {});
    // Writes through a temporary file that replaces the target only when the whole write succeeded.
    virtual bool WriteToPath(const QString& path);
    virtual bool WriteToFile(QIODevice& file);
    // Frees pixels, header and palette.
    virtual void Reset();
    // Palette, row alignment and header after a format reader filled the pixels.
    virtual bool FinishRead();
    virtual bool BeforeWrite() { return true; }
    virtual bool AfterWrite() { return true; }
    virtual bool WriteBody(QIODevice& file) = 0;
    virtual bool ReadBody(QIODevice& file, const SECProgress& progress) = 0;

    // --- Rows and pixels.
    static int AlignedRowLength(int bits, int width);
    static int PackedRowLength(int bits, int width);
    // Packed rows to 4-byte aligned rows in place, and back.
    bool AlignRows();
    bool PackRows();
    // 1- and 4-bit images only; y counts rows in storage order (0 is the bottom row). Other depths
    // and positions outside the image read as 0 and write nothing.
    int GetPixel(int x, int y) const;
    void SetPixel(int x, int y, int index);

    // A blank image (zero pixels, black colour table) of 1, 4, 8, 16, 24 or 32 bits.
    bool Create(int width, int height, int bits);
    bool CopyFrom(const SECRaster& other);
    // Moves the whole picture out of other, which is left empty.
    void TakeFrom(SECRaster& other);
    // Rebuilds the picture from a drawing surface: 8-bit indexed images (with their own colour table,
    // or the palette given) and true-colour images (as 24 bits). Others are refused.
    bool FromDeviceBitmap(const QImage& bitmap, const QList<QRgb>* palette = nullptr);
    // The picture as a drawing surface: indexed for 8 bits or fewer, 24-bit BGR otherwise. Null for
    // an empty image.
    QImage ToDeviceBitmap() const;
    // The colour table from a list of colours (images of at most 8 bits), then BuildPalette.
    bool SetPaletteFromGdi(const QList<QRgb>& palette);
    // A colour table of `count` used entries (the rest black) for an 8-bit or smaller picture; the
    // colour count and the header's colours-used values become `count`.
    bool SetColorTable(const SECRgbQuad* entries, int count);

    // --- Transforms (rows are aligned first).
    bool Rotate(bool clockwise);
    // 24-bit images only. x, y, w and h in display terms (y from the top); see the .cpp for rounding.
    bool Crop(int x, int y, int w, int h);
    bool FlipHorizontal();
    bool FlipVertical();

    // --- Depth conversion.
    // True when the picture is compressed or of a depth the rest of the program does not handle
    // (1, 4, 16 or 32 bits): such a picture must be converted after reading.
    bool NeedsConversion() const;
    // Converts any readable picture (1 to 32 bits, RLE4, RLE8, bit fields) to 24 bits.
    bool ConvertTo24();
    // The 24-bit colour of a pixel (display coordinates are not used: y in storage order).
    SECRgbQuad ColorAt(int x, int y) const;

    // --- State.
    bool IsEmpty() const { return m_pixels.IsEmpty(); }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int BitsPerPixel() const { return m_bitsPerPixel; }
    int ColorCount() const { return m_colorCount; }
    bool RowsAligned() const { return m_rowsAligned; }
    bool IsCompressed() const { return m_header.compression == kBiRle8 || m_header.compression == kBiRle4; }
    bool DiffersFromDisplay() const { return m_differsFromDisplay; }
    int DisplayBitsPerPixel() const { return m_displayBitsPerPixel; }
    const SECBitmapInfoHeader& Header() const { return m_header; }
    const std::array<SECRgbQuad, 256>& ColorTable() const { return m_colorTable; }
    const QList<QRgb>& Palette() const { return m_palette; }
    const SECBlock& PixelBlock() const { return m_pixels; }
    // The current row length: aligned or packed, as the flag says.
    int RowLength() const;
    // A row in storage order; the image must be uncompressed and y inside it.
    uint8_t* Row(int y);
    const uint8_t* Row(int y) const;
    // Colour masks of 16- and 32-bit pictures (red, green, blue).
    const std::array<uint32_t, 3>& BitMasks() const { return m_masks; }
    void SetQuantizeOnReadColors(int colors) { m_quantizeOnReadColors = colors; }
    int QuantizeOnReadColors() const { return m_quantizeOnReadColors; }

    // True when a picture of these dimensions may be held.
    static bool IsAcceptableSize(int64_t width, int64_t height);

protected:
    // Sets the size fields and the header for a new uncompressed picture and allocates its zeroed,
    // aligned rows. The colour count is 2, 16 or 256 for 1, 4 or 8 bits.
    bool Allocate(int width, int height, int bits);
    // Fills the header from the size fields (after a reader that did not supply one).
    void FillHeader();
    void SetDefaultMasks();

    int m_bitsPerPixel = 0;
    int m_displayBitsPerPixel = 0;
    bool m_rowsAligned = true;
    int m_width = 0;
    int m_height = 0;
    int m_colorCount = 0;
    int m_quantizeOnReadColors = 0;
    QList<QRgb> m_palette;
    SECBlock m_pixels;
    SECBitmapInfoHeader m_header;
    std::array<SECRgbQuad, 256> m_colorTable{};
    std::array<uint32_t, 3> m_masks{};
    bool m_differsFromDisplay = false;
};
