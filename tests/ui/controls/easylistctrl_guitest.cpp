// The report list: typed cells, sorting by header, selection notifications, posted clicks and the
// drag of the selected row; and the private drag block both list and slides use.
#include <climits>
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include "support/testenvironment.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/easylistctrl.h"

using namespace Qt::StringLiterals;
using ValueType = CEasyListCtrl::ValueType;

namespace {

// Fixture with four rows titled Beach, alps, City and Dunes, with typed Photos and Created columns
// left at their empty values. Drags are routed to a recorder instead of a real drag loop.
class EasyListTest : public AlbrevoTest {
protected:
    EasyListTest()
    {
        list.Configure();
        list.resize(400, 300);
        list.AddColumn(u"Title"_s, 120, ValueType::Text);
        list.AddColumn(u"Photos"_s, 60, ValueType::Integer);
        list.AddColumn(u"Created"_s, 120, ValueType::Date);
        for (const QString& title : {u"Beach"_s, u"alps"_s, u"City"_s, u"Dunes"_s}) {
            const int row = list.AddRow();
            list.SetCellText(row, 0, title);
            // Each row's data is 100 plus its original row, so a row can be followed through
            // sorting; City carries 102.
            list.SetCellData(row, 0, 100 + row);
        }
        list.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&list));
        // The runner captures this fixture, so the destructor resets it before the list goes away.
        SetDragRunner([this](QWidget* source, const QString& text) {
            EXPECT_EQ(source, &list);
            drags.append(text);
        });
    }
    ~EasyListTest() override { SetDragRunner({}); }

    QPoint RowPoint(int row) const { return list.visualItemRect(list.topLevelItem(row)).center(); }
    QStringList Column(int column) const
    {
        QStringList texts;
        for (int row = 0; row < list.RowCount(); ++row) {
            texts.append(list.CellText(row, column));
        }
        return texts;
    }
    void ClickHeader(int column)
    {
        QHeaderView* header = list.header();
        // 5 px into the section at mid height, in the header viewport's coordinates.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
    }
    // Press on a row, move the pointer well past the drag distance, release.
    void PressAndMove(int row)
    {
        const QPoint start = RowPoint(row);
        QTest::mousePress(list.viewport(), Qt::LeftButton, {}, start);
        // A 30 px move with the left button held, sent directly so the list sees the held button.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(30, 0), list.viewport()->mapToGlobal(start),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list.viewport(), &move);
        QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, start + QPoint(30, 0));
    }

    CEasyListCtrl list;
    QStringList drags;
};

QDateTime Day(int year, int month, int day)
{
    return QDateTime(QDate(year, month, day), QTime(12, 0));
}

} // namespace

TEST(EasyListCellTest, ShowsEachTypeInItsFormat)
{
    struct Case {
        ValueType type;
        QString format;
        QVariant value;
        QString shown;
    };
    // Integers get thousands separators and negatives appear in parentheses. Floats default to six
    // decimals, and a printf-style format replaces the default. An invalid date shows as empty
    // text.
    const Case cases[] = {
        {ValueType::Integer, {}, 1234, u"1,234"_s},
        {ValueType::Integer, {}, 999, u"999"_s},
        {ValueType::Integer, {}, 1234567, u"1,234,567"_s},
        {ValueType::Integer, {}, -1234, u"(1,234)"_s},
        {ValueType::YesNo, {}, 1, u"Yes"_s},
        {ValueType::YesNo, {}, 0, u"No"_s},
        {ValueType::Float, {}, 2.5, u"2.500000"_s},
        {ValueType::Float, u"%.2f MB"_s, 2.5, u"2.50 MB"_s},
        {ValueType::Date, {}, Day(2026, 3, 5), u"March 05, 2026"_s},
        {ValueType::Date, u"%d/%m/%Y"_s, Day(2026, 12, 31), u"31/12/2026"_s},
        {ValueType::Date, {}, QDateTime(), QString()},
        {ValueType::Text, {}, u"Beach"_s, u"Beach"_s},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CEasyListCtrl::FormatCell(c.type, c.format, c.value), c.shown) << c.shown.toStdString();
    }
}

