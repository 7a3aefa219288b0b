#include "ui/panes/sliderules.h"

#include <algorithm>
#include <cmath>

#include <QFileInfo>

namespace {

// The box a thumbnail is fitted into, and where it sits in the cell.
constexpr int kBoxWidth = 100;
constexpr int kBoxHeight = 75;
constexpr int kBoxLeft = 13;
constexpr int kBoxTop = 13;

} // namespace

SlideGrid ArrangeSlides(int clientWidth, int cellWidth, int count)
{
    cellWidth = std::max(cellWidth, 1);
    clientWidth = std::max(clientWidth, 0);
    count = std::max(count, 0);
    SlideGrid grid;
    grid.cellsPerRow = std::max(clientWidth / cellWidth, 1);
    grid.rows = (count + grid.cellsPerRow - 1) / grid.cellsPerRow;
    // A view narrower than one cell leaves no room on either side.
    grid.gap = std::max((clientWidth - grid.cellsPerRow * cellWidth) / (grid.cellsPerRow + 1), 0);
    return grid;
}

QPoint SlidePosition(const SlideGrid& grid, int index, int cellWidth, int cellHeight)
{
    const int column = index % grid.cellsPerRow;
    const int row = index / grid.cellsPerRow;
    return {grid.gap + column * (grid.gap + cellWidth), row * cellHeight};
}

QPoint SlideInsertionMark(const SlideGrid& grid, QPoint contentPos, int count, int cellWidth, int cellHeight)
{
    if (count <= 0 || grid.rows <= 0) {
        return {-1, -1};
    }
    cellWidth = std::max(cellWidth, 1);
    cellHeight = std::max(cellHeight, 1);
    const int row = std::max(contentPos.y(), 0) / cellHeight;
    // The mark goes to the gap nearest to the pointer: past the middle of a cell means after it.
    const double between = double(contentPos.x() - cellWidth / 2 - grid.gap) / double(grid.gap + cellWidth);
    const int column = std::clamp(int(std::ceil(between)), 0, grid.cellsPerRow);
    if (row * grid.cellsPerRow + column < count) {
        return {column, row};
    }
    // Past the last cell: right after it, which is the end of the last row when that row is full.
    const int lastRow = grid.rows - 1;
    return {count - lastRow * grid.cellsPerRow, lastRow};
}

int SlideInsertionIndex(const SlideGrid& grid, QPoint mark)
{
    return mark.y() * grid.cellsPerRow + mark.x();
}

int SlideMarkX(const SlideGrid& grid, int column, int cellWidth)
{
    return column * (grid.gap + cellWidth) + grid.gap / 2;
}

int SlideDropTarget(int source, int insertion)
{
    return source < insertion ? insertion - 1 : insertion;
}

QRect FitThumbnail(int width, int height)
{
    if (width <= 0 || height <= 0) {
        return QRect(kBoxLeft, kBoxTop, kBoxWidth, kBoxHeight);
    }
    // Whole-number arithmetic, so that a picture of exactly the box's proportions fills it exactly.
    qint64 drawnWidth = width;
    qint64 drawnHeight = height;
    if (width > kBoxWidth || height > kBoxHeight) {
        if (qint64(kBoxWidth) * height <= qint64(kBoxHeight) * width) {
            drawnWidth = kBoxWidth;
            drawnHeight = qint64(height) * kBoxWidth / width;
        } else {
            drawnHeight = kBoxHeight;
            drawnWidth = qint64(width) * kBoxHeight / height;
        }
    }
    const int left = int((kBoxWidth - drawnWidth) / 2) + kBoxLeft;
    const int top = int((kBoxHeight - drawnHeight) / 2) + kBoxTop;
    return QRect(left, top, int(drawnWidth), int(drawnHeight));
}

CPhotoList ReorderedPhotos(const CPhotoList& photos, int from, int to)
{
    const int count = int(photos.size());
    if (from == to || from < 0 || to < 0 || from >= count || to >= count) {
        return {};
    }
    CPhotoList changed;
    if (to < from) {
        for (int i = to; i < from; ++i) {
            CPhoto shifted = photos[i];
            shifted.position = photos[i + 1].position;
            changed.append(shifted);
        }
    } else {
        for (int i = to; i > from; --i) {
            CPhoto shifted = photos[i];
            shifted.position = photos[i - 1].position;
            changed.append(shifted);
        }
    }
    CPhoto moved = photos[from];
    moved.position = photos[to].position;
    changed.append(moved);
    return changed;
}

QStringList DroppedPictureFiles(const QList<QUrl>& urls)
{
    QStringList files;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) {
            continue;
        }
        const QString path = url.toLocalFile();
        const QString ending = path.right(4).toLower();
        if ((ending == QStringLiteral(".jpg") || ending == QStringLiteral(".bmp")) &&
            QFileInfo(path).isFile()) {
            files.append(path);
        }
    }
    return files;
}
