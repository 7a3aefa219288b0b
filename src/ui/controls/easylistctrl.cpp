/*
 * Builds a report-style list on top of QTreeWidget. Each cell keeps a typed value under one
 * item-data role and an owner's 64-bit number under another, and its visible text is made from the
 * value using the column's type and format. Every setter goes through SetCell, which checks the
 * row and column, stores the value and rewrites the text. Sorting reads the stored values, not the
 * text. Changes the code makes to the selection are wrapped in m_programmaticSelection so that
 * ListSelChanged reports only the user's own changes. A left press on the row that is already
 * selected arms a drag, which then starts either when a timer runs out or when the mouse moves far
 * enough.
 */
#include "ui/controls/easylistctrl.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QGuiApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>

#include "app/textformat.h"
#include "app/wiretext.h"
#include "ui/controls/dragpayload.h"

using namespace Qt::StringLiterals;

namespace {

// Where each cell keeps its typed value and the number its owner gave it.
constexpr int kValueRole = Qt::UserRole;
// This role is separate from kValueRole, so SetCell can rewrite a cell's value and text while the
// owner's number stays as it is.
constexpr int kDataRole = Qt::UserRole + 1;

// Text and YesNo get an empty format, since FormatCell never reads a pattern for those two types.
QString DefaultFormat(CEasyListCtrl::ValueType type)
{
    switch (type) {
    case CEasyListCtrl::ValueType::Date:
        return u"%B %d, %Y"_s;
    case CEasyListCtrl::ValueType::Integer:
        return u"%d"_s;
    case CEasyListCtrl::ValueType::Float:
        return u"%f"_s;
    default:
        return {};
    }
}

// The value a cell starts with when a row or column is added: the value of a default
// CLocalDateTime for dates, zero for Integer and YesNo, 0.0 for Float and an empty string for
// text.
QVariant EmptyValue(CEasyListCtrl::ValueType type)
{
    switch (type) {
    case CEasyListCtrl::ValueType::Date:
        return QVariant::fromValue(CLocalDateTime().value);
    case CEasyListCtrl::ValueType::Integer:
    case CEasyListCtrl::ValueType::YesNo:
        return 0;
    case CEasyListCtrl::ValueType::Float:
        return 0.0;
    default:
        return QString();
    }
}

} // namespace

// Walks the format once and copies ordinary characters as they are. Each known code is replaced by
// its part of the date; for example, day 5 under %d becomes "05", and %y keeps year % 100 padded
// to two digits.
QString FormatListDate(const QDateTime& value, const QString& format)
{
    static const char* const kMonths[] = {"January",   "February", "March",    "April",
                                          "May",       "June",     "July",     "August",
                                          "September", "October",  "November", "December"};
    // Returning early here means kMonths is never indexed with month() - 1 of an invalid date.
    if (!value.isValid()) {
        return {};
    }
    const QDate date = value.date();
    const QTime time = value.time();
    QString text;
    for (qsizetype i = 0; i < format.size(); ++i) {
        // A '%' that is the last character has no code after it, so it is copied literally.
        if (format.at(i) != u'%' || i + 1 == format.size()) {
            text += format.at(i);
            continue;
        }
        // The pre-increment consumes the code character, so the loop's own ++i then moves past it.
        const QChar code = format.at(++i);
        switch (code.unicode()) {
        case 'B':
            text += QString::fromLatin1(kMonths[date.month() - 1]);
            break;
        case 'b':
            text += QString::fromLatin1(kMonths[date.month() - 1]).left(3);
            break;
        case 'd':
            text += QString::asprintf("%02d", date.day());
            break;
        case 'm':
            text += QString::asprintf("%02d", date.month());
            break;
        case 'Y':
            text += QString::number(date.year());
            break;
        case 'y':
            text += QString::asprintf("%02d", date.year() % 100);
            break;
        case 'H':
            text += QString::asprintf("%02d", time.hour());
            break;
        case 'M':
            text += QString::asprintf("%02d", time.minute());
            break;
        case 'S':
            text += QString::asprintf("%02d", time.second());
            break;
        case '%':
            text += u'%';
            break;
        // An unknown code is echoed together with its '%', so a format containing "%q" shows those
        // two characters unchanged.
        default:
            text += u'%';
            text += code;
            break;
        }
    }
    return text;
}

