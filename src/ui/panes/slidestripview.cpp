/*
 * Lays out slide cells that it does not own as a scrolling grid inside a content widget, which the
 * scroll bars move, and keeps one selected index in step with the cells' own selected flags.
 * SetCells must come first: it resets the selection and the mark, reconnects the queued click
 * signals and calls Arrange. Arrange rebuilds the grid from the viewport width and places the
 * cells, the scroll ranges and the content widget. Clicks and keys both go through Select, which
 * emits CellSelected. Slide drags arrive from the text drop target as viewport positions and
 * become an insertion mark, then SlideDropped; desktop file drops come through Qt's own drag
 * events and end in FilesDropped.
 */
#include "ui/panes/slidestripview.h"

#include <algorithm>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>

#include "app/stringtable.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/textdroptarget.h"
#include "ui/controls/uiresources.h"
#include "ui/panes/slidewnd.h"

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 kMarkColor = 0x0000E1;
constexpr int kMarkWidth = 3;

} // namespace

// The mark line is a child of the content widget, like the cells, so it scrolls with them; the
// drop target sits on the viewport, so its positions are viewport coordinates.
CSlideStripView::CSlideStripView(QWidget* parent)
    : QAbstractScrollArea(parent), m_content(new QWidget(viewport())), m_markLine(new QWidget(m_content)),
      m_dropTarget(new CTextDropTarget(viewport()))
{
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The viewport's button face shows in the gaps and below the last row; each cell paints its
    // own right-hand gap with the same palette role.
    viewport()->setBackgroundRole(QPalette::Button);
    viewport()->setAutoFillBackground(true);

    // The mark colour comes from kMarkColor through ColorFromBbggrr.
    QPalette red = m_markLine->palette();
    red.setColor(QPalette::Window, ColorFromBbggrr(kMarkColor));
    m_markLine->setPalette(red);
    // Its own role: it would take the viewport's button face otherwise.
    m_markLine->setBackgroundRole(QPalette::Window);
    m_markLine->setAutoFillBackground(true);
    // Hidden until a drag-over produces a mark.
    m_markLine->hide();

    // Enter and leave only set the status text, drag-over moves the mark, and drop decides whether
    // a move is reported.
    connect(m_dropTarget, &CTextDropTarget::DragEnterNotify, this, &CSlideStripView::OnDragEnter);
    connect(m_dropTarget, &CTextDropTarget::DragOverNotify, this, &CSlideStripView::OnDragOver);
    connect(m_dropTarget, &CTextDropTarget::DragLeaveNotify, this, &CSlideStripView::OnDragLeave);
    connect(m_dropTarget, &CTextDropTarget::DropNotify, this, &CSlideStripView::OnDrop);
}

CSlideStripView::~CSlideStripView() = default;

void CSlideStripView::SetCells(const QList<CSlideWnd*>& cells, int cellWidth, int cellHeight)
{
    // The old connections are removed first: a cell that is in both the old and the new list would
    // otherwise be connected twice and deliver each click twice.
    for (CSlideWnd* cell : std::as_const(m_cells)) {
        disconnect(cell, &CSlideWnd::CellClicked, this, &CSlideStripView::OnCellClicked);
    }
    m_cells = cells;
    // Clamped to at least 1 because keyPressEvent divides by the cell height and the scroll steps
    // are derived from both sizes.
    m_cellWidth = std::max(cellWidth, 1);
    m_cellHeight = std::max(cellHeight, 1);
    m_selected = -1;
    // Passing (-1, -1) also clears m_mark, so Arrange below does not redraw an old mark on the new
    // grid.
    ShowMark({-1, -1});
    for (CSlideWnd* cell : std::as_const(m_cells)) {
        // Flags are cleared without emitting CellSelected; a caller that wants a selection calls
        // Select afterwards.
        cell->SetSelected(false);
        // A click selects once the press has been handled, as a posted message does.
        connect(cell, &CSlideWnd::CellClicked, this, &CSlideStripView::OnCellClicked, Qt::QueuedConnection);
    }
    Arrange();
}

// The old cell is unselected only if its index is still inside the list. CellSelected is emitted
// on every call, even for an unchanged or invalid index: Select(5) with 3 cells emits 0.
void CSlideStripView::Select(int index)
{
    const int count = int(m_cells.size());
    if (m_selected >= 0 && m_selected < count) {
        m_cells[m_selected]->SetSelected(false);
    }
    m_selected = index >= 0 && index < count ? index : -1;
    int photoId = 0;
    if (m_selected >= 0) {
        m_cells[m_selected]->SetSelected(true);
        photoId = m_cells[m_selected]->PhotoId();
    }
    emit CellSelected(photoId);
}

