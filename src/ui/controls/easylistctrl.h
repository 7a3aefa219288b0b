#pragma once

#include <vector>

#include <QPoint>
#include <QString>
#include <QTimer>
#include <QTreeWidget>
#include <QVariant>

#include "community/localdatetime.h"

// A date written with a strftime-like format in English month names (%B %b %d %m %Y %y %H %M %S %%);
// empty for an invalid date.
QString FormatListDate(const QDateTime& value, const QString& format);

// A report list: whole rows selected, the selection always shown, columns of typed cells (text,
// date, integer with thousands separators, float, yes/no) each carrying a number of the owner's
// choosing. Headers sort by their column, each column remembering its own direction. An owner may
// let rows be dragged away ("EasyListItem||row" in the private drag block, move only).

class CEasyListCtrl : public QTreeWidget {
    Q_OBJECT
public:
    enum class ValueType { Text = 0, Date = 1, Integer = 2, Float = 3, YesNo = 4 };

    explicit CEasyListCtrl(QWidget* parent = nullptr);
    ~CEasyListCtrl() override;

    // Readies the list. Column widths are the owner's: they are never read from or written to the
    // settings, whatever section is named.
    void Configure(const QString& settingsSection = {});
    // Rows can be dragged away; off until the owner asks.
    void EnableDragSource(bool on = true);
    void SetHeadersClickable(bool on);

    // Appends a column; returns its index. An empty format takes the type's default; dates take a
    // strftime-like format, integers and floats a printf-like one with a single conversion.
    int AddColumn(const QString& title, int width, ValueType type, const QString& format = {});
    ValueType ColumnType(int column) const;
    // Appends an empty row; returns its index.
    int AddRow();
    // A text cell takes the text as it is; a cell of another type reads its value from the text.
    void SetCellText(int row, int column, const QString& text);
    // Integer and YesNo (0 or 1) cells.
    void SetCellValue(int row, int column, int value);
    // Float cells.
    void SetCellValue(int row, int column, double value);
    // Date cells.
    void SetCellValue(int row, int column, const CLocalDateTime& value);
    void SetCellData(int row, int column, qint64 data);
    qint64 GetCellData(int row, int column) const;
    QString CellText(int row, int column) const;

    // -1 for none.
    int SelectedRow() const;
    // Selects, focuses and shows the row, without ListSelChanged; -1 selects nothing.
    void SelectRow(int row);
    // The row under a point of the viewport; -1 for none.
    int RowAt(QPoint viewportPos) const;
    void RemoveAll();
    int RowCount() const;

    // Sorts by the column as a header click does: the column's direction turns over each time.
    void SortByColumn(int column);

    // Orders two cell values of a column's type: negative, zero or positive. Equal values compare
    // equal, so that sorting either way stays a strict weak order.
    static int CompareCells(ValueType type, const QVariant& a, const QVariant& b);
    // The text a cell of this type shows for its value; an empty format takes the type's default
    // ("%B %d, %Y" for dates, integers grouped by three with ",", "%f" for floats, "Yes"/"No").
    static QString FormatCell(ValueType type, const QString& format, const QVariant& value);

signals:
    // The user changed the selection (sent).
    void ListSelChanged();
    // Posted; -1 when not on a row.
    void ListItemDblClk(int row);
    // Posted on button release; -1 when not on a row.
    void ListItemClicked(int row);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    struct Column {
        ValueType type = ValueType::Text;
        QString format;
        bool ascending = true;
    };
    static QString FillNumber(const QString& pattern, const QString& number);
    static QString FillFloat(const QString& pattern, double value);
    QTreeWidgetItem* Row(int row) const;
    bool ValidCell(int row, int column) const;
    void SetCell(int row, int column, const QVariant& value);
    void BeginDrag();
    void OnHeaderClicked(int column);
    void OnSelectionChanged();

    std::vector<Column> m_columns;
    bool m_dragSource = false;
    bool m_programmaticSelection = false;
    // A press on the selected row that may become a drag.
    bool m_dragArmed = false;
    int m_dragRow = -1;
    QPoint m_pressPos;
    QTimer m_dragDelay;
    QString m_settingsSection;
};