TEST(EasyListCellTest, EqualValuesCompareEqualAndOrderHolds)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        ValueType type;
        QVariant low;
        QVariant high;
    };
    // Text compares without case, so "apple" sorts before "Banana" although 'B' precedes 'a' in
    // ASCII. An invalid date sorts before 1899-12-30 and NaN before -1e30. The int extremes are
    // where a plain difference would overflow.
    const Case cases[] = {
        {ValueType::Text, u"apple"_s, u"Banana"_s},
        {ValueType::Date, Day(2020, 1, 1), Day(2020, 1, 2)},
        {ValueType::Date, QDateTime(), Day(1899, 12, 30)},
        {ValueType::Integer, INT_MIN, INT_MAX},
        {ValueType::Integer, -5, 3},
        {ValueType::Float, -0.5, 0.25},
        {ValueType::Float, nan, -1e30},
        {ValueType::YesNo, 0, 1},
    };
    for (const Case& c : cases) {
        // The value type labels any failure, since the cases themselves carry no name.
        SCOPED_TRACE(int(c.type));
        EXPECT_LT(CEasyListCtrl::CompareCells(c.type, c.low, c.high), 0);
        EXPECT_GT(CEasyListCtrl::CompareCells(c.type, c.high, c.low), 0);
        EXPECT_EQ(CEasyListCtrl::CompareCells(c.type, c.low, c.low), 0);
        EXPECT_EQ(CEasyListCtrl::CompareCells(c.type, c.high, c.high), 0);
    }
    EXPECT_EQ(CEasyListCtrl::CompareCells(ValueType::Text, u"Beach"_s, u"BEACH"_s), 0);
}

TEST_F(EasyListTest, NewCellsAreEmptyValuesOfTheirType)
{
    // A new Integer cell shows 0, and a new Date cell shows December 30, 1899.
    EXPECT_EQ(list.CellText(0, 1), u"0"_s);
    EXPECT_EQ(list.CellText(0, 2), u"December 30, 1899"_s);
    list.SetCellValue(0, 1, 4096);
    // A date one second before 1970 is expected to show as empty text.
    list.SetCellValue(0, 2, CLocalDateTime::FromSecondsSince1970(-1));
    EXPECT_EQ(list.CellText(0, 1), u"4,096"_s);
    EXPECT_EQ(list.CellText(0, 2), QString());
    // Cells outside the list are ignored.
    list.SetCellText(7, 0, u"x"_s);
    // Row 7 and column 9 lie outside the 4-row, 3-column list; both writes are dropped and both
    // reads give 0.
    list.SetCellData(0, 9, 5);
    EXPECT_EQ(list.GetCellData(7, 0), 0);
    EXPECT_EQ(list.GetCellData(0, 9), 0);
}

TEST_F(EasyListTest, HeaderClickSortsAscendingThenDescendingKeepingTheSelection)
{
    list.SelectRow(2); // "City"
    QSignalSpy changed(&list, &CEasyListCtrl::ListSelChanged);
    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{u"alps"_s, u"Beach"_s, u"City"_s, u"Dunes"_s}));
    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{u"Dunes"_s, u"City"_s, u"Beach"_s, u"alps"_s}));
    // Descending order puts City in row 1, and its data 102 confirms that the selection followed
    // the row; sorting emitted no selection change.
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(list.GetCellData(1, 0), 102);
    EXPECT_EQ(changed.count(), 0);
    // Each column keeps its own direction: the first click on another column sorts ascending.
    list.SetCellValue(0, 1, 3);
    list.SetCellValue(3, 1, 1);
    ClickHeader(1);
    EXPECT_EQ(list.CellText(0, 1), u"0"_s);
    EXPECT_EQ(list.CellText(3, 1), u"3"_s);
}

TEST_F(EasyListTest, HeadersThatAreNotClickableKeepTheOrderOfAdding)
{
    list.SetHeadersClickable(false);
    ClickHeader(0);
    EXPECT_EQ(Column(0), (QStringList{u"Beach"_s, u"alps"_s, u"City"_s, u"Dunes"_s}));
}

