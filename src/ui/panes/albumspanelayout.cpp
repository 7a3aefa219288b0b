#include "ui/panes/albumspanelayout.h"

#include <algorithm>

namespace {

// A rectangle from its edges, the right and bottom edges being the first pixel outside it.
QRect FromEdges(int left, int top, int right, int bottom)
{
    return QRect(left, top, std::max(0, right - left), std::max(0, bottom - top));
}

// The first pixel right of and below a rectangle.
int RightOf(const QRect& r)
{
    return r.x() + r.width();
}
int BottomOf(const QRect& r)
{
    return r.y() + r.height();
}

} // namespace

AlbumsPaneLayout LayOutAlbumsPane(QSize pane, const AlbumsPaneSizes& sizes)
{
    const int width = pane.width();
    const int height = pane.height();
    AlbumsPaneLayout layout;

    // The button row, each button 2 pixels after the one before.
    layout.webButton = QRect(QPoint(8, 8), sizes.webButton);
    layout.favoritesButton = QRect(QPoint(RightOf(layout.webButton) + 2, 8), sizes.favoritesButton);
    layout.backupButton = QRect(QPoint(RightOf(layout.favoritesButton) + 2, 8), sizes.backupButton);
    layout.optionsButton = QRect(QPoint(RightOf(layout.backupButton) + 2, 8), sizes.optionsButton);

    // The top right corner: the animation against the edge, the banner 8 pixels left of it.
    layout.animation = QRect(QPoint(width - sizes.animation.width(), 0), sizes.animation);
    layout.banner = QRect(QPoint(layout.animation.x() - 8 - sizes.banner.width(), 1), sizes.banner);
    layout.bannerFits = layout.banner.x() >= RightOf(layout.optionsButton) + 8;

    // The album buttons along the right edge.
    layout.createButton = QRect(QPoint(width - 8 - sizes.createButton.width(), 70), sizes.createButton);
    layout.editButton = QRect(QPoint(width - 8 - sizes.editButton.width(), BottomOf(layout.createButton) + 2),
                              sizes.editButton);
    layout.deleteButton = QRect(
        QPoint(width - 8 - sizes.deleteButton.width(), BottomOf(layout.editButton) + 2), sizes.deleteButton);

    // The tree and the list fill the height between the button row and the promotion line.
    const int top = BottomOf(layout.webButton) + 8;
    const int bottom = height - 20;
    layout.tree = FromEdges(8, top, sizes.treeRight, bottom);
    layout.list = FromEdges(RightOf(layout.tree) + 8, top, layout.createButton.x() - 8, bottom);

    layout.promotion = FromEdges(0, height - 2 - sizes.promotionHeight, width, height - 2);

    layout.logo = QPoint(RightOf(layout.animation) - kAlbumsPaneLogoSize.width(), layout.animation.y() + 40);
    return layout;
}