// The column's own format wins, and an empty one falls back to the type's default. An integer is
// first grouped by FormatWithThousands and then put in place of the pattern's first conversion.
// For example, "%d items" with 12345 shows the grouped text of 12345 followed by " items".
QString CEasyListCtrl::FormatCell(ValueType type, const QString& format, const QVariant& value)
{
    const QString pattern = format.isEmpty() ? DefaultFormat(type) : format;
    switch (type) {
    case ValueType::Text:
        return value.toString();
    case ValueType::Date:
        return FormatListDate(value.toDateTime(), pattern);
    case ValueType::Integer: {
        return FillNumber(pattern, FormatWithThousands(value.toInt()));
    }
    case ValueType::Float:
        return FillFloat(pattern, value.toDouble());
    case ValueType::YesNo:
        return value.toInt() != 0 ? u"Yes"_s : u"No"_s;
    }
    // Reached only for a ValueType value that is not one of the enumerators.
    return {};
}

// An owner's format with one number in it: the first conversion takes the number's text.
QString CEasyListCtrl::FillNumber(const QString& pattern, const QString& number)
{
    // The conversion runs from the first '%' through the first letter after it, so flags and width
    // are part of it, and the whole conversion is replaced by the number's text. For example,
    // "Count: %5d pcs" with "1,234" gives "Count: 1,234 pcs", and the width 5 is dropped. A
    // pattern with no '%' is returned unchanged, so the number does not appear.
    const qsizetype start = pattern.indexOf(u'%');
    if (start < 0) {
        return pattern;
    }
    qsizetype end = start + 1;
    while (end < pattern.size() && !pattern.at(end).isLetter()) {
        ++end;
    }
    // std::min keeps the start given to mid within the string when no letter follows the '%' and
    // end already equals the size.
    return pattern.left(start) + number + pattern.mid(std::min(end + 1, pattern.size()));
}

// The float conversion of an owner's format ("%f", "%.2f", ...) filled with the value; only the
// precision of the conversion is honoured, so no format text can read past its one argument.
QString CEasyListCtrl::FillFloat(const QString& pattern, double value)
{
    // As in FillNumber, the conversion spans from the first '%' to the next letter. A '.' inside
    // it sets the precision from the digits that follow. For example, "%.2f kg" with 3.14159 gives
    // "3.14 kg".
    const qsizetype start = pattern.indexOf(u'%');
    if (start < 0) {
        return pattern;
    }
    qsizetype end = start + 1;
    int precision = 6;
    while (end < pattern.size() && !pattern.at(end).isLetter()) {
        if (pattern.at(end) == u'.') {
            qsizetype digits = end + 1;
            while (digits < pattern.size() && pattern.at(digits).isDigit()) {
                ++digits;
            }
            // The precision is capped at 20, so a long run of digits cannot ask for an unbounded
            // number of decimals.
            precision = std::min(ParseDecimal(QStringView(pattern).mid(end + 1, digits - end - 1)), 20);
        }
        ++end;
    }
    // A pattern that ends inside the conversion, with no letter, is formatted as 'f'. Any letter
    // other than e or g also gives fixed notation.
    const QChar conversion = end < pattern.size() ? pattern.at(end) : u'f';
    const char kind = conversion == u'e' ? 'e' : conversion == u'g' ? 'g' : 'f';
    // The value is narrowed to float before printing, which matches the 32-bit value that
    // SetCellValue stores for Float cells.
    return pattern.left(start) + QString::number(float(value), kind, precision) +
           pattern.mid(std::min(end + 1, pattern.size()));
}

// Every type except Text returns exactly -1, 0 or 1 through the order lambda; for Text,
// QString::compare may return any negative or positive number. Text compares without regard to
// case, so "apple" and "Apple" are equal and keep their relative order under the stable sort.
int CEasyListCtrl::CompareCells(ValueType type, const QVariant& a, const QVariant& b)
{
    auto order = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
    switch (type) {
    case ValueType::Text:
        return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
    case ValueType::Date:
        return order(a.toDateTime(), b.toDateTime());
    case ValueType::Integer:
    case ValueType::YesNo:
        return order(a.toInt(), b.toInt());
    case ValueType::Float: {
        // A value that is not a number sorts first, so that every pair still has one order.
        const float x = a.toFloat();
        const float y = b.toFloat();
        if (std::isnan(x) || std::isnan(y)) {
            // Worked case: NaN against 1.0 compares false with true and gives -1, so NaN comes
            // first. Two NaNs give 0.
            return order(!std::isnan(x), !std::isnan(y));
        }
        return order(x, y);
    }
    }
    // Reached only for a ValueType value that is not one of the enumerators.
    return 0;
}