TEST_F(EasyListTest, DescendingSortOfManyEqualDatesKeepsEveryRow)
{
    list.RemoveAll();
    for (int i = 0; i < 50; ++i) {
        const int row = list.AddRow();
        // Months cycle through January, February and March, so about 17 rows share each date.
        list.SetCellValue(row, 2, CLocalDateTime{Day(2025, 1 + i % 3, 1), true});
        list.SetCellData(row, 0, i);
    }
    list.SortByColumn(2);
    // The second sort on the same column reverses it to descending.
    list.SortByColumn(2);
    QSet<qint64> seen;
    for (int row = 0; row < list.RowCount(); ++row) {
        seen.insert(list.GetCellData(row, 0));
        if (row > 0) {
            // The date stored under UserRole is compared, not the text shown.
            EXPECT_GE(list.topLevelItem(row - 1)->data(2, Qt::UserRole).toDateTime(),
                      list.topLevelItem(row)->data(2, Qt::UserRole).toDateTime());
        }
    }
    EXPECT_EQ(list.RowCount(), 50);
    // The data values 0 to 49 must all still be present, so no row was lost or doubled by the
    // unstable run of equal keys.
    EXPECT_EQ(seen.size(), 50);
    EXPECT_EQ(list.CellText(0, 2), u"March 01, 2025"_s);
}

TEST_F(EasyListTest, OnlyTheUsersSelectionChangesAreNotified)
{
    QSignalSpy changed(&list, &CEasyListCtrl::ListSelChanged);
    list.SelectRow(1);
    EXPECT_EQ(list.SelectedRow(), 1);
    EXPECT_EQ(list.currentItem(), list.topLevelItem(1));
    list.SelectRow(-1);
    EXPECT_EQ(list.SelectedRow(), -1);
    // Selection made through code, including clearing it with -1, emits nothing.
    EXPECT_EQ(changed.count(), 0);

    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(2));
    EXPECT_EQ(list.SelectedRow(), 2);
    EXPECT_GE(changed.count(), 1);
    changed.clear();
    QTest::keyClick(list.viewport(), Qt::Key_Down);
    EXPECT_EQ(list.SelectedRow(), 3);
    EXPECT_GE(changed.count(), 1);
    changed.clear();
    // Clearing the list drops the selection without a notification.
    list.RemoveAll();
    EXPECT_EQ(changed.count(), 0);
    EXPECT_EQ(list.SelectedRow(), -1);
}

TEST_F(EasyListTest, SelectingALaterRowScrollsItIntoView)
{
    for (int i = 0; i < 60; ++i) {
        list.AddRow();
    }
    // With 61 rows, row 60 lies far below a 300 px view, so it is visible only if selecting it
    // scrolled.
    list.SelectRow(60);
    EXPECT_TRUE(list.viewport()->rect().contains(RowPoint(60)));
    EXPECT_EQ(list.RowAt(RowPoint(60)), 60);
}

TEST_F(EasyListTest, ClicksAndDoubleClicksArePostedWithTheirRow)
{
    QSignalSpy clicked(&list, &CEasyListCtrl::ListItemClicked);
    QSignalSpy doubled(&list, &CEasyListCtrl::ListItemDblClk);
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowPoint(1));
    QCoreApplication::processEvents();
    EXPECT_EQ(clicked.count(), 0) << "the click comes on release";
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowPoint(1));
    // The click is delivered through the event loop, so it has not arrived yet right after
    // release.
    EXPECT_EQ(clicked.count(), 0) << "posted, not sent";
    ASSERT_TRUE(clicked.wait(1000));
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), 1);

    // 5 px above the bottom of the viewport lies below the four rows, so RowAt gives -1 and the
    // click is still posted with -1.
    const QPoint belowRows(20, list.viewport()->height() - 5);
    EXPECT_EQ(list.RowAt(belowRows), -1);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, belowRows);
    ASSERT_TRUE(clicked.wait(1000));
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), -1);

    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, RowPoint(3));
    EXPECT_EQ(doubled.count(), 0);
    ASSERT_TRUE(doubled.wait(1000));
    EXPECT_EQ(doubled.takeFirst().at(0).toInt(), 3);
}

