// The arithmetic of the thumbnail grid, the insertion mark, the fitted thumbnails, the new positions
// of a reorder, and the texts cut to their boxes.
#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QUrl>

#include "support/testenvironment.h"
#include "support/testfiles.h"
#include "ui/panes/panephotodlg.h"
#include "ui/panes/sliderules.h"
#include "ui/panes/slidewnd.h"

using namespace Qt::StringLiterals;

namespace {

// Cell size shared by every case below; at a width of 400 pixels, three cells take 378 of them.
constexpr int kW = 126;
constexpr int kH = 116;

// Builds count photos with IDs 100, 101, … and positions 10, 20, …, so photo 100 + i sits at 10 ×
// (i + 1) and a reorder's expected positions can be read straight off its neighbours.
CPhotoList Photos(int count)
{
    CPhotoList photos;
    for (int i = 0; i < count; ++i) {
        CPhoto photo;
        photo.photoId = 100 + i;
        photo.position = 10 * (i + 1);
        photos.append(photo);
    }
    return photos;
}

} // namespace

TEST(SlideRulesTest, GridFillsTheWidthAndCellsCarryTheGap)
{
    // Three cells of 126 use 378 of the 400 pixels. The expected gap of 5 is the widest
    // whole-pixel gap that fits four times into the 22 left over. Seven slides at three per row
    // need three rows.
    const SlideGrid grid = ArrangeSlides(400, kW, 7);
    EXPECT_EQ(grid.cellsPerRow, 3);
    EXPECT_EQ(grid.rows, 3);
    EXPECT_EQ(grid.gap, 5);
    // Index 4 is row 1, column 1: x = 5 + 1 × (126 + 5) = 136 and y = 1 × 116 = 116. The point is
    // the cell's top-left corner, with a gap counted before each column.
    EXPECT_EQ(SlidePosition(grid, 4, kW, kH), QPoint(136, 116));
    EXPECT_EQ(SlidePosition(grid, 0, kW, kH), QPoint(5, 0));

    // Narrower than one cell: still one column, without a negative gap.
    const SlideGrid narrow = ArrangeSlides(60, kW, 2);
    EXPECT_EQ(narrow.cellsPerRow, 1);
    EXPECT_EQ(narrow.rows, 2);
    EXPECT_EQ(narrow.gap, 0);
    // No slides give no rows, even though the width holds three cells.
    EXPECT_EQ(ArrangeSlides(400, kW, 0).rows, 0);
}

TEST(SlideRulesTest, InsertionMarkAndTheTargetItGives)
{
    // at is the pointer in grid pixels. mark is the expected (column, row) of the insertion line,
    // where a column equal to the row's cell count means after its last cell. target is the index
    // the dragged slide ends on.
    struct Case {
        const char* name;
        int count;
        QPoint at;
        QPoint mark;
        int source;
        int target;
    };
    // 400 pixels: 3 per row, gap 5; cells start at x = 5, 136 and 267.
    const Case cases[] = {
        {"left half of place 5 (index 4), dragging index 1", 10, {140, 130}, {1, 1}, 1, 3},
        {"right half of a cell means after it", 10, {250, 10}, {2, 0}, 4, 2},
        {"left of the first cell", 10, {0, 0}, {0, 0}, 3, 0},
        {"past a full last row: after the last cell", 6, {300, 400}, {3, 1}, 0, 5},
        {"right end of a full last row", 6, {390, 150}, {3, 1}, 2, 5},
        {"below a partly filled last row", 5, {10, 500}, {2, 1}, 0, 4},
        {"after the last of a partly filled row", 5, {390, 130}, {2, 1}, 1, 4},
    };
    // A mark (c, r) stands for insertion index r × 3 + c. In the first case (1, 1) gives 4; the
    // dragged index 1 lies before it, so taking it out shifts the target down to 3. A source after
    // the insertion point keeps the index, as in the second case: (2, 0) gives 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SlideGrid grid = ArrangeSlides(400, kW, c.count);
        const QPoint mark = SlideInsertionMark(grid, c.at, c.count, kW, kH);
        EXPECT_EQ(mark, c.mark);
        EXPECT_EQ(SlideDropTarget(c.source, SlideInsertionIndex(grid, mark)), c.target);
    }
    // An album with no slides has no place to insert, shown as (-1, -1).
    EXPECT_EQ(SlideInsertionMark(ArrangeSlides(400, kW, 0), {10, 10}, 0, kW, kH), QPoint(-1, -1));
    // Column 1's line sits in the 5-pixel gap between x = 131, where cell 0 ends, and x = 136,
    // where cell 1 begins.
    EXPECT_EQ(SlideMarkX(ArrangeSlides(400, kW, 6), 1, kW), 133);
}

