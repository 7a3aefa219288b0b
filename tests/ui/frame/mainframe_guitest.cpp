/*
 * Drives the main frame's start-up with a scripted session and a CModalScript that answers the
 * introduction and login dialogs in order. Each test then checks the stored settings, the
 * session's install notices and whether the promotion refresh runs. Dialog steps are queued before
 * Start, because the script only answers a dialog that already has a step waiting when it is
 * shown. Each test waits, with the event loop running, for the frame's LoggedIn signal or for the
 * frame to hide.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/settingsstore.h"
#include "modalscript.h"
#include "scriptedsession.h"
#include "support/testenvironment.h"
#include "ui/dialogs/aboutdlg.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/frame/mainframe.h"

using namespace Qt::StringLiterals;
using Answer = CScriptedSession::Answer;

namespace {

class MainFrameStartTest : public AlbrevoTest {
protected:
    // The frame as start-up makes it; the session stays reachable through it.
    void Start(std::deque<Answer> answers)
    {
        // The raw pointer is taken before ownership moves into the frame, and it stays valid only
        // as long as frame lives.
        auto owned = std::make_unique<CScriptedSession>();
        owned->answers = std::move(answers);
        session = owned.get();
        frame = std::make_unique<CMainFrame>(std::move(owned));
        frame->show();
    }

    // With ok false the dialog is left by Escape, which rejects it instead of pressing OK.
    void ExpectIntro(bool checkSkip, bool ok)
    {
        script.Expect<CIntroDlg>([=](CIntroDlg& intro) {
            if (checkSkip) {
                Click(intro.SkipBox());
            }
            if (ok) {
                Click(intro.OkButton());
            } else {
                QTest::keyClick(&intro, Qt::Key_Escape);
            }
        });
    }

    void ExpectLogin(bool ok)
    {
        script.Expect<CLoginDlg>([=](CLoginDlg& login) {
            login.UserEdit()->setText(u"demo"_s);
            login.PasswordEdit()->setText(u"demo"_s);
            Click(ok ? login.OkButton() : login.CancelButton());
        });
    }

    // qWaitFor keeps processing events, so the dialogs and the frame's start-up run while the test
    // waits, up to 10 seconds.
    static bool WaitFor(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, 10000); }

    // Declared before frame, so the frame is destroyed first and the script's check for unused
    // steps runs after it.
    CModalScript script;
    CScriptedSession* session = nullptr;
    std::unique_ptr<CMainFrame> frame;
};

} // namespace

TEST_F(MainFrameStartTest, FirstRunShowsIntroThenLoginAndSendsTheFirstInstallNotice)
{
    ExpectIntro(true, true);
    ExpectLogin(true);
    Start({Answer::Accepted});
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    ASSERT_TRUE(WaitFor([&] { return loggedIn.count() == 1; }));
    // The titles of the modal windows, in the order they appeared.
    EXPECT_EQ(script.shown, (QStringList{u"Albrevo Assistant"_s, u"Velmora Login"_s}));
    // Ticking the skip box and then pressing OK stores SkipIntro as 1.
    EXPECT_EQ(Settings().Read(settings::SkipIntro), 1);
    EXPECT_EQ(session->newInstalls, 1);
    EXPECT_EQ(Settings().Read(settings::FirstRun), 1);
    EXPECT_TRUE(frame->IsPromotionRefreshRunning());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(MainFrameStartTest, SkipIntro2GoesStraightToLoginAndLaterRunsSendNoNotice)
{
    Settings().Write(settings::SkipIntro, 1);
    Settings().Write(settings::FirstRun, 1);
    ExpectLogin(true);
    Start({Answer::Accepted});
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    ASSERT_TRUE(WaitFor([&] { return loggedIn.count() == 1; }));
    EXPECT_EQ(script.shown, QStringList{u"Velmora Login"_s});
    EXPECT_EQ(session->newInstalls, 0);
    EXPECT_EQ(Settings().Read(settings::SkipIntro), 1);
}

TEST_F(MainFrameStartTest, IntroClosedWithoutOkIsShownNextTime)
{
    ExpectIntro(true, false);
    ExpectLogin(true);
    Start({Answer::Accepted});
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    ASSERT_TRUE(WaitFor([&] { return loggedIn.count() == 1; }));
    // Escape discards the ticked skip box, so the introduction shows again at the next start.
    EXPECT_EQ(Settings().Read(settings::SkipIntro), 0);
}

TEST_F(MainFrameStartTest, CancelledLoginClosesTheProgram)
{
    Settings().Write(settings::SkipIntro, 1);
    ExpectLogin(false);
    Start({});
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    // No LoggedIn signal will come, so the test waits for the login step to be used and the frame
    // to be hidden.
    ASSERT_TRUE(WaitFor([&] { return script.Done() && !frame->isVisible(); }));
    EXPECT_EQ(loggedIn.count(), 0);
    EXPECT_FALSE(frame->IsPromotionRefreshRunning());
    EXPECT_EQ(session->newInstalls, 0);
    EXPECT_EQ(Settings().Read(settings::FirstRun), 0);
}

TEST_F(MainFrameStartTest, AboutEntryOpensTheAboutDialog)
{
    Settings().Write(settings::SkipIntro, 1);
    ExpectLogin(true);
    Start({Answer::Accepted});
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    ASSERT_TRUE(WaitFor([&] { return loggedIn.count() == 1; }));

    const QList<QAction*> entries = frame->actions();
    // The frame carries exactly one action: the about entry, on F1.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries[0]->text(), u"&About Albrevo Assistant by Velmora..."_s);
    EXPECT_EQ(entries[0]->shortcut(), QKeySequence(Qt::Key_F1));
    script.Expect<CAboutDlg>([](CAboutDlg& about) { about.accept(); });
    entries[0]->trigger();
    // Done right after trigger() means the about dialog was shown and accepted before trigger()
    // returned.
    EXPECT_TRUE(script.Done());
}