CEasyListCtrl::CEasyListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    // Columns are added only through AddColumn, so the widget starts with none and m_columns stays
    // in step with the header.
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    // The widths the owner sets are kept: the last section does not stretch and sections cannot be
    // dragged to another position.
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(false);
    SetHeadersClickable(true);
    // Header clicks reach OnHeaderClicked, which checks again that sections are clickable before
    // it sorts.
    connect(header(), &QHeaderView::sectionClicked, this, &CEasyListCtrl::OnHeaderClicked);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &CEasyListCtrl::OnSelectionChanged);
    m_dragDelay.setSingleShot(true);
    // When the hold delay runs out, the drag starts only if the press is still armed and the left
    // button is still down. A release in between has already disarmed it in mouseReleaseEvent.
    connect(&m_dragDelay, &QTimer::timeout, this, [this] {
        if (m_dragArmed && QGuiApplication::mouseButtons().testFlag(Qt::LeftButton)) {
            BeginDrag();
        }
    });
}

CEasyListCtrl::~CEasyListCtrl() = default;

void CEasyListCtrl::Configure(const QString& settingsSection)
{
    // The selection stays visible when the list loses the focus: the inactive colours are the active ones.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    m_settingsSection = settingsSection;
}

void CEasyListCtrl::EnableDragSource(bool on)
{
    m_dragSource = on;
}

void CEasyListCtrl::SetHeadersClickable(bool on)
{
    header()->setSectionsClickable(on);
    header()->setHighlightSections(false);
}

// The new column's index equals the old column count, so m_columns and the widget's columns grow
// together. Rows that already exist get the type's empty value in the new column, so every cell
// has a stored value to sort on. They get no kDataRole entry there, so GetCellData reads 0 from
// the empty QVariant.
int CEasyListCtrl::AddColumn(const QString& title, int width, ValueType type, const QString& format)
{
    const int column = int(m_columns.size());
    m_columns.push_back(Column{type, format.isEmpty() ? DefaultFormat(type) : format, true});
    setColumnCount(column + 1);
    headerItem()->setText(column, title);
    setColumnWidth(column, width);
    for (int row = 0; row < RowCount(); ++row) {
        SetCell(row, column, EmptyValue(type));
    }
    return column;
}

CEasyListCtrl::ValueType CEasyListCtrl::ColumnType(int column) const
{
    // A column out of range reads as Text.
    return column >= 0 && column < int(m_columns.size()) ? m_columns[std::size_t(column)].type
                                                         : ValueType::Text;
}

// The row is appended at the end, so its index is the row count minus one. Each of its cells gets
// the column type's empty value and a data number of 0.
int CEasyListCtrl::AddRow()
{
    auto* item = new QTreeWidgetItem;
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    addTopLevelItem(item);
    const int row = RowCount() - 1;
    for (int column = 0; column < int(m_columns.size()); ++column) {
        SetCell(row, column, EmptyValue(m_columns[std::size_t(column)].type));
        item->setData(column, kDataRole, qint64(0));
    }
    return row;
}

bool CEasyListCtrl::ValidCell(int row, int column) const
{
    return row >= 0 && row < RowCount() && column >= 0 && column < int(m_columns.size());
}

QTreeWidgetItem* CEasyListCtrl::Row(int row) const
{
    return row >= 0 && row < RowCount() ? topLevelItem(row) : nullptr;
}

// The one place where cell values are written. Keeping the raw value under kValueRole lets sorting
// ignore the displayed text. An invalid row or column is ignored without any effect.
void CEasyListCtrl::SetCell(int row, int column, const QVariant& value)
{
    if (!ValidCell(row, column)) {
        return;
    }
    const Column& description = m_columns[std::size_t(column)];
    QTreeWidgetItem* item = Row(row);
    item->setData(column, kValueRole, value);
    item->setText(column, FormatCell(description.type, description.format, value));
}

void CEasyListCtrl::SetCellText(int row, int column, const QString& text)
{
    if (!ValidCell(row, column)) {
        return;
    }
    // A text goes into a text cell as it is; other cells read it as their own kind of value.
    switch (ColumnType(column)) {
    case ValueType::Text:
        SetCell(row, column, text);
        break;
    case ValueType::Date:
        // Text that is not an ISO date gives an invalid QDateTime, which FormatListDate shows as
        // empty text.
        SetCell(row, column, QVariant::fromValue(QDateTime::fromString(text, Qt::ISODate)));
        break;
    case ValueType::Float:
        SetCell(row, column, text.trimmed().toDouble());
        break;
    case ValueType::Integer:
    case ValueType::YesNo:
        SetCell(row, column, ParseDecimal(text));
        break;
    }
}

