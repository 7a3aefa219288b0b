/*
 * Loads the compiled-in bitmaps and animations by number or name, registering the resource bundle
 * once on first use. Also offers two colour helpers for working with that artwork.
 */
#include "ui/controls/uiresources.h"

#include <QFile>

using namespace Qt::StringLiterals;

// The artwork lives in a static library: its resources register only when something names them. (The
// registration must be named outside any namespace.)
static bool RegisterResources()
{
    Q_INIT_RESOURCE(albrevo);
    return true;
}

static void EnsureResources()
{
    // A function-local static runs the registration only on the first call.
    static const bool registered = RegisterResources();
    Q_UNUSED(registered);
}

QImage LoadBitmapResource(int id)
{
    // For example, 12 becomes ":/bitmaps/12.bmp".
    return LoadBitmapResource(QString::number(id));
}

QImage LoadBitmapResource(const QString& name)
{
    EnsureResources();
    QImage image(u":/bitmaps/"_s + name + u".bmp"_s);
    // Loaded bitmaps come back as RGB32, so per-pixel code such as ReplaceColor sees four bytes
    // per pixel.
    return image.isNull() ? image : image.convertToFormat(QImage::Format_RGB32);
}

QString AnimationResourcePath(int id)
{
    EnsureResources();
    return u":/animations/"_s + QString::number(id) + u".gif"_s;
}

QColor ColorFromBbggrr(quint32 value)
{
    // Example: 0x123456 gives red 0x56, green 0x34 and blue 0x12.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

QImage ReplaceColor(const QImage& image, QColor key, QColor replacement)
{
    QImage result = image.convertToFormat(QImage::Format_RGB32);
    // Only the colour bits are compared, so alpha is ignored on both sides; pixels that are
    // written are made opaque.
    const QRgb from = key.rgb() & 0xFFFFFF;
    const QRgb to = replacement.rgb() | 0xFF000000;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == from) {
                line[x] = to;
            }
        }
    }
    return result;
}
