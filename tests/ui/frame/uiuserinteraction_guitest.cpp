/*
 * Tests CUiUserInteraction against a plain QMainWindow. It covers message boxes with their titles,
 * icons, defaults and answers, the seam's own dialogs, a progress window that disables the main
 * window, a repaint that holds back all other work, a queued close and a nesting wait cursor. The
 * fixture installs the seam as the current user interaction and gives it the shown main window, so
 * calls through UserInteraction() and calls on seam reach the same object. The previous
 * interaction is put back afterwards. Each dialog is answered by a CModalScript step queued before
 * the call that opens it.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "modalscript.h"
#include "support/testenvironment.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/controls/progressdlg.h"
#include "ui/frame/uiuserinteraction.h"

using namespace Qt::StringLiterals;
using Icon = CUserInteraction::Icon;
using Buttons = CUserInteraction::Buttons;
using Answer = CUserInteraction::Answer;

namespace {

class UiUserInteractionTest : public AlbrevoTest {
protected:
    // Waits until the main window is exposed before handing it to the seam, so each test starts
    // with it on screen.
    UiUserInteractionTest()
    {
        m_previous = SetUserInteraction(&seam);
        mainWindow.resize(500, 400);
        mainWindow.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&mainWindow));
        seam.SetMainWindow(&mainWindow);
    }
    ~UiUserInteractionTest() override { SetUserInteraction(m_previous); }

    CUiUserInteraction seam;
    CModalScript script;
    QMainWindow mainWindow;

private:
    CUserInteraction* m_previous = nullptr;
};

// Counts its paint events and the keys it receives.
class CCountingWidget : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;
    int keys = 0;

protected:
    // Draws nothing; counting is enough to tell whether a paint was delivered.
    void paintEvent(QPaintEvent*) override { ++paints; }
    void keyPressEvent(QKeyEvent*) override { ++keys; }
};

} // namespace

TEST_F(UiUserInteractionTest, MessageBoxesCarryTheApplicationNameAndTheirIcon)
{
    struct Case {
        Icon icon;
        QMessageBox::Icon shown;
    };
    // Icon::None has no icon of its own and shows as a warning, like Exclamation; Stop shows as
    // Critical.
    const Case cases[] = {
        {Icon::None, QMessageBox::Warning},
        {Icon::Exclamation, QMessageBox::Warning},
        {Icon::Information, QMessageBox::Information},
        {Icon::Question, QMessageBox::Question},
        {Icon::Stop, QMessageBox::Critical},
    };
    for (const Case& c : cases) {
        // c is captured by reference. ShowMessage returns only after this step has answered the
        // box, so c is still the current row when the step runs.
        script.Expect<QMessageBox>([&](QMessageBox& box) {
            EXPECT_EQ(box.windowTitle(), u"Albrevo Assistant"_s);
            EXPECT_EQ(box.text(), u"All cached files have been deleted."_s);
            EXPECT_EQ(box.icon(), c.shown);
            EXPECT_EQ(box.parentWidget(), &mainWindow);
            // Ok is the only button, and the call returns Answer::Ok.
            Click(box.button(QMessageBox::Ok));
        });
        EXPECT_EQ(UserInteraction().ShowMessage(u"All cached files have been deleted."_s, c.icon),
                  Answer::Ok);
    }
}

TEST_F(UiUserInteractionTest, YesNoKeepsItsDefaultAndAnswers)
{
    script.Expect<QMessageBox>([](QMessageBox& box) {
        // Return presses the default button, here No, so AskYesNo gives false.
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_FALSE(seam.AskYesNo(u"Delete?"_s, Icon::Exclamation, Answer::No));

    script.Expect<QMessageBox>([](QMessageBox& box) { Click(box.button(QMessageBox::Yes)); });
    EXPECT_TRUE(seam.AskYesNo(u"Delete?"_s, Icon::Exclamation, Answer::No));

    // Escape answers No even though Yes was named the default.
    script.Expect<QMessageBox>([](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); });
    EXPECT_EQ(UserInteraction().ShowMessage(u"Move?"_s, Icon::Question, Buttons::YesNo, Answer::Yes),
              Answer::No);

    // A question that names no default gets No.
    script.Expect<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::No));
        QTest::keyClick(&box, Qt::Key_Return);
    });
    EXPECT_EQ(UserInteraction().ShowMessage(u"Remove?"_s, Icon::Question, Buttons::YesNo), Answer::No);

    // With OK and Cancel, the named default Ok is the default button; clicking Cancel returns
    // Cancel.
    script.Expect<QMessageBox>([](QMessageBox& box) {
        EXPECT_EQ(box.defaultButton(), box.button(QMessageBox::Ok));
        Click(box.button(QMessageBox::Cancel));
    });
    EXPECT_EQ(UserInteraction().ShowMessage(u"Go on?"_s, Icon::None, Buttons::OkCancel, Answer::Ok),
              Answer::Cancel);
}

TEST_F(UiUserInteractionTest, DialogsOfTheSeam)
{
    script.Expect<CConnectionErrorDlg>(
        [](CConnectionErrorDlg& dialog) { Click(dialog.ProxySettingsButton()); });
    // The button clicked decides the choice returned.
    EXPECT_EQ(seam.AskConnectionError(), CUserInteraction::ConnectionChoice::ProxySettings);

    script.Expect<COptionsDlg>([](COptionsDlg& dialog) { Click(dialog.OkButton()); });
    // OK in the options dialog gives true; a rejection gives false.
    EXPECT_TRUE(seam.EditProxySettings());
    script.Expect<COptionsDlg>([](COptionsDlg& dialog) { dialog.reject(); });
    EXPECT_FALSE(seam.EditProxySettings());

    script.Expect<CMessageDlg>([](CMessageDlg& dialog) {
        EXPECT_EQ(dialog.Link()->text(), u"Read more"_s);
        EXPECT_EQ(dialog.Link()->LinkTarget(), u"http://www.velmora.example/news"_s);
        Click(dialog.DoneButton());
    });
    seam.ShowLinkMessage(u"News"_s, u"Read more"_s, u"http://www.velmora.example/news"_s);
}

TEST_F(UiUserInteractionTest, ProgressWindowDisablesTheMainWindowForItsLifetime)
{
    // The returned window is owned here, and the main window stays disabled until it is released.
    auto window = seam.OpenProgressWindow(u"Uploading Data"_s);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(mainWindow.isEnabled());
    // The progress dialog is created as a child of the main window.
    auto* dialog = mainWindow.findChild<CProgressDlg*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), u"Uploading Data"_s);
    window->SetRange(0, 10);
    window->SetPosition(4);
    // Position 4 of the range 0 to 10 reaches the dialog.
    EXPECT_EQ(dialog->Position(), 4);
    QTest::mouseClick(dialog->CancelButton(), Qt::LeftButton);
    // A cancel is reported once: the first check gives true and clears it, the second gives false.
    EXPECT_TRUE(window->CheckCancelled());
    EXPECT_FALSE(window->CheckCancelled());
    // Releasing the window re-enables the main window.
    window.reset();
    EXPECT_TRUE(mainWindow.isEnabled());
}

TEST_F(UiUserInteractionTest, RepaintWhileWaitingPaintsAndRunsNothingElse)
{
    auto* painted = new CCountingWidget(&mainWindow);
    painted->setGeometry(10, 10, 100, 100);
    painted->show();
    // Lets the first paint happen, so only the repaint below is counted.
    QCoreApplication::processEvents();
    const int paintsBefore = painted->paints;

    bool timerRan = false;
    bool queuedRan = false;
    // A zero-delay timer, a queued call and a posted key press are all waiting when
    // RepaintWhileWaiting runs; only the paint asked for by update() may be handled.
    QTimer::singleShot(0, &mainWindow, [&] { timerRan = true; });
    QMetaObject::invokeMethod(
        &mainWindow, [&] { queuedRan = true; }, Qt::QueuedConnection);
    QCoreApplication::postEvent(painted, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, u"a"_s));
    painted->update();

    seam.RepaintWhileWaiting();
    // Paints went through while the timer, the queued call and the key press were held back.
    EXPECT_GT(painted->paints, paintsBefore);
    EXPECT_FALSE(timerRan);
    EXPECT_FALSE(queuedRan);
    EXPECT_EQ(painted->keys, 0);

    // Once the exchange is over, the rest runs in its turn.
    EXPECT_TRUE(QTest::qWaitFor([&] { return timerRan && queuedRan && painted->keys == 1; }, 5000));
}

TEST_F(UiUserInteractionTest, CloseRequestIsQueued)
{
    // The request only queues the close, so the window is still visible when the call returns.
    seam.RequestCloseMainWindow();
    EXPECT_TRUE(mainWindow.isVisible());
    // The window hides once the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !mainWindow.isVisible(); }, 5000));
}

TEST_F(UiUserInteractionTest, WaitCursorNests)
{
    {
        // Each CWaitCursor puts up a wait cursor for its lifetime.
        CWaitCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            CWaitCursor inner;
        }
        // Ending the inner one leaves the outer one's wait cursor in place.
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    // With both gone, no override cursor remains.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    // An end without a beginning restores nobody else's cursor.
    QGuiApplication::setOverrideCursor(Qt::CrossCursor);
    seam.EndWaitCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
    // Removes the cross cursor, so the override stack is empty again for later tests.
    QGuiApplication::restoreOverrideCursor();
}