// A Float column sends the integer through the double overload, so it is stored the same way as
// any float. A YesNo cell collapses any non-zero value to 1; for example, 7 is stored as 1 and
// shows "Yes".
void CEasyListCtrl::SetCellValue(int row, int column, int value)
{
    if (ColumnType(column) == ValueType::Float) {
        SetCellValue(row, column, double(value));
        return;
    }
    SetCell(row, column, ColumnType(column) == ValueType::YesNo ? int(value != 0) : value);
}

void CEasyListCtrl::SetCellValue(int row, int column, double value)
{
    // The cell holds a 32-bit float; sorting and display both see that value.
    SetCell(row, column, double(float(value)));
}

void CEasyListCtrl::SetCellValue(int row, int column, const CLocalDateTime& value)
{
    // A CLocalDateTime that is not valid is stored as an invalid QDateTime, which displays as
    // empty text.
    SetCell(row, column, QVariant::fromValue(value.valid ? value.value : QDateTime()));
}

void CEasyListCtrl::SetCellData(int row, int column, qint64 data)
{
    // Only the data role changes; the cell's value and text stay as they are.
    if (ValidCell(row, column)) {
        Row(row)->setData(column, kDataRole, data);
    }
}

qint64 CEasyListCtrl::GetCellData(int row, int column) const
{
    return ValidCell(row, column) ? Row(row)->data(column, kDataRole).toLongLong() : 0;
}

QString CEasyListCtrl::CellText(int row, int column) const
{
    return ValidCell(row, column) ? Row(row)->text(column) : QString();
}

int CEasyListCtrl::SelectedRow() const
{
    // Scans from the top and returns the first selected row.
    for (int row = 0; row < RowCount(); ++row) {
        if (topLevelItem(row)->isSelected()) {
            return row;
        }
    }
    return -1;
}

