// The tree keyed by texts: roots and children found by text, the selection read back as child and
// root, images loaded once per bitmap, and removal.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "support/testenvironment.h"
#include "ui/controls/keyedtreectrl.h"
#include "ui/controls/uiresources.h"

using namespace Qt::StringLiterals;

namespace {

const QString kFavorites = u"Favorite Users"_s;

class KeyedTreeTest : public AlbrevoTest {
protected:
    KeyedTreeTest()
    {
        // Two roots: Favorite Users with anna (11) and bert (12), and My Albums with Holidays
        // (21). The numbers are the item data the tests read back.
        tree.AddRoot(kFavorites);
        tree.AddRoot(u"My Albums"_s);
        tree.AddChild(kFavorites, u"anna"_s, 11);
        tree.AddChild(kFavorites, u"bert"_s, 12);
        tree.AddChild(u"My Albums"_s, u"Holidays"_s, 21);
        tree.resize(200, 300);
        tree.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }

    // Returns the child texts of a root in order, or an empty list for an unknown root.
    QStringList Children(const QString& root) const
    {
        QStringList texts;
        if (QTreeWidgetItem* item = tree.Find(root)) {
            for (int i = 0; i < item->childCount(); ++i) {
                texts.append(item->child(i)->text(0));
            }
        }
        return texts;
    }

    CKeyedTreeCtrl tree;
};

} // namespace

TEST_F(KeyedTreeTest, TextsAreKeysAndBadKeysAreIgnored)
{
    // Each call here is a duplicate, an empty key or an unknown root; none may add an item or
    // change existing data.
    tree.AddChild(kFavorites, u"anna"_s, 99);
    tree.AddRoot(kFavorites);
    tree.AddRoot(QString());
    tree.AddChild(kFavorites, QString(), 5);
    tree.AddChild(QString(), u"carl"_s, 5);
    tree.AddChild(u"Nobody"_s, u"carl"_s, 5);
    EXPECT_EQ(tree.topLevelItemCount(), 2);
    EXPECT_EQ(Children(kFavorites), (QStringList{u"anna"_s, u"bert"_s}));
    EXPECT_EQ(CKeyedTreeCtrl::ItemData(tree.Find(kFavorites, u"anna"_s)), 11) << "the first stays as it was";
    // A child text is a key under its own root only.
    tree.AddChild(u"My Albums"_s, u"anna"_s, 31);
    EXPECT_EQ(CKeyedTreeCtrl::ItemData(tree.Find(u"My Albums"_s, u"anna"_s)), 31);
    EXPECT_EQ(tree.Find(u"Nobody"_s), nullptr);
    EXPECT_EQ(tree.Find(kFavorites, u"carl"_s), nullptr);
    // Select reports false when the child is not found.
    EXPECT_FALSE(tree.Select(kFavorites, u"carl"_s));
}

TEST_F(KeyedTreeTest, SelectedChildAndRoot)
{
    QString text;
    qint64 data = -1;
    // With nothing selected, both getters return false.
    EXPECT_FALSE(tree.SelectedChild(text, data));
    EXPECT_FALSE(tree.SelectedRoot(text, data));

    QSignalSpy changed(&tree, &CKeyedTreeCtrl::SelChanged);
    ASSERT_TRUE(tree.Select(kFavorites, u"bert"_s));
    // GE rather than EQ: only that the change is told is checked, not how many signals it takes.
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(tree.SelectedChild(text, data));
    EXPECT_EQ(text, u"bert"_s);
    EXPECT_EQ(data, 12);
    ASSERT_TRUE(tree.SelectedRoot(text, data));
    EXPECT_EQ(text, kFavorites);

    ASSERT_TRUE(tree.Select(u"My Albums"_s));
    // A selected root is not a child, yet SelectedRoot still names it.
    EXPECT_FALSE(tree.SelectedChild(text, data));
    ASSERT_TRUE(tree.SelectedRoot(text, data));
    EXPECT_EQ(text, u"My Albums"_s);

    // The user's choice is told too.
    tree.ExpandAll();
    changed.clear();
    QTreeWidgetItem* anna = tree.Find(kFavorites, u"anna"_s);
    ASSERT_TRUE(anna->isExpanded() || anna->parent()->isExpanded());
    // Clicks the centre of anna's visual rectangle, which is on screen only after ExpandAll.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(anna).center());
    EXPECT_GE(changed.count(), 1);
    ASSERT_TRUE(tree.SelectedChild(text, data));
    EXPECT_EQ(text, u"anna"_s);
}

TEST_F(KeyedTreeTest, EachBitmapIsAddedOnceAtTheFirstSize)
{
    EXPECT_TRUE(tree.SetItemImage(kFavorites, QString(), 150));
    EXPECT_TRUE(tree.SetItemImage(kFavorites, u"anna"_s, 150));
    EXPECT_TRUE(tree.SetItemImage(kFavorites, u"bert"_s, 150));
    // Three items that share bitmap 150 add a single image.
    EXPECT_EQ(tree.ImageCount(), 1);
    // Calls for a missing child or a missing root return false and add nothing.
    EXPECT_FALSE(tree.SetItemImage(kFavorites, u"carl"_s, 149));
    EXPECT_FALSE(tree.SetItemImage(u"Nobody"_s, QString(), 149));
    EXPECT_EQ(tree.ImageCount(), 1);
    EXPECT_TRUE(tree.SetItemImage(u"My Albums"_s, u"Holidays"_s, 164));
    EXPECT_EQ(tree.ImageCount(), 2);
    // The icon size is taken from the first bitmap added.
    EXPECT_EQ(tree.iconSize(), LoadBitmapResource(150).size());
    EXPECT_FALSE(tree.Find(kFavorites, u"anna"_s)->icon(0).isNull());

    // Black is see-through.
    const QImage bitmap = LoadBitmapResource(150);
    const QImage shown = tree.Find(kFavorites)->icon(0).pixmap(bitmap.size()).toImage();
    for (int y = 0; y < bitmap.height(); ++y) {
        for (int x = 0; x < bitmap.width(); ++x) {
            const bool black = (bitmap.pixel(x, y) & 0xFFFFFF) == 0;
            // Alpha must be 0 exactly where the source pixel is black; ASSERT stops at the first
            // mismatch instead of reporting every pixel.
            ASSERT_EQ(qAlpha(shown.pixel(x, y)) == 0, black) << x << "," << y;
        }
    }
}

TEST_F(KeyedTreeTest, RemovingARootTakesItsChildren)
{
    ASSERT_TRUE(tree.Select(kFavorites, u"anna"_s));
    // Removing the root that holds the selected child leaves no selected child.
    tree.RemoveRoot(kFavorites);
    EXPECT_EQ(tree.Find(kFavorites), nullptr);
    EXPECT_EQ(tree.Find(kFavorites, u"anna"_s), nullptr);
    QString text;
    qint64 data = 0;
    EXPECT_FALSE(tree.SelectedChild(text, data));
    // An unknown root removes nothing, so My Albums remains.
    tree.RemoveRoot(u"Nobody"_s);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    tree.RemoveAll();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    // Keys removed can be added again.
    tree.AddRoot(kFavorites);
    // After RemoveAll, the same root and child texts are accepted again, with new data.
    tree.AddChild(kFavorites, u"anna"_s, 7);
    EXPECT_EQ(CKeyedTreeCtrl::ItemData(tree.Find(kFavorites, u"anna"_s)), 7);
}
