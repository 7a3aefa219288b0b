#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "modalscript.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"
#include "ui/dialogs/folderdialog.h"

using namespace Qt::StringLiterals;

namespace {

// The row of the list that shows this name, once the dialog has read the folder.
QModelIndex WaitForRow(QAbstractItemView* list, const QString& name)
{
    QModelIndex found;
    (void)QTest::qWaitFor(
        [&] {
            const QAbstractItemModel* model = list->model();
            for (int row = 0; row < model->rowCount(list->rootIndex()); ++row) {
                const QModelIndex index = model->index(row, 0, list->rootIndex());
                if (index.data().toString() == name) {
                    found = index;
                    return true;
                }
            }
            return false;
        },
        10000);
    return found;
}

void ClickRow(QAbstractItemView* list, const QString& name)
{
    // The folder model fills and sorts its rows in the background: a row found once can move before
    // the click lands. A click that missed is not repeated (two would make a double click that opens
    // the folder); the member's selection is then made through the list's own selection instead.
    const QPersistentModelIndex index = WaitForRow(list, name);
    ASSERT_TRUE(index.isValid()) << name.toStdString();
    list->scrollTo(index);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->visualRect(index).isValid(); }, 10000));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    if (!list->selectionModel()->isSelected(index)) {
        list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
    }
    ASSERT_TRUE(list->selectionModel()->isSelected(index)) << name.toStdString();
}

class FolderDialogTest : public AlbrevoTest {
protected:
    // Runs the dialog; the step works in it. Returns whether it closed with OK.
    bool Run(CFolderDialog& dialog, std::function<void(CFolderDialog&)> step)
    {
        script.Expect<CFolderDialog>(std::move(step));
        return dialog.Run();
    }

    CModalScript script;
};

} // namespace

TEST(StartFolderOfTest, CutsAtTheLastSeparator)
{
    const std::pair<QString, QString> cases[] = {
        {u"/home/anna/Photos/report.html"_s, u"/home/anna/Photos"_s},
        {u"/home/anna/Photos/"_s, u"/home/anna/Photos"_s},
        {u"/home/anna/Photos"_s, u"/home/anna"_s},
        {u"/report.html"_s, u"/"_s},
        {u"report.html"_s, QString()},
    };
    for (const auto& [path, folder] : cases) {
        EXPECT_EQ(StartFolderOf(path), folder) << path.toStdString();
    }
}

TEST_F(FolderDialogTest, ShowsTheTextsOfItsModeCentredOnItsOwner)
{
    const QString folder = MakeFolder(u"Backup"_s);
    QWidget owner;
    owner.setGeometry(40, 30, 900, 700);
    owner.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    struct Case {
        int mode;
        QString title;
        QString button;
    };
    for (const Case& c : {Case{0, u"Open Folder"_s, u"Open"_s}, Case{1, u"Select Folder"_s, u"Select"_s}}) {
        SCOPED_TRACE(c.mode);
        CFolderDialog dialog(folder + u"/anything"_s, c.mode, &owner);
        Run(dialog, [&](CFolderDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), c.title);
            ASSERT_NE(shown.OkButton(), nullptr);
            EXPECT_EQ(shown.OkButton()->text(), c.button);
            EXPECT_EQ(shown.NameEdit()->text(), folder + u"/"_s);
            const QList<QLabel*> labels = shown.findChildren<QLabel*>();
            EXPECT_TRUE(std::any_of(labels.begin(), labels.end(), [](QLabel* label) {
                return label->text() == u"Folder name:"_s && label->isVisible();
            }));
            // No kinds of files to choose between.
            for (QComboBox* types : shown.findChildren<QComboBox*>(u"fileTypeCombo"_s)) {
                EXPECT_FALSE(types->isVisible());
            }
            const QPoint offset = shown.frameGeometry().center() - owner.frameGeometry().center();
            EXPECT_LE(offset.manhattanLength(), 4) << offset.x() << "," << offset.y();
            shown.reject();
        });
        EXPECT_EQ(dialog.Folder(), folder);
    }
}