void CEasyListCtrl::SelectRow(int row)
{
    // The flag is set around these calls, so OnSelectionChanged ignores the selectionChanged
    // signals they raise.
    m_programmaticSelection = true;
    if (QTreeWidgetItem* item = Row(row)) {
        setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollToItem(item);
    } else {
        // Nothing is selected, so that a drop below the last row targets nothing.
        clearSelection();
        // Clearing the current index as well leaves no focused row behind.
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    m_programmaticSelection = false;
}

int CEasyListCtrl::RowAt(QPoint viewportPos) const
{
    if (!viewport()->rect().contains(viewportPos)) {
        return -1;
    }
    // Any point across the row's width counts, also right of the last column.
    const QModelIndex index = indexAt(QPoint(0, viewportPos.y()));
    QTreeWidgetItem* item = itemFromIndex(index.isValid() ? index : indexAt(viewportPos));
    return item != nullptr ? indexOfTopLevelItem(item) : -1;
}

void CEasyListCtrl::RemoveAll()
{
    // Disarming first means a pending drag timer cannot start a drag once the rows are gone. The
    // flag hides the selection change that clear() raises.
    m_dragArmed = false;
    m_programmaticSelection = true;
    clear();
    m_programmaticSelection = false;
}

int CEasyListCtrl::RowCount() const
{
    return topLevelItemCount();
}

void CEasyListCtrl::SortByColumn(int column)
{
    if (column < 0 || column >= int(m_columns.size())) {
        return;
    }
    Column& description = m_columns[std::size_t(column)];
    const ValueType type = description.type;
    // The direction is read before it is flipped, so the first sort of a column is ascending, the
    // next one descending, and so on.
    const bool ascending = description.ascending;
    description.ascending = !ascending;

    // The selected and current items are remembered as pointers, because their row indexes change
    // while the rows are taken out and put back.
    QTreeWidgetItem* selected = Row(SelectedRow());
    QTreeWidgetItem* current = currentItem();
    m_programmaticSelection = true;
    std::vector<QTreeWidgetItem*> rows;
    rows.reserve(std::size_t(RowCount()));
    // Every item is taken out and added back in sorted order, so each row's values, data numbers
    // and text travel with it.
    while (RowCount() > 0) {
        rows.push_back(takeTopLevelItem(0));
    }
    // A descending sort swaps the operands rather than negating the result, so equal cells stay
    // equal either way.
    std::stable_sort(rows.begin(), rows.end(), [&](const QTreeWidgetItem* a, const QTreeWidgetItem* b) {
        const QVariant x = a->data(column, kValueRole);
        const QVariant y = b->data(column, kValueRole);
        return ascending ? CompareCells(type, x, y) < 0 : CompareCells(type, y, x) < 0;
    });
    QList<QTreeWidgetItem*> ordered(rows.begin(), rows.end());
    addTopLevelItems(ordered);
    // NoUpdate puts the focus back without touching the selection; the selection is then set again
    // on the item that was selected before.
    if (current != nullptr) {
        setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    }
    if (selected != nullptr) {
        selected->setSelected(true);
    }
    m_programmaticSelection = false;
}

void CEasyListCtrl::OnHeaderClicked(int column)
{
    // Checked again because SetHeadersClickable(false) leaves the signal connection in place.
    if (header()->sectionsClickable()) {
        SortByColumn(column);
    }
}

void CEasyListCtrl::OnSelectionChanged()
{
    if (!m_programmaticSelection) {
        emit ListSelChanged();
    }
}

void CEasyListCtrl::mousePressEvent(QMouseEvent* event)
{
    // Any press cancels a drag that an earlier press armed.
    m_dragArmed = false;
    m_dragDelay.stop();
    if (event->button() != Qt::LeftButton) {
        QTreeWidget::mousePressEvent(event);
        return;
    }
    // The selection is compared before and after the base handler runs. The press arms a drag only
    // if it landed on the row that was already selected and that row is still selected. The timer
    // then waits for the desktop's drag start time.
    const int before = SelectedRow();
    QTreeWidget::mousePressEvent(event);
    const int after = SelectedRow();
    // Only a press on the row already selected may become a drag; any other press just selects.
    if (m_dragSource && after >= 0 && after == before && RowAt(event->position().toPoint()) == after) {
        m_dragArmed = true;
        m_dragRow = after;
        m_pressPos = event->position().toPoint();
        m_dragDelay.start(QApplication::startDragTime());
    }
}

void CEasyListCtrl::mouseMoveEvent(QMouseEvent* event)
{
    // While a drag is armed, the base handler is skipped completely. Moving at least the desktop's
    // drag distance, measured as a Manhattan length, starts the drag; for example, 3 pixels right
    // and 2 down count as 5.
    if (m_dragArmed) {
        // Moving with the button held would carry the selection along; a drag waits instead.
        if ((event->position().toPoint() - m_pressPos).manhattanLength() >=
            QApplication::startDragDistance()) {
            BeginDrag();
        }
        return;
    }
    QTreeWidget::mouseMoveEvent(event);
}

void CEasyListCtrl::BeginDrag()
{
    // Disarming first means the timer and a mouse move cannot both start a drag. The row is
    // checked again because rows may have been removed since the press. Row 2, for example,
    // travels as "EasyListItem||2".
    m_dragArmed = false;
    m_dragDelay.stop();
    const int row = m_dragRow;
    if (row < 0 || row >= RowCount()) {
        return;
    }
    setState(QAbstractItemView::NoState);
    StartItemDrag(this, u"EasyListItem||%1"_s.arg(row));
}

void CEasyListCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    m_dragArmed = false;
    m_dragDelay.stop();
    QTreeWidget::mouseReleaseEvent(event);
    // The click is posted rather than emitted, so receivers run only after the base handler and
    // this event have finished. The row comes from the release point, so a release that is not
    // over any row reports -1.
    if (event->button() == Qt::LeftButton) {
        const int row = RowAt(event->position().toPoint());
        QMetaObject::invokeMethod(
            this, [this, row] { emit ListItemClicked(row); }, Qt::QueuedConnection);
    }
}

void CEasyListCtrl::mouseDoubleClickEvent(QMouseEvent* event)
{
    QTreeWidget::mouseDoubleClickEvent(event);
    // Posted in the same way as a click, with the row taken from the point of the double click; -1
    // when that point is not over a row.
    if (event->button() == Qt::LeftButton) {
        const int row = RowAt(event->position().toPoint());
        QMetaObject::invokeMethod(
            this, [this, row] { emit ListItemDblClk(row); }, Qt::QueuedConnection);
    }
}
