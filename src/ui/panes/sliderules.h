#pragma once

#include <QList>
#include <QPoint>
#include <QRect>
#include <QStringList>
#include <QUrl>

#include "community/photo.h"

// The arithmetic of the thumbnail grid, kept apart from the windows so that each rule can be checked
// on its own numbers.

// How the cells of one album fill the view's width.
struct SlideGrid {
    int cellsPerRow = 1;
    int rows = 0;
    // The space left of every column and right of the last one.
    int gap = 0;
};

// The grid for this many cells in a view of this client width. Sizes below 1 count as 1.
SlideGrid ArrangeSlides(int clientWidth, int cellWidth, int count);

// Where cell `index` sits in the grid's own coordinates (before scrolling).
QPoint SlidePosition(const SlideGrid& grid, int index, int cellWidth, int cellHeight);

// The insertion mark for a drag at `contentPos` (grid coordinates, scrolling included): x is the
// column, y the row. The mark sits before the cell at row x cells per row + column; past the last
// cell it sits right after the last cell, also when the last row is full. (-1, -1) when there are no
// cells to insert between.
QPoint SlideInsertionMark(const SlideGrid& grid, QPoint contentPos, int count, int cellWidth, int cellHeight);

// The place the mark stands for: the index of the cell it precedes (the count when after the last).
int SlideInsertionIndex(const SlideGrid& grid, QPoint mark);

// The x of the mark's line for a column.
int SlideMarkX(const SlideGrid& grid, int column, int cellWidth);

// The place a slide dragged from `source` takes when dropped at insertion index `insertion`: once the
// slide has left its place, every later place moves up by one.
int SlideDropTarget(int source, int insertion);

// Where a picture of this size is drawn inside a cell: fitted into the 100 x 75 box at (13, 13),
// never enlarged, centred. The empty box when the size is not positive.
QRect FitThumbnail(int width, int height);

// Moves the photo at place `from` to place `to` by handing out position values: the photos in
// between shift by one place and take their neighbour's old value, the moved photo takes the old value
// of the photo at `to`. Returns the changed records in the order they changed, the moved one last;
// empty when a place is outside the list or the two are the same.
CPhotoList ReorderedPhotos(const CPhotoList& photos, int from, int to);

// The files among dropped urls that the add-photos flow takes: JPEG (".jpg") and BMP (".bmp") files
// on this computer, in the order given.
QStringList DroppedPictureFiles(const QList<QUrl>& urls);