// Example: cells 116 high, viewport 300 high, scroll 0, selected top 464. Since 464 + 116 > 300,
// the value becomes 464 + 58 - 150 = 372, which puts the cell's centre at the view's centre;
// QScrollBar clamps the value to its range.
void CSlideStripView::ScrollSelectedIntoView()
{
    if (m_selected < 0 || m_selected >= int(m_cells.size())) {
        return;
    }
    const int top = SlidePosition(m_grid, m_selected, m_cellWidth, m_cellHeight).y();
    const int scroll = verticalScrollBar()->value();
    const int height = viewport()->height();
    if (top >= scroll && top + m_cellHeight <= scroll + height) {
        return;
    }
    verticalScrollBar()->setValue(top + m_cellHeight / 2 - height / 2);
}

void CSlideStripView::Arrange()
{
    const int count = int(m_cells.size());
    // ArrangeSlides decides columns and rows from the viewport width and the cell count.
    m_grid = ArrangeSlides(viewport()->width(), m_cellWidth, count);
    const int contentWidth = m_cellWidth * m_grid.cellsPerRow;
    const int contentHeight = m_cellHeight * m_grid.rows;

    QScrollBar* vertical = verticalScrollBar();
    // Each range is the content size minus the viewport, never below zero, so content that fits
    // gets no scrolling. A page step is one cell and an arrow step half a cell.
    vertical->setRange(0, std::max(contentHeight - viewport()->height(), 0));
    vertical->setPageStep(m_cellHeight);
    vertical->setSingleStep(std::max(m_cellHeight / 2, 1));
    QScrollBar* horizontal = horizontalScrollBar();
    horizontal->setRange(0, std::max(contentWidth - viewport()->width(), 0));
    horizontal->setPageStep(m_cellWidth);
    horizontal->setSingleStep(std::max(m_cellWidth / 2, 1));

    for (int i = 0; i < count; ++i) {
        CSlideWnd* cell = m_cells[i];
        // Each cell gets the cell width plus the grid gap as its width, and it paints that gap
        // itself.
        cell->setGeometry(QRect(SlidePosition(m_grid, i, m_cellWidth, m_cellHeight),
                                QSize(m_grid.gap + m_cellWidth, m_cellHeight)));
        cell->show();
    }
    // setRange has already clamped the scroll values, so the content offset uses valid positions.
    PlaceContent();
    // A visible mark keeps its (column, row) and is only repositioned for the new grid geometry.
    if (m_mark.x() >= 0) {
        ShowMark(m_mark);
    }
    viewport()->update();
}

void CSlideStripView::PlaceContent()
{
    // The content is at least the viewport's size and is shifted by minus the scroll values:
    // scrolled 200 down, it sits at y = -200.
    const int contentWidth = std::max(viewport()->width(), m_cellWidth * m_grid.cellsPerRow + m_grid.gap);
    const int contentHeight = std::max(viewport()->height(), m_cellHeight * m_grid.rows);
    m_content->setGeometry(-horizontalScrollBar()->value(), -verticalScrollBar()->value(), contentWidth,
                           contentHeight);
    m_content->show();
}

void CSlideStripView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    Arrange();
}

void CSlideStripView::scrollContentsBy(int, int)
{
    // The deltas are ignored and the offset is recomputed from the scroll values, so repeated
    // scrolls cannot drift.
    PlaceContent();
}

void CSlideStripView::OnCellClicked(int serial)
{
    // Cells are matched by serial, not by pointer: the click arrives queued, so SetCells may have
    // replaced the cell meanwhile, and an unknown serial is ignored.
    const auto found = std::find_if(m_cells.begin(), m_cells.end(),
                                    [serial](const CSlideWnd* cell) { return cell->Serial() == serial; });
    if (found == m_cells.end()) {
        return;
    }
    const int index = int(found - m_cells.begin());
    // Clicking the cell that is already selected emits nothing.
    if (index != m_selected) {
        Select(index);
    }
}

