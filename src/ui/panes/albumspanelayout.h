#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

// Where the children of the albums pane go. The pane places them by fixed rules in pixels of its
// client area, on creation and on every resize: the button row along the top, the busy animation and
// the picture promotion in the top right corner, the tree and the album list filling the height, the
// album buttons along the right edge and the text promotion line across the bottom.

// The sizes the children have in the pane's template, in pixels.
struct AlbumsPaneSizes {
    QSize webButton;
    QSize favoritesButton;
    QSize backupButton;
    QSize optionsButton;
    QSize animation;
    QSize banner;
    QSize createButton;
    QSize editButton;
    QSize deleteButton;
    // The tree keeps the right edge the template gives it; only its other edges follow the pane.
    int treeRight = 0;
    int promotionHeight = 0;
};

struct AlbumsPaneLayout {
    QRect webButton;
    QRect favoritesButton;
    QRect backupButton;
    QRect optionsButton;
    QRect animation;
    QRect banner;
    // False when the pane is too narrow for the banner beside the button row: it is then hidden
    // rather than shown in slivers behind the buttons.
    bool bannerFits = true;
    QRect tree;
    QRect list;
    QRect createButton;
    QRect editButton;
    QRect deleteButton;
    QRect promotion;
    // The top-left corner of the painted logo.
    QPoint logo;
};

// The logo's size: it is painted, not a child.
inline constexpr QSize kAlbumsPaneLogoSize{72, 21};

// The rectangles for a pane of this size. A stretched child never gets a negative width or height;
// in a pane too small for it, it shrinks to nothing.
AlbumsPaneLayout LayOutAlbumsPane(QSize pane, const AlbumsPaneSizes& sizes);
