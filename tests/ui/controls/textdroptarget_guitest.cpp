// The drop target: our drag block turns into enter, over, leave and drop notices with the action
// the Ctrl key asks for; anything else is refused without a notice but still reaches the window.
#include <gtest/gtest.h>

#include <QDragEnterEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include "support/testenvironment.h"
#include "ui/controls/dragpayload.h"
#include "ui/controls/easylistctrl.h"
#include "ui/controls/textdroptarget.h"

using namespace Qt::StringLiterals;

namespace {

// A window that takes files from the desktop itself, as the slides view does.
class FileWindow : public QWidget {
public:
    // Off by default, so foreign data is refused by the window unless a test asks it to take
    // files.
    bool takesFiles = false;
    // Records, in order, each drag event the window's own handlers receive, so tests can tell
    // which events the drop target let through.
    QList<QEvent::Type> seen;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override
    {
        seen.append(event->type());
        if (takesFiles && event->mimeData()->hasUrls()) {
            // Accepting only URL data lets the file test see an enter succeed through the window's
            // own handler.
            event->acceptProposedAction();
        }
    }
    void dragMoveEvent(QDragMoveEvent* event) override { seen.append(event->type()); }
    void dragLeaveEvent(QDragLeaveEvent* event) override { seen.append(event->type()); }
    void dropEvent(QDropEvent* event) override
    {
        seen.append(event->type());
        // A drop that reaches the window is always accepted here, so Send reports acceptance
        // whenever the target passes a drop on.
        event->acceptProposedAction();
    }
};

class DropTargetTest : public AlbrevoTest {
protected:
    DropTargetTest()
    {
        window.resize(300, 200);
        // Created with the window as its Qt parent, which owns and deletes it; the first test
        // checks this turned drops on for the window.
        target = new CTextDropTarget(&window);
        // A local-file URL list: data that is not the target's own drag block.
        files.setUrls({QUrl::fromLocalFile(u"/tmp/a.jpg"_s)});
    }

    // Sends one drag event and returns it as it came back.
    template <typename Event>
    bool Send(QWidget* to, QEvent::Type type, QPoint pos, const QMimeData* data,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier, Qt::DropAction* action = nullptr)
    {
        // Both copy and move are offered, so the drop action read back shows which one was chosen;
        // the type argument lets one helper build a DragMove or a Drop.
        Event event(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers, type);
        QCoreApplication::sendEvent(to, &event);
        if (action != nullptr) {
            *action = event.dropAction();
        }
        // Acceptance is read after sendEvent returns, from the same event object the handlers
        // changed.
        return event.isAccepted();
    }
    bool Enter(QPoint pos, const QMimeData* data, Qt::KeyboardModifiers modifiers = {},
               Qt::DropAction* action = nullptr)
    {
        // QDragEnterEvent takes no type argument, hence its own helper instead of Send.
        QDragEnterEvent event(pos, Qt::CopyAction | Qt::MoveAction, data, Qt::LeftButton, modifiers);
        QCoreApplication::sendEvent(&window, &event);
        if (action != nullptr) {
            *action = event.dropAction();
        }
        return event.isAccepted();
    }
    void Leave(QWidget* to)
    {
        QDragLeaveEvent event;
        QCoreApplication::sendEvent(to, &event);
    }

    FileWindow window;
    CTextDropTarget* target;
    // Built by the same helper the program uses for its drags, so it carries the block the target
    // recognises; the fixture owns the returned object.
    std::unique_ptr<QMimeData> ours{MakeDragData(u"MoveSlide||7"_s)};
    QMimeData files;
};

} // namespace

