/*
 * Keeps a two-level QTreeWidget in which items are found by their texts through Find, which
 * matches a root's text and then a child's text under that root. Adding, selecting, setting an
 * icon and removing all go through Find, so a text already present is not added twice. Each item
 * stores a 64-bit number in its UserRole data, zero for roots. Icons are cached by bitmap number,
 * built from a resource with the mask colour made transparent and scaled to the size of the first
 * icon loaded.
 */
#include "ui/controls/keyedtreectrl.h"

#include <QHeaderView>
#include <QIcon>
#include <QPixmap>

#include "ui/controls/uiresources.h"

namespace {

constexpr int kDataRole = Qt::UserRole;

// A bitmap with every pixel of the mask colour see-through.
QImage MaskedImage(const QImage& bitmap, QColor mask)
{
    QImage result = bitmap.convertToFormat(QImage::Format_ARGB32);
    // Only the red, green and blue bytes are compared; alpha is ignored.
    const QRgb key = mask.rgb() & 0xFFFFFF;
    for (int y = 0; y < result.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x) {
            if ((line[x] & 0xFFFFFF) == key) {
                // With the black mask, an opaque 0xFF000000 pixel masks to 0, matches, and becomes
                // fully transparent.
                line[x] = 0;
            }
        }
    }
    return result;
}

} // namespace

CKeyedTreeCtrl::CKeyedTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // Selections made by the program, such as by Select, emit SelChanged too.
    connect(this, &QTreeWidget::itemSelectionChanged, this, &CKeyedTreeCtrl::SelChanged);
}

void CKeyedTreeCtrl::AddRoot(const QString& root)
{
    // A duplicate root text is ignored, so Find can never meet two roots of the same text.
    if (root.isEmpty() || Find(root) != nullptr) {
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{root});
    item->setData(0, kDataRole, qint64(0));
    addTopLevelItem(item);
}

void CKeyedTreeCtrl::AddChild(const QString& root, const QString& child, qint64 data)
{
    if (root.isEmpty() || child.isEmpty()) {
        return;
    }
    QTreeWidgetItem* parentItem = Find(root);
    // A child already under that text is left as it is, data included.
    if (parentItem == nullptr || Find(root, child) != nullptr) {
        return;
    }
    auto* item = new QTreeWidgetItem(QStringList{child});
    item->setData(0, kDataRole, data);
    parentItem->addChild(item);
}

bool CKeyedTreeCtrl::SetItemImage(const QString& root, const QString& child, int bitmapId, QColor mask)
{
    QTreeWidgetItem* item = Find(root, child);
    if (item == nullptr) {
        return false;
    }
    auto found = m_icons.find(bitmapId);
    if (found == m_icons.end()) {
        QImage bitmap = LoadBitmapResource(bitmapId);
        if (bitmap.isNull()) {
            // A missing resource still returns true: the item keeps any icon it had and nothing is
            // cached, so a later call tries the load again.
            return true;
        }
        // Every image of the tree has the size of the first one added.
        if (m_iconSize.isEmpty()) {
            m_iconSize = bitmap.size();
            setIconSize(m_iconSize);
        } else if (bitmap.size() != m_iconSize) {
            // Scaled to the exact size, without keeping proportions.
            bitmap = bitmap.scaled(m_iconSize);
        }
        // The cache key is the bitmap number alone, so a later call with another mask reuses the
        // first masking.
        found = m_icons.emplace(bitmapId, QIcon(QPixmap::fromImage(MaskedImage(bitmap, mask)))).first;
    }
    item->setIcon(0, found->second);
    return true;
}

QTreeWidgetItem* CKeyedTreeCtrl::Find(const QString& root, const QString& child) const
{
    if (root.isEmpty()) {
        return nullptr;
    }
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* rootItem = topLevelItem(i);
        if (rootItem->text(0) != root) {
            continue;
        }
        // An empty child asks for the root itself.
        if (child.isEmpty()) {
            return rootItem;
        }
        for (int j = 0; j < rootItem->childCount(); ++j) {
            if (rootItem->child(j)->text(0) == child) {
                return rootItem->child(j);
            }
        }
        // Only the first root with that text is searched.
        return nullptr;
    }
    return nullptr;
}

bool CKeyedTreeCtrl::Select(const QString& root, const QString& child)
{
    QTreeWidgetItem* item = Find(root, child);
    if (item == nullptr) {
        return false;
    }
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    return true;
}

bool CKeyedTreeCtrl::SelectedChild(QString& text, qint64& data) const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // A selected root gives false and leaves text and data untouched.
    if (selected.isEmpty() || selected.first()->parent() == nullptr) {
        return false;
    }
    text = selected.first()->text(0);
    data = ItemData(selected.first());
    return true;
}

bool CKeyedTreeCtrl::SelectedRoot(QString& text, qint64& data) const
{
    const QList<QTreeWidgetItem*> selected = selectedItems();
    if (selected.isEmpty()) {
        return false;
    }
    QTreeWidgetItem* root = selected.first();
    while (root->parent() != nullptr) {
        root = root->parent();
    }
    text = root->text(0);
    data = ItemData(root);
    return true;
}

void CKeyedTreeCtrl::ExpandAll()
{
    for (int i = 0; i < topLevelItemCount(); ++i) {
        topLevelItem(i)->setExpanded(true);
    }
}

void CKeyedTreeCtrl::RemoveRoot(const QString& root)
{
    // Deleting an item takes its children and its place in the selection with it.
    delete Find(root);
}

void CKeyedTreeCtrl::RemoveAll()
{
    // The icon cache and the icon size are kept, so later icons still take the first one's size.
    clear();
}

qint64 CKeyedTreeCtrl::ItemData(const QTreeWidgetItem* item)
{
    // A null item or an item without data gives 0.
    return item == nullptr ? 0 : item->data(0, kDataRole).toLongLong();
}
