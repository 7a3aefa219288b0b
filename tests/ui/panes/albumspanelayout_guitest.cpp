// Where the albums pane puts its children, at the sizes a member gives the pane.
#include <gtest/gtest.h>

#include "ui/panes/albumspanelayout.h"

namespace {

// Fixed child sizes for every layout case. All buttons are 23 pixels high, the tree ends at x 144
// and the promotion line is 13 high.
AlbumsPaneSizes TemplateSizes()
{
    AlbumsPaneSizes sizes;
    sizes.webButton = {140, 23};
    sizes.favoritesButton = {120, 23};
    sizes.backupButton = {137, 23};
    sizes.optionsButton = {74, 23};
    sizes.animation = {132, 23};
    sizes.banner = {190, 35};
    sizes.createButton = {63, 23};
    sizes.editButton = {63, 23};
    sizes.deleteButton = {63, 23};
    sizes.treeRight = 144;
    sizes.promotionHeight = 13;
    return sizes;
}

// The top row starts at (8, 8) with 2 pixels between buttons: 8+140+2 gives 150, 150+120+2 gives
// 272, and 272+137+2 gives 411. The album buttons sit at 800-8-63 = 729, 25 pixels apart (23 plus
// 2).
TEST(AlbumsPaneLayout, TheButtonRowAndTheAlbumButtonsKeepTheirSizes)
{
    const AlbumsPaneLayout layout = LayOutAlbumsPane({800, 200}, TemplateSizes());
    EXPECT_EQ(layout.webButton, QRect(8, 8, 140, 23));
    EXPECT_EQ(layout.favoritesButton, QRect(150, 8, 120, 23));
    EXPECT_EQ(layout.backupButton, QRect(272, 8, 137, 23));
    EXPECT_EQ(layout.optionsButton, QRect(411, 8, 74, 23));
    EXPECT_EQ(layout.createButton, QRect(729, 70, 63, 23));
    EXPECT_EQ(layout.editButton, QRect(729, 95, 63, 23));
    EXPECT_EQ(layout.deleteButton, QRect(729, 120, 63, 23));
}

TEST(AlbumsPaneLayout, TheCornerTheListsAndThePromotionLineFollowThePane)
{
    struct Case {
        QSize pane;
        QRect animation;
        QRect banner;
        bool bannerFits;
        QRect tree;
        QRect list;
        QRect promotion;
        QPoint logo;
    };
    // At 800x200 the animation sits at 800-132 = 668 and the banner at 668-8-190 = 470. The list
    // runs from 152 to 721, 8 short of the album buttons at 729. The promotion line is at 200-15 =
    // 185, and the logo is 72 in from the right edge. The options button ends at 411+74 = 485: a
    // banner at 470 would overlap it, while one at 670 clears it.
    const Case cases[] = {
        {{800, 200},
         {668, 0, 132, 23},
         {470, 1, 190, 35},
         false,
         {8, 39, 136, 141},
         {152, 39, 569, 141},
         {0, 185, 800, 13},
         {728, 40}},
        // Wide enough for the banner beside the button row.
        {{1000, 200},
         {868, 0, 132, 23},
         {670, 1, 190, 35},
         true,
         {8, 39, 136, 141},
         {152, 39, 769, 141},
         {0, 185, 1000, 13},
         {928, 40}},
        {{600, 120},
         {468, 0, 132, 23},
         {270, 1, 190, 35},
         false,
         {8, 39, 136, 61},
         {152, 39, 369, 61},
         {0, 105, 600, 13},
         {528, 40}},
        // Too small for the lists: they shrink to nothing instead of turning inside out.
        {{100, 30},
         {-32, 0, 132, 23},
         {-230, 1, 190, 35},
         false,
         {8, 39, 136, 0},
         {152, 39, 0, 0},
         {0, 15, 100, 13},
         {28, 40}},
    };
    for (const Case& c : cases) {
        const AlbumsPaneLayout layout = LayOutAlbumsPane(c.pane, TemplateSizes());
        // Each failure is labelled with the pane size, such as "800x200".
        const std::string size = std::to_string(c.pane.width()) + "x" + std::to_string(c.pane.height());
        EXPECT_EQ(layout.animation, c.animation) << size;
        EXPECT_EQ(layout.banner, c.banner) << size;
        EXPECT_EQ(layout.bannerFits, c.bannerFits) << size;
        EXPECT_EQ(layout.tree, c.tree) << size;
        EXPECT_EQ(layout.list, c.list) << size;
        EXPECT_EQ(layout.promotion, c.promotion) << size;
        EXPECT_EQ(layout.logo, c.logo) << size;
    }
}

} // namespace
