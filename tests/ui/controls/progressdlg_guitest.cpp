/*
 * Drives the progress window over a shown main window. Create disables the owner unless it is
 * already disabled, and Destroy or the object's end enables it again. Every way of cancelling (the
 * button, Escape, the close box) keeps the window up and is reported by CheckCancelled exactly
 * once. Each test builds its own dialog over the fixture's owner, which the constructor shows and
 * waits for so that enabled and visible states are real. SetPosition and CheckCancelled are shown
 * to run waiting events, and ImageProgress is the callback form that moves the bar.
 */
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/stringtable.h"
#include "support/testenvironment.h"
#include "ui/controls/progressdlg.h"

using namespace Qt::StringLiterals;

namespace {

class ProgressDlgTest : public AlbrevoTest {
protected:
    ProgressDlgTest()
    {
        owner.resize(400, 300);
        owner.show();
        // Waiting until the owner is exposed makes the later isEnabled and isVisible checks
        // reflect a real shown window.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }

    QMainWindow owner;
};

} // namespace

TEST_F(ProgressDlgTest, DisablesItsOwnerWhileShown)
{
    // The child is passed as the owner, yet the checks below find the top-level main window
    // disabled while the progress window and its Cancel button stay enabled.
    auto* child = new QPushButton(u"inside"_s, &owner);
    {
        CProgressDlg progress(ids::Finished);
        ASSERT_TRUE(progress.Create(child));
        EXPECT_EQ(progress.windowTitle(), u"Finished"_s);
        EXPECT_FALSE(owner.isEnabled());
        EXPECT_TRUE(progress.isEnabled());
        EXPECT_TRUE(progress.CancelButton()->isEnabled());
        EXPECT_TRUE(progress.isVisible());

        // A second window over an owner that is disabled already leaves it to the first.
        CProgressDlg nested;
        ASSERT_TRUE(nested.Create(&owner));
        // No owner was recorded for the nested window, so its Destroy must leave the owner
        // disabled for the first one.
        EXPECT_EQ(nested.DisabledOwner(), nullptr);
        nested.Destroy();
        EXPECT_FALSE(owner.isEnabled());

        progress.Destroy();
        EXPECT_TRUE(owner.isEnabled());
        EXPECT_FALSE(progress.isVisible());
        // Create after Destroy is allowed and disables the owner again, so the same object can be
        // shown more than once.
        ASSERT_TRUE(progress.Create(&owner));
        EXPECT_FALSE(owner.isEnabled());
    }
    // Destroying the object ends the window too.
    EXPECT_TRUE(owner.isEnabled());
}

TEST_F(ProgressDlgTest, CancelIsSeenOnce)
{
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create(&owner));
    EXPECT_FALSE(progress.CheckCancelled());

    // A click sets a flag and leaves the window open; reading the flag clears it, so the second
    // check sees false.
    QTest::mouseClick(progress.CancelButton(), Qt::LeftButton);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.CheckCancelled());
    EXPECT_FALSE(progress.CheckCancelled());

    // Escape and the close box are Cancel as well, and the window stays.
    QTest::keyClick(&progress, Qt::Key_Escape);
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.CheckCancelled());
    EXPECT_FALSE(progress.CheckCancelled());

    // close() returns false because the close is refused and turned into a cancel.
    EXPECT_FALSE(progress.close());
    EXPECT_TRUE(progress.isVisible());
    EXPECT_TRUE(progress.CheckCancelled());
    EXPECT_FALSE(progress.CheckCancelled());
}

TEST_F(ProgressDlgTest, PositionAndChecksHandleTheWaitingEvents)
{
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create(&owner));
    progress.SetRange(0, 200);
    progress.SetStatus(u"Uploading Data"_s);
    EXPECT_EQ(progress.Status(), u"Uploading Data"_s);

    // Cancel pressed while the operation works: the click waits in the queue until the next call.
    int ran = 0;
    // A zero-delay timer stands in for any waiting event: ran counts how often the following
    // dialog call ran the event loop.
    QTimer::singleShot(0, &progress, [&] { ++ran; });
    // Queued so the click waits in the event queue; only a call that processes events delivers it.
    QMetaObject::invokeMethod(progress.CancelButton(), &QPushButton::click, Qt::QueuedConnection);
    progress.SetPosition(120);
    // SetPosition processed the waiting events: the timer fired once and the queued click set the
    // flag checked below.
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(progress.Position(), 120);
    EXPECT_TRUE(progress.CheckCancelled());

    QTimer::singleShot(0, &progress, [&] { ++ran; });
    // CheckCancelled also processes events (ran becomes 2), and the flag was cleared by the check
    // before.
    EXPECT_FALSE(progress.CheckCancelled());
    EXPECT_EQ(ran, 2);
}

TEST_F(ProgressDlgTest, ImageProgressMovesTheBarAndNeverStops)
{
    CProgressDlg progress;
    ASSERT_TRUE(progress.Create(&owner));
    for (int percent : {0, 37, 100}) {
        // The dialog is passed as the callback context and the percent as the position; the return
        // is 0 for each of 0, 37 and 100.
        EXPECT_EQ(CProgressDlg::ImageProgress(&progress, percent), 0);
        EXPECT_EQ(progress.Position(), percent);
    }
}
