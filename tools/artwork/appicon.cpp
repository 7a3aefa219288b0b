// The program's icon for the desktop: a blue tile holding a photo print (a hill under the sun) with the
// community's orange dot, drawn at every size the freedesktop icon theme lists. The small sizes leave
// out the dot and thicken the print's border, so that the picture still reads at 16 pixels.

#include "appicon.h"

#include <cstdio>

#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

using namespace Qt::StringLiterals;

namespace {

const QColor kTileTop(66, 135, 232);
const QColor kTileBottom(31, 79, 154);
const QColor kPrint(251, 251, 250);
const QColor kSkyTop(133, 193, 233);
const QColor kSkyBottom(214, 234, 248);
const QColor kHill(46, 158, 79);
const QColor kHillBack(88, 186, 110);
const QColor kSun(244, 197, 66);
const QColor kDot(243, 156, 18);

// Draws the icon into a square of side `size`, on a transparent background. The design is laid out on
// a grid of 64 units.
void DrawIcon(QPainter& p, int size)
{
    const bool small = size < 32;
    p.scale(size / 64.0, size / 64.0);

    QLinearGradient tile(0, 0, 0, 64);
    tile.setColorAt(0, kTileTop);
    tile.setColorAt(1, kTileBottom);
    p.setPen(Qt::NoPen);
    p.setBrush(tile);
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The print, turned a little, with its white border.
    p.save();
    p.translate(32, 33);
    p.rotate(small ? 0 : -6);
    const QRectF print(-23, -19, 46, 38);
    p.setBrush(kPrint);
    p.drawRoundedRect(print, 2.5, 2.5);
    const qreal border = small ? 5 : 4;
    const QRectF picture = print.adjusted(border, border, -border, -border);
    QLinearGradient sky(0, picture.top(), 0, picture.bottom());
    sky.setColorAt(0, kSkyTop);
    sky.setColorAt(1, kSkyBottom);
    p.setBrush(sky);
    p.drawRect(picture);
    p.setClipRect(picture);
    p.setBrush(kSun);
    p.drawEllipse(QPointF(picture.left() + picture.width() * 0.30, picture.top() + picture.height() * 0.32),
                  picture.height() * 0.2, picture.height() * 0.2);
    QPainterPath back;
    back.moveTo(picture.left(), picture.bottom());
    back.cubicTo(picture.left() + 10, picture.top() + 8, picture.center().x(), picture.top() + 10,
                 picture.right(), picture.center().y() + 2);
    back.lineTo(picture.bottomRight());
    back.closeSubpath();
    p.setBrush(kHillBack);
    p.drawPath(back);
    QPainterPath front;
    front.moveTo(picture.left(), picture.bottom() - 4);
    front.cubicTo(picture.center().x() - 4, picture.center().y() + 2, picture.center().x() + 8,
                  picture.bottom() - 2, picture.right(), picture.center().y() + 4);
    front.lineTo(picture.bottomRight());
    front.lineTo(picture.bottomLeft());
    front.closeSubpath();
    p.setBrush(kHill);
    p.drawPath(front);
    p.restore();

    if (!small) {
        // The community's mark: an orange dot in a white ring at the lower right.
        p.setBrush(kPrint);
        p.drawEllipse(QPointF(50, 50), 9, 9);
        p.setBrush(kDot);
        p.drawEllipse(QPointF(50, 50), 5.5, 5.5);
    }
}

} // namespace

int SaveAppIcons(const QString& folder, const QString& name)
{
    int failures = 0;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        DrawIcon(painter, size);
        painter.end();
        const QString dir = u"%1/%2x%2/apps"_s.arg(folder).arg(size);
        const QString path = dir + u'/' + name + u".png"_s;
        if (!QDir().mkpath(dir) || !image.save(path, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            ++failures;
        }
    }
    return failures;
}