TEST(SlideRulesTest, ThumbnailsFitTheBoxWithoutGrowing)
{
    struct Case {
        int width;
        int height;
        QRect drawn;
    };
    // The box is 100 × 75 at (13, 13), centred in the 126-pixel cell. 640 × 480 scales down
    // exactly. 50 × 50 keeps its size and is centred: 13 + 25 = 38 across and 13 + 12 = 25 down.
    // 480 × 640 becomes 56 × 75 (480 × 75 / 640 = 56.25) at x = 13 + 22 = 35. A 0 × 0 picture gets
    // the whole box.
    const Case cases[] = {
        {640, 480, {13, 13, 100, 75}}, {50, 50, {38, 25, 50, 50}}, {480, 640, {35, 13, 56, 75}},
        {1000, 10, {13, 50, 100, 1}},  {0, 0, {13, 13, 100, 75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        EXPECT_EQ(FitThumbnail(c.width, c.height), c.drawn);
    }
}

TEST(SlideRulesTest, ReorderHandsOutTheNeighboursPositions)
{
    const CPhotoList photos = Photos(6);
    struct Case {
        int from;
        int to;
        // (photo ID, new position) in the order sent.
        QList<std::pair<int, int>> sent;
    };
    // Moving index 1 to 3: photos 102 and 103 step back one place and take the positions of the
    // photo before them, and 101 takes 103's old 40. Photos are sent from the far end toward the
    // source, with the moved photo last. A move to its own place, or from or to outside 0..5,
    // sends nothing.
    const Case cases[] = {
        {1, 3, {{103, 30}, {102, 20}, {101, 40}}},
        {4, 1, {{101, 30}, {102, 40}, {103, 50}, {104, 20}}},
        {0, 5, {{105, 50}, {104, 40}, {103, 30}, {102, 20}, {101, 10}, {100, 60}}},
        {2, 2, {}},
        {-1, 2, {}},
        {1, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to);
        QList<std::pair<int, int>> sent;
        for (const CPhoto& photo : ReorderedPhotos(photos, c.from, c.to)) {
            sent.append({photo.photoId, photo.position});
        }
        EXPECT_EQ(sent, c.sent);
    }
}

TEST(SlideRulesTest, TextsEndWithAnEllipsisWhenTheyDoNotFit)
{
    // Every line must fit the cell's title box in both height and width, and a title too long for
    // it ends its last line with an ellipsis.
    const QFontMetrics metrics(SlideFont());
    const QRect box = CSlideWnd::TitleRect();
    EXPECT_EQ(SlideTitleLines(u"Beach"_s, metrics, box), QStringList{u"Beach"_s});

    const QString longTitle = u"A very long title of a photo taken on the promenade at sunset in August"_s;
    const QStringList lines = SlideTitleLines(longTitle, metrics, box);
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_LE(lines.size() * metrics.lineSpacing(), box.height());
    EXPECT_TRUE(lines.last().endsWith(u'…')) << lines.join(u'|').toStdString();
    for (const QString& line : lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), box.width()) << line.toStdString();
    }

    const QFontMetrics caption(CPanePhotoDlg::CaptionFont());
    // A caption is one line: the newline becomes a space, as the start "Morning walk with" shows,
    // and the rest is cut to 120 pixels with an ellipsis. A text that fits comes back unchanged.
    const QString shown =
        ElidedLine(u"Morning walk\nwith a café au lait and far too many words"_s, caption, 120);
    EXPECT_FALSE(shown.contains(u'\n'));
    EXPECT_TRUE(shown.startsWith(u"Morning walk with"_s)) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(u'…'));
    EXPECT_EQ(ElidedLine(u"Cap Ferrat"_s, caption, 400), u"Cap Ferrat"_s);
}

TEST(SlideRulesTest, OnlyJpegAndBmpFilesOnThisComputerAreTaken)
{
    QTemporaryDir dir;
    const QString jpeg = WriteTestFile(dir.path(), u"Beach Day.JPG"_s, "x");
    const QString bmp = WriteTestFile(dir.path(), u"map.bmp"_s, "x");
    const QString gif = WriteTestFile(dir.path(), u"anim.gif"_s, "x");
    const QList<QUrl> urls = {QUrl::fromLocalFile(jpeg), QUrl::fromLocalFile(gif),
                              QUrl(u"http://example.com/a.jpg"_s), QUrl::fromLocalFile(bmp),
                              QUrl::fromLocalFile(dir.path() + u"/missing.jpg"_s)};
    // Only local files that exist and end in .jpg or .bmp, in any letter case, are kept, in the
    // order dropped. The GIF, the web URL and the missing file are left out.
    EXPECT_EQ(DroppedPictureFiles(urls), (QStringList{jpeg, bmp}));
}
