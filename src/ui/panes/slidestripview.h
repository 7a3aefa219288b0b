#pragma once

#include <QAbstractScrollArea>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "ui/panes/sliderules.h"

class CSlideWnd;
class CTextDropTarget;

// The scrolling grid of thumbnail cells. The view arranges the cells it is given (the slides pane
// owns them), keeps the selection, shows where a dragged slide would land and reports the drop. It
// takes the keyboard focus: the arrow keys, Home, End, Page Up and Page Down move the selection as a
// click does; Delete and Enter ask the pane to delete or edit the selected photo.
class CSlideStripView : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit CSlideStripView(QWidget* parent = nullptr);
    ~CSlideStripView() override;

    // The window the cells are made in.
    QWidget* CellParent() const { return m_content; }

    // Takes the cells to arrange (none while the pane rebuilds). The selection is reset to none
    // without a report; the insertion mark is hidden.
    void SetCells(const QList<CSlideWnd*>& cells, int cellWidth, int cellHeight);
    const QList<CSlideWnd*>& Cells() const { return m_cells; }
    // Selects cell i and reports it (photo ID 0 for -1 or an index outside the cells).
    void Select(int index);
    int SelectedIndex() const { return m_selected; }
    // Scrolls vertically so that the selected cell is wholly in sight, its centre at the view's
    // centre, unless it already is.
    void ScrollSelectedIntoView();

    const SlideGrid& Grid() const { return m_grid; }
    // The insertion mark (column, row); (-1, -1) while hidden.
    QPoint InsertionMark() const { return m_mark; }
    // Whether picture files dragged from the desktop are taken (an own album).
    void SetFilesAccepted(bool accepted) { m_filesAccepted = accepted; }
    // The drop target on the viewport; drag positions are viewport coordinates.
    CTextDropTarget* DropTarget() const { return m_dropTarget; }

signals:
    // The selection changed (sent): the selected cell's photo ID, 0 for none.
    void CellSelected(int photoId);
    // A slide was dropped on the thumbnails (sent): from its place to its new place.
    void SlideDropped(int source, int target);
    // A text for the main frame's status bar.
    void StatusText(const QString& text);
    // The Delete and Enter keys.
    void DeleteRequested();
    void EditRequested();
    // JPEG or BMP files were dropped from the desktop.
    void FilesDropped(const QStringList& files);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Files from the desktop; our own drags never get here, the drop target takes them.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void Arrange();
    void PlaceContent();
    void OnCellClicked(int serial);
    void OnDragEnter(QPoint pos);
    void OnDragOver(QPoint pos);
    void OnDragLeave();
    void OnDrop(const QString& text, QPoint pos);
    void ShowMark(QPoint mark);
    // Whether a payload is the drag of the selected cell's photo.
    bool IsSelectedSlide(const QString& text) const;

    QWidget* m_content;
    QWidget* m_markLine;
    CTextDropTarget* m_dropTarget;
    QList<CSlideWnd*> m_cells;
    int m_cellWidth = 1;
    int m_cellHeight = 1;
    SlideGrid m_grid;
    int m_selected = -1;
    QPoint m_mark{-1, -1};
    bool m_filesAccepted = false;
};