void CSlideStripView::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_cells.size());
    const int perRow = m_grid.cellsPerRow;
    // A page is the number of whole rows in the viewport (at least one) times the cells per row:
    // 300 high with 116-high cells and 4 per row gives 2 × 4 = 8.
    const int perPage = std::max(viewport()->height() / m_cellHeight, 1) * perRow;
    const int current = m_selected;
    int wanted = current;
    switch (event->key()) {
    case Qt::Key_Left:
        wanted = current - 1;
        break;
    case Qt::Key_Right:
        wanted = current + 1;
        break;
    case Qt::Key_Up:
        wanted = current - perRow;
        break;
    case Qt::Key_Down:
        wanted = current + perRow;
        break;
    case Qt::Key_Home:
        wanted = 0;
        break;
    case Qt::Key_End:
        wanted = count - 1;
        break;
    case Qt::Key_PageUp:
        wanted = current - perPage;
        break;
    case Qt::Key_PageDown:
        wanted = current + perPage;
        break;
    // Delete and Enter are reported even with no selection or no cells; the receiver decides what
    // to do.
    case Qt::Key_Delete:
        emit DeleteRequested();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit EditRequested();
        return;
    default:
        // Unhandled keys go to the base class, so its own key handling still applies.
        QAbstractScrollArea::keyPressEvent(event);
        return;
    }
    if (count == 0) {
        return;
    }
    // Without a selection every key starts at the first cell.
    wanted = current < 0 ? 0 : std::clamp(wanted, 0, count - 1);
    // At an edge the clamp keeps the index in place: Left on cell 0 gives -1, which becomes 0, so
    // nothing is selected again but the cell is still scrolled into view.
    if (wanted != current) {
        Select(wanted);
    }
    ScrollSelectedIntoView();
}

void CSlideStripView::OnDragEnter(QPoint)
{
    emit StatusText(LoadString(ids::RearrangeHint));
}

void CSlideStripView::OnDragOver(QPoint pos)
{
    // The viewport position plus the scroll values gives content coordinates, which
    // SlideInsertionMark turns into (column, row); the line moves only when the mark changes.
    const QPoint content = pos + QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    const QPoint mark = SlideInsertionMark(m_grid, content, int(m_cells.size()), m_cellWidth, m_cellHeight);
    if (mark != m_mark) {
        ShowMark(mark);
    }
}

void CSlideStripView::OnDragLeave()
{
    // Leaving hides the mark and restores the Ready status.
    ShowMark({-1, -1});
    emit StatusText(LoadString(ids::Ready));
}

void CSlideStripView::OnDrop(const QString& text, QPoint)
{
    emit StatusText(LoadString(ids::Ready));
    // Copied before ShowMark clears m_mark.
    const QPoint mark = m_mark;
    ShowMark({-1, -1});
    const int count = int(m_cells.size());
    // Only the selected slide itself may land here, and only where the mark showed it would: an album
    // row, a slide of another view or a drop without a drag-over position yet changes nothing.
    if (count == 0 || mark.x() < 0 || mark.y() < 0 || !IsSelectedSlide(text)) {
        return;
    }
    const int insertion = SlideInsertionIndex(m_grid, mark);
    const int source = m_selected;
    // The check admits an insertion equal to the count, which is the place after the last cell.
    if (insertion < 0 || insertion > count || source < 0 || source >= count) {
        return;
    }
    emit SlideDropped(source, SlideDropTarget(source, insertion));
}

bool CSlideStripView::IsSelectedSlide(const QString& text) const
{
    int photoId = 0;
    // Cells start their drag with a MoveSlide payload that carries their photo ID. Only a payload
    // whose ID is positive and equal to the selected cell's counts.
    if (!ParseDragText(text, u"MoveSlide"_s, photoId)) {
        return false;
    }
    return m_selected >= 0 && m_selected < int(m_cells.size()) && photoId > 0 &&
           m_cells[m_selected]->PhotoId() == photoId;
}

void CSlideStripView::ShowMark(QPoint mark)
{
    m_mark = mark;
    // Either coordinate negative means hidden.
    if (mark.x() < 0 || mark.y() < 0) {
        m_markLine->hide();
        return;
    }
    const int x = SlideMarkX(m_grid, mark.x(), m_cellWidth);
    // A bar kMarkWidth wide is centred on SlideMarkX's x (with 3 it spans x-1 to x+1), spans the
    // mark's row, and is raised above the cells.
    m_markLine->setGeometry(x - kMarkWidth / 2, mark.y() * m_cellHeight, kMarkWidth, m_cellHeight);
    m_markLine->raise();
    m_markLine->show();
}

void CSlideStripView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering and moving over the view answer alike: files are taken only where the move is.
    dragMoveEvent(event);
}

void CSlideStripView::dragMoveEvent(QDragMoveEvent* event)
{
    const QMimeData* data = event->mimeData();
    // Accepted as a copy only while files are accepted, no drag block is present and at least one
    // picture file remains; otherwise the drag is ignored and no drop is offered.
    if (m_filesAccepted && !HasDragBlock(data) && !DroppedPictureFiles(data->urls()).isEmpty()) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void CSlideStripView::dropEvent(QDropEvent* event)
{
    const QMimeData* data = event->mimeData();
    // The test is repeated on drop, so the flag is checked as it is at drop time.
    const QStringList files = HasDragBlock(data) ? QStringList() : DroppedPictureFiles(data->urls());
    if (!m_filesAccepted || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    emit FilesDropped(files);
}
