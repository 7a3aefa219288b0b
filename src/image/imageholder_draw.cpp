// Drawing a held picture, and mapping pictures onto a palette for palette screens.
#include "imageholder.h"

#include <array>
#include <cstring>
#include <unordered_map>

#include <QImage>
#include <QPainter>

namespace {

// The part of a picture that is drawn, top row first, without converting the rest of it.
QImage SourceRectangle(const SECRaster& image, int left, int top, int width, int height)
{
    // The fast path below copies only the requested rows; any other layout converts the whole
    // picture once and cuts the rectangle out of that.
    const int bits = image.BitsPerPixel();
    if (image.IsCompressed() || (bits != 8 && bits != 24)) {
        return image.ToDeviceBitmap().copy(left, top, width, height);
    }
    // Format_BGR888 takes the held bytes in their blue, green, red order, so 24-bit rows can be
    // copied as they are.
    QImage part(width, height, bits == 8 ? QImage::Format_Indexed8 : QImage::Format_BGR888);
    if (part.isNull()) {
        return part;
    }
    if (bits == 8) {
        QList<QRgb> colours;
        colours.reserve(256);
        for (const SECRgbQuad& entry : image.ColorTable()) {
            colours.append(qRgb(entry.red, entry.green, entry.blue));
        }
        part.setColorTable(colours);
    }
    const size_t bytes = size_t(bits / 8);
    for (int y = 0; y < height; ++y) {
        // Row 0 is the bottom row: with a height of 100 and top 10, output row 0 comes from held
        // row 89.
        const uint8_t* row = image.Row(image.Height() - 1 - (top + y));
        std::memcpy(part.scanLine(y), row + size_t(left) * bytes, size_t(width) * bytes);
    }
    return part;
}

// Finds the palette entry nearest to a colour by the sum of squared channel differences; the
// strict comparison keeps the first of equal entries.
class CNearestColor {
public:
    explicit CNearestColor(const QList<QRgb>& palette) : m_palette(palette) {}
    uint8_t operator()(int blue, int green, int red) const
    {
        int best = 0;
        int bestDistance = INT32_MAX;
        // Only the first 256 entries are searched, so the returned index always fits in a byte.
        const int count = int(std::min<qsizetype>(m_palette.size(), 256));
        for (int i = 0; i < count; ++i) {
            const int db = blue - qBlue(m_palette[i]);
            const int dg = green - qGreen(m_palette[i]);
            const int dr = red - qRed(m_palette[i]);
            const int distance = db * db + dg * dg + dr * dr;
            if (distance < bestDistance) {
                bestDistance = distance;
                best = i;
            }
        }
        return uint8_t(best);
    }

private:
    // Only a reference is kept, so the palette must outlive this object.
    const QList<QRgb>& m_palette;
};

} // namespace

void CImageHolder::Draw(QPainter& painter, int srcLeft, int srcTop, int srcRight, int srcBottom, int dstLeft,
                        int dstTop, int dstRight, int dstBottom) const
{
    if (!m_image || m_image->IsEmpty()) {
        return;
    }
    // The source is cut to the picture: a width of 100 with srcLeft -5 and srcRight 150 draws
    // columns 0 to 99.
    const int left = std::clamp(srcLeft, 0, m_image->Width());
    const int top = std::clamp(srcTop, 0, m_image->Height());
    const int width = std::min(m_image->Width(), srcRight) - left;
    const int height = std::min(m_image->Height(), srcBottom) - top;
    if (width <= 0 || height <= 0) {
        return;
    }
    const QImage part = SourceRectangle(*m_image, left, top, width, height);
    if (part.isNull()) {
        return;
    }
    // Palette pictures keep their exact colours; photos are scaled smoothly.
    const bool palette = !m_image->Palette().isEmpty();
    // Saving and restoring keeps the smoothing hint from leaking into the caller's later drawing.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !palette);
    painter.drawImage(QRect(dstLeft, dstTop, dstRight - dstLeft, dstBottom - dstTop), part);
    painter.restore();
}

void CImageHolder::DrawAt(QPainter& painter, int x, int y) const
{
    if (!m_image) {
        return;
    }
    const int width = m_image->Width();
    const int height = m_image->Height();
    // Source and destination are the same size, so the picture is drawn unscaled with its top-left
    // corner at x, y.
    Draw(painter, 0, 0, width, height, x, y, x + width, y + height);
}

bool MapToPalette(const SECRaster& source, const QList<QRgb>& palette, SECRaster& target)
{
    const int bits = source.BitsPerPixel();
    if (palette.isEmpty() || source.IsCompressed() || (bits != 8 && bits != 24) ||
        !target.Create(source.Width(), source.Height(), 8)) {
        return false;
    }
    const int count = int(std::min<qsizetype>(palette.size(), 256));
    // Entries past the palette's size stay zero, while SetColorTable is told only the real count.
    std::array<SECRgbQuad, 256> table{};
    for (int i = 0; i < count; ++i) {
        table[size_t(i)] = {uint8_t(qBlue(palette[i])), uint8_t(qGreen(palette[i])),
                            uint8_t(qRed(palette[i])), 0};
    }
    target.SetColorTable(table.data(), count);
    const CNearestColor nearest(palette);
    const int width = source.Width();
    if (bits == 8) {
        // An 8-bit source needs only one search per colour-table entry, after which each pixel
        // becomes a table lookup.
        std::array<uint8_t, 256> remap{};
        for (size_t i = 0; i < remap.size(); ++i) {
            const SECRgbQuad& entry = source.ColorTable()[i];
            remap[i] = nearest(entry.blue, entry.green, entry.red);
        }
        for (int y = 0; y < source.Height(); ++y) {
            const uint8_t* in = source.Row(y);
            uint8_t* out = target.Row(y);
            for (int x = 0; x < width; ++x) {
                out[x] = remap[in[x]];
            }
        }
        return true;
    }
    // Each distinct colour is looked up once.
    std::unordered_map<uint32_t, uint8_t> known;
    for (int y = 0; y < source.Height(); ++y) {
        const uint8_t* in = source.Row(y);
        uint8_t* out = target.Row(y);
        for (int x = 0; x < width; ++x, in += 3) {
            // Blue, green and red are packed into one key, e.g. blue 1, green 2, red 3 give
            // 0x030201.
            const uint32_t key = uint32_t(in[0]) | uint32_t(in[1]) << 8 | uint32_t(in[2]) << 16;
            auto found = known.find(key);
            if (found == known.end()) {
                found = known.emplace(key, nearest(in[0], in[1], in[2])).first;
            }
            out[x] = found->second;
        }
    }
    return true;
}
