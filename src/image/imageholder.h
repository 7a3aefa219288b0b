#pragma once

#include <memory>

#include <QList>
#include <QString>
#include <QtGui/qrgb.h>

#include "image/imageprogress.h"
#include "image/secraster.h"

class QIODevice;
class QImage;
class QPainter;

// The one way the program reaches a picture: loading by file ending or from a downloaded file,
// writing it as a JPEG, rotating, flipping, cropping, resampling, colour reduction and drawing. It
// owns at most one SECRaster and reports the progress of long operations to one callback.
//
// A failed read in Load, a failed colour reduction, and a progress callback that answers negatively
// during a read, a resample or a colour reduction end the whole user action with CSilentAbandon.
class CImageHolder {
public:
    CImageHolder();
    ~CImageHolder();
    CImageHolder(const CImageHolder&) = delete;
    CImageHolder& operator=(const CImageHolder&) = delete;

    void SetProgress(ImageProgressFunction callback, void* user);
    void Release();
    bool IsValid() const { return m_image != nullptr; }
    bool GetSize(int& width, int& height, int& bits) const;
    // The held picture, or null.
    const SECRaster* Image() const { return m_image.get(); }
    SECRaster* Image() { return m_image.get(); }

    // Reads a file chosen by its ending ("bmp", "dib" or "jpg", in any case); any other ending gives
    // false with the holder empty. A file that cannot be read abandons the action. A JPEG is turned
    // upright as its EXIF orientation asks. Then Normalise.
    bool Load(const QString& path);
    // A downloaded file: a JPEG is tried first, then a BMP. False when it is empty or neither reads
    // (the picture held before stays); then Normalise.
    bool LoadFromFile(QIODevice& file);
    // A deep copy of another holder's picture; false when it is empty.
    bool CopyFrom(const CImageHolder& other);
    // Writes the picture as a JPEG of this quality; the picture itself is not changed.
    bool SaveJpeg(const QString& path, int quality);

    // Pads to multiples of 4 first, so that the turned picture keeps whole 4-pixel columns.
    bool Rotate(bool clockwise);
    // Stretches a picture whose width or height is not a multiple of 4 to the next multiple of 4.
    bool PadToMultipleOf4();
    // Horizontal first, then vertical; either may be off.
    bool Flip(bool horizontal, bool vertical);
    // Converts to 24 bits when needed, then crops to the rectangle (right and bottom exclusive).
    bool Crop(int left, int top, int right, int bottom);
    bool Resample(int width, int height);
    // 24-bit pictures to an 8-bit picture with a palette of n colours (1 to 256).
    bool ReduceColors(int n);
    // 8-bit pictures to 24 bits through their colour table; 24-bit pictures are accepted as they are.
    bool ExpandTo24();
    // For screens of 8 bits or fewer: reduces the picture to the palette's size and maps it onto the
    // palette, giving an 8-bit picture whose colour table is that palette.
    bool PrepareForPalette(const QList<QRgb>& palette);
    // After every load: compressed, 1-, 4-, 16- and 32-bit pictures become 24-bit ones (8-bit ones in
    // the shared palette on a palette screen). True when the result is an uncompressed 8- or 24-bit
    // picture; a picture that cannot be converted is released.
    bool Normalise();

    // Draws the source rectangle (right and bottom exclusive, cut to the picture) stretched into the
    // destination rectangle. Palette pictures are drawn without smoothing, others smoothly scaled.
    void Draw(QPainter& painter, int srcLeft, int srcTop, int srcRight, int srcBottom, int dstLeft,
              int dstTop, int dstRight, int dstBottom) const;
    void DrawAt(QPainter& painter, int x, int y) const;

    // Replaces the picture by one built from a drawing surface (see SECRaster::FromDeviceBitmap).
    bool FromDeviceBitmap(const QImage& bitmap, const QList<QRgb>* palette = nullptr);
    // The picture as a drawing surface; null when empty.
    QImage ToDeviceBitmap() const;

private:
    SECProgress m_progress;
    std::unique_ptr<SECRaster> m_image;
};

// Maps a 24- or 8-bit picture onto a palette (nearest colour by the sum of squared channel
// differences, the first of equals winning) and returns the 8-bit result whose colour table is the
// palette. Used for palette screens.
bool MapToPalette(const SECRaster& source, const QList<QRgb>& palette, SECRaster& target);