TEST_F(EasyListTest, OnlyAPressOnTheSelectedRowStartsADrag)
{
    // The first attempt runs before EnableDragSource, so it must not drag.
    PressAndMove(2);
    EXPECT_TRUE(drags.isEmpty()) << "dragging is off until the owner enables it";
    list.EnableDragSource();
    list.SelectRow(1);
    PressAndMove(2);
    EXPECT_TRUE(drags.isEmpty()) << "a press on another row only selects it";
    EXPECT_EQ(list.SelectedRow(), 2);
    PressAndMove(2);
    // The drag text is the kind, then "||", then the row.
    EXPECT_EQ(drags, QStringList{u"EasyListItem||2"_s});
    EXPECT_EQ(list.SelectedRow(), 2);
    // A press and release without moving is a click, not a drag.
    drags.clear();
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, RowPoint(2));
    EXPECT_TRUE(drags.isEmpty());
    // Holding the button still on the selected row starts the drag once the delay has passed.
    QTest::mousePress(list.viewport(), Qt::LeftButton, {}, RowPoint(2));
    // Holding still starts a drag once startDragTime has passed; 2 s of slack covers slow
    // machines.
    QTRY_COMPARE_WITH_TIMEOUT(drags, QStringList{u"EasyListItem||2"_s}, QApplication::startDragTime() + 2000);
    QTest::mouseRelease(list.viewport(), Qt::LeftButton, {}, RowPoint(2));
}

TEST(DragBlockTest, BlockRoundTripsAndIsCut)
{
    std::unique_ptr<QMimeData> data(MakeDragData(u"MoveSlide||42"_s));
    ASSERT_TRUE(HasDragBlock(data.get()));
    const QByteArray block = data->data(QString::fromLatin1(kItemDragMimeType));
    ASSERT_EQ(block.size(), kDragBlockSize);
    // "MoveSlide||42" has 13 characters, and the rest of the fixed-size block is zero padding.
    EXPECT_EQ(block.count('\0'), kDragBlockSize - 13);
    EXPECT_EQ(ReadDragBlock(data.get()), u"MoveSlide||42"_s);

    const QByteArray longBlock = MakeDragBlock(QString(300, u'x'));
    ASSERT_EQ(longBlock.size(), kDragBlockSize);
    EXPECT_EQ(longBlock.at(kDragBlockSize - 1), '\0');
    // Text that is too long is cut to one less than the block size, so a terminating zero always
    // remains.
    EXPECT_EQ(longBlock.count('x'), kDragBlockSize - 1);

    QMimeData foreign;
    foreign.setText(u"EasyListItem||1"_s);
    // Plain text without the private MIME block does not count as a drag block and reads as empty.
    EXPECT_FALSE(HasDragBlock(&foreign));
    EXPECT_EQ(ReadDragBlock(&foreign), QString());
    EXPECT_FALSE(HasDragBlock(nullptr));
}

TEST(DragBlockTest, ParsesKindAndNumber)
{
    struct Case {
        QString text;
        QString kind;
        bool matches;
        int number;
    };
    // The kind must match exactly and case-sensitively, followed by "||" or nothing. The number is
    // the leading digits, 0 when there are none; with no match it stays at -1.
    const Case cases[] = {
        {u"EasyListItem||3"_s, u"EasyListItem"_s, true, 3},
        {u"MoveSlide||1234"_s, u"MoveSlide"_s, true, 1234},
        {u"MoveSlide||x"_s, u"MoveSlide"_s, true, 0},
        {u"MoveSlide"_s, u"MoveSlide"_s, true, 0},
        {u"MoveSlide||12abc"_s, u"MoveSlide"_s, true, 12},
        {u"MoveSlide||3"_s, u"EasyListItem"_s, false, -1},
        {u"moveslide||3"_s, u"MoveSlide"_s, false, -1},
        {u"MoveSlides||3"_s, u"MoveSlide"_s, false, -1},
        {QString(), u"MoveSlide"_s, false, -1},
    };
    for (const Case& c : cases) {
        int number = -1;
        EXPECT_EQ(ParseDragText(c.text, c.kind, number), c.matches) << c.text.toStdString();
        EXPECT_EQ(number, c.number) << c.text.toStdString();
    }
}