TEST_F(DropTargetTest, OurBlockIsNotifiedWithPositionsAndTheCtrlAction)
{
    QSignalSpy entered(target, &CTextDropTarget::DragEnterNotify);
    QSignalSpy over(target, &CTextDropTarget::DragOverNotify);
    QSignalSpy left(target, &CTextDropTarget::DragLeaveNotify);
    QSignalSpy dropped(target, &CTextDropTarget::DropNotify);
    EXPECT_TRUE(window.acceptDrops());

    Qt::DropAction action = Qt::IgnoreAction;
    // Without Ctrl the target picks move.
    EXPECT_TRUE(Enter(QPoint(10, 20), ours.get(), Qt::NoModifier, &action));
    EXPECT_EQ(action, Qt::MoveAction);
    ASSERT_EQ(entered.count(), 1);
    EXPECT_EQ(entered.at(0).at(0).toPoint(), QPoint(10, 20));

    // With Ctrl held the same drag asks for copy.
    EXPECT_TRUE(Send<QDragMoveEvent>(&window, QEvent::DragMove, QPoint(30, 40), ours.get(),
                                     Qt::ControlModifier, &action));
    EXPECT_EQ(action, Qt::CopyAction);
    ASSERT_EQ(over.count(), 1);
    EXPECT_EQ(over.at(0).at(0).toPoint(), QPoint(30, 40));

    EXPECT_TRUE(Send<QDropEvent>(&window, QEvent::Drop, QPoint(31, 41), ours.get()));
    ASSERT_EQ(dropped.count(), 1);
    // The drop signal carries the block's text first and the drop point second.
    EXPECT_EQ(dropped.at(0).at(0).toString(), u"MoveSlide||7"_s);
    EXPECT_EQ(dropped.at(0).at(1).toPoint(), QPoint(31, 41));
    EXPECT_EQ(left.count(), 0) << "a drop ends the drag without a leave";
    // The window's own handlers never saw our drag.
    EXPECT_TRUE(window.seen.isEmpty());

    // A fresh enter and then a leave without a drop give exactly one leave notice.
    Enter(QPoint(1, 1), ours.get());
    Leave(&window);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(DropTargetTest, ForeignDataIsRefusedSilentlyButTheLeaveStillComes)
{
    QSignalSpy entered(target, &CTextDropTarget::DragEnterNotify);
    QSignalSpy over(target, &CTextDropTarget::DragOverNotify);
    QSignalSpy left(target, &CTextDropTarget::DragLeaveNotify);
    QSignalSpy dropped(target, &CTextDropTarget::DropNotify);
    QMimeData text;
    text.setText(u"EasyListItem||1"_s);

    // Text merely shaped like a list-item block is not the target's drag block, so the enter is
    // refused.
    EXPECT_FALSE(Enter(QPoint(5, 5), &text));
    EXPECT_EQ(left.count(), 1) << "no leave follows a refused enter, so it is told at once";
    // Should the toolkit still deliver a leave, it is not told twice.
    Leave(&window);
    // A drop of the same foreign text is refused as well and gives no drop notice.
    EXPECT_FALSE(Send<QDropEvent>(&window, QEvent::Drop, QPoint(5, 5), &text));
    EXPECT_EQ(entered.count() + over.count() + dropped.count(), 0);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(DropTargetTest, ForeignDataGoesOnToTheWindowsOwnHandlers)
{
    // The window now takes files itself, so acceptance comes from its own handler, not from the
    // target.
    window.takesFiles = true;
    QSignalSpy entered(target, &CTextDropTarget::DragEnterNotify);
    QSignalSpy left(target, &CTextDropTarget::DragLeaveNotify);
    QSignalSpy dropped(target, &CTextDropTarget::DropNotify);

    EXPECT_TRUE(Enter(QPoint(5, 5), &files));
    // An accepted foreign enter means a real leave can follow, so no leave notice is sent early.
    EXPECT_EQ(left.count(), 0);
    Send<QDragMoveEvent>(&window, QEvent::DragMove, QPoint(6, 6), &files);
    Leave(&window);
    // The real leave is passed on to the signal once.
    EXPECT_EQ(left.count(), 1);
    EXPECT_TRUE(Enter(QPoint(5, 5), &files));
    EXPECT_TRUE(Send<QDropEvent>(&window, QEvent::Drop, QPoint(7, 7), &files));
    // Every foreign event reached the window's handlers in the order sent.
    EXPECT_EQ(window.seen, (QList<QEvent::Type>{QEvent::DragEnter, QEvent::DragMove, QEvent::DragLeave,
                                                QEvent::DragEnter, QEvent::Drop}));
    EXPECT_EQ(entered.count() + dropped.count(), 0);
    EXPECT_EQ(left.count(), 1);
}

TEST_F(DropTargetTest, ADropOnTheListViewportNamesTheRowUnderIt)
{
    CEasyListCtrl list;
    list.resize(300, 200);
    list.AddColumn(u"Title"_s, 200, CEasyListCtrl::ValueType::Text);
    for (int i = 0; i < 3; ++i) {
        list.SetCellText(list.AddRow(), 0, QString::number(i));
    }
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    // The target sits on the viewport, where an item view receives its drag events.
    auto* listTarget = new CTextDropTarget(list.viewport());
    QSignalSpy dropped(listTarget, &CTextDropTarget::DropNotify);
    std::unique_ptr<QMimeData> row(MakeDragData(u"EasyListItem||0"_s));
    // Centre of the third row's rectangle in viewport coordinates, which must resolve to row 2.
    const QPoint onRow2 = list.visualItemRect(list.topLevelItem(2)).center();
    QDragEnterEvent enter(onRow2, Qt::MoveAction, row.get(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list.viewport(), &enter);
    EXPECT_TRUE(Send<QDropEvent>(list.viewport(), QEvent::Drop, onRow2, row.get()));
    ASSERT_EQ(dropped.count(), 1);
    // The drop point is in viewport coordinates, so RowAt maps it straight back to the row under
    // it.
    EXPECT_EQ(list.RowAt(dropped.at(0).at(1).toPoint()), 2);
    // Still three rows: the drop went to the target's signal and the list did not move a row
    // itself.
    EXPECT_EQ(list.RowCount(), 3) << "the list's own drop handling stays out of it";
}
