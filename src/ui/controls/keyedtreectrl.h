#pragma once

#include <map>

#include <QColor>
#include <QString>
#include <QTreeWidget>

// A two-level tree whose roots and children are found by their texts: the user tree of the albums
// pane (favourite members and their albums). Empty texts and missing roots are ignored. Each item
// carries a number of its owner's choosing.
class CKeyedTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CKeyedTreeCtrl(QWidget* parent = nullptr);

    void AddRoot(const QString& root);
    // A child already there under that text keeps its place; its data is updated.
    void AddChild(const QString& root, const QString& child, qint64 data);
    // The item's picture: bitmap number bitmapId, with mask as its transparent colour. Each bitmap
    // is loaded once; all take the size of the first. An empty child means the root itself. False
    // when the item does not exist.
    bool SetItemImage(const QString& root, const QString& child, int bitmapId, QColor mask = Qt::black);
    QTreeWidgetItem* Find(const QString& root, const QString& child = {}) const;
    bool Select(const QString& root, const QString& child = {});
    // The selected item when it is a child: its text and data.
    bool SelectedChild(QString& text, qint64& data) const;
    // The root of the selected item (itself or its parent): its text and data.
    bool SelectedRoot(QString& text, qint64& data) const;
    void ExpandAll();
    void RemoveRoot(const QString& root);
    void RemoveAll();

    static qint64 ItemData(const QTreeWidgetItem* item);
    // How many distinct bitmaps the tree's items use.
    int ImageCount() const { return int(m_icons.size()); }

signals:
    // The selected item changed, by the user or the program.
    void SelChanged();

private:
    std::map<int, QIcon> m_icons;
    QSize m_iconSize;
};