TEST_F(FolderDialogTest, OkReturnsTheShownFolderOrTheSelectedSubFolder)
{
    const QString root = MakeFolder(u"Pictures"_s);
    ASSERT_TRUE(QDir(root).mkpath(u"Holidays"_s));
    WriteTestFile(root, u"notes.txt"_s, "not a folder");
    struct Case {
        const char* what;
        QString select; // the row clicked; empty: none
        QString folder;
    };
    const Case cases[] = {
        {"nothing selected", {}, root},
        {"a sub-folder", u"Holidays"_s, root + u"/Holidays"_s},
        {"a file", u"notes.txt"_s, root},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Started on a file of the folder, as the backup passes its last report.
        CFolderDialog dialog(root + u"/My Report.html"_s, 1);
        const bool ok = Run(dialog, [&](CFolderDialog& shown) {
            auto* list = shown.findChild<QAbstractItemView*>(u"listView"_s);
            ASSERT_NE(list, nullptr);
            if (!c.select.isEmpty()) {
                // The folder model can still settle after the first selection and put the name box
                // back; the member then selects again, as this does (slower than a double click).
                const QString expected = c.folder + u"/"_s;
                for (int attempt = 0; attempt < 3 && shown.NameEdit()->text() != expected; ++attempt) {
                    ClickRow(list, c.select);
                    (void)QTest::qWaitFor([&] { return shown.NameEdit()->text() == expected; }, 2000);
                }
                EXPECT_EQ(shown.NameEdit()->text(), expected);
            }
            Click(shown.OkButton());
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(dialog.Folder(), c.folder);
    }
}

TEST_F(FolderDialogTest, LongPathsComeBackWhole)
{
    // Well over 260 characters: a folder cut short there would send the backup elsewhere.
    QString deep = Root();
    while (deep.size() < 400) {
        deep += u"/a folder with a rather long name"_s;
    }
    ASSERT_TRUE(QDir().mkpath(deep + u"/Velmora Backup"_s));
    CFolderDialog dialog(deep + u"/"_s, 1);
    EXPECT_EQ(dialog.Folder(), deep);
    const bool ok = Run(dialog, [&](CFolderDialog& shown) {
        ClickRow(shown.findChild<QAbstractItemView*>(u"listView"_s), u"Velmora Backup"_s);
        Click(shown.OkButton());
    });
    EXPECT_TRUE(ok);
    EXPECT_EQ(dialog.Folder(), deep + u"/Velmora Backup"_s);
}

TEST_F(FolderDialogTest, OkTakesATypedFolderAndSkipsTheChecksOfOtherNames)
{
    const QString root = MakeFolder(u"Pictures"_s);
    const QString elsewhere = MakeFolder(u"Elsewhere"_s);
    ASSERT_TRUE(QDir(root).mkpath(u"Holidays"_s));
    struct Case {
        QString typed;
        bool enter; // Enter in the name box, else a click on the button
        QString folder;
    };
    const Case cases[] = {
        {u"no such thing"_s, false, root},
        {u"no such thing"_s, true, root},
        {u"Holidays"_s, true, root + u"/Holidays"_s},
        {elsewhere + u"/"_s, true, elsewhere},
        {elsewhere + u"/../Pictures/Holidays"_s, false, root + u"/Holidays"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString() + (c.enter ? " Enter" : " click"));
        CFolderDialog dialog(root + u"/"_s, 0);
        const bool ok = Run(dialog, [&](CFolderDialog& shown) {
            // The member types into the name box of the active window.
            shown.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&shown));
            shown.NameEdit()->setFocus();
            ASSERT_TRUE(shown.NameEdit()->hasFocus());
            Type(shown.NameEdit(), c.typed);
            EXPECT_EQ(shown.NameEdit()->text(), c.typed);
            if (c.enter) {
                QTest::keyClick(shown.NameEdit(), Qt::Key_Return);
            } else {
                Click(shown.OkButton());
            }
        });
        EXPECT_TRUE(ok);
        EXPECT_EQ(dialog.Folder(), c.folder);
    }
}
