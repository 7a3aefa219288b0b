#pragma once

#include <QColor>
#include <QImage>
#include <QString>

// The artwork compiled into the program, reached by the numbers the windows know it by.

// Bitmap number n ("bitmaps/n.bmp"); a null image when there is none.
QImage LoadBitmapResource(int id);
// A named bitmap that has no number ("bitmaps/<name>.bmp").
QImage LoadBitmapResource(const QString& name);
// The resource path of animation number n, for QMovie.
QString AnimationResourcePath(int id);

// A colour written 0xBBGGRR, as the windows give them (0x0000FF is pure red).
QColor ColorFromBbggrr(quint32 value);
// A copy of the image in which every pixel of exactly the key colour has the replacement colour.
QImage ReplaceColor(const QImage& image, QColor key, QColor replacement);
