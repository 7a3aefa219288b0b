/*
 * Tests CLoginDlg::RunLogin against a CScriptedSession whose answers give the outcome of each
 * login attempt, while CModalScript steps act on each showing of the modal dialog in the order
 * they were queued. Every test queues its steps with Expect before calling RunLogin, since the
 * dialog blocks until closed. The checks cover what ends up in the stored settings for user,
 * password and the save-password flag after success, cancel, refusal and quit, and also the link
 * targets and field limits.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "modalscript.h"
#include "scriptedsession.h"
#include "support/testenvironment.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/logindlg.h"

using namespace Qt::StringLiterals;
using Answer = CScriptedSession::Answer;

namespace {

class LoginDlgTest : public AlbrevoTest {
protected:
    void Enter(const QString& user, const QString& password, bool remember)
    {
        // The step is captured by value because it runs later, inside RunLogin, after this
        // method's arguments are gone. The remember box is clicked only when its state differs, so
        // it ends as wanted whatever the store loaded into it.
        script.Expect<CLoginDlg>([=](CLoginDlg& dialog) {
            Type(dialog.UserEdit(), user);
            Type(dialog.PasswordEdit(), password);
            if (dialog.RememberBox()->isChecked() != remember) {
                Click(dialog.RememberBox());
            }
            Click(dialog.OkButton());
        });
    }

    // Reads a string setting back from the settings store the dialog writes to.
    QString Stored(const StringSetting& setting) { return Settings().Read(setting); }

    CScriptedSession session;
    CModalScript script;
};

} // namespace

TEST_F(LoginDlgTest, WithoutRememberStoresNoPasswordButTheUser)
{
    // One answer means one login attempt, accepted; the user is stored but the password is not,
    // and the save-password flag is 0.
    session.answers = {Answer::Accepted};
    Enter(u"demo"_s, u"Secret"_s, false);
    CLoginDlg login(session);
    EXPECT_TRUE(login.RunLogin());
    ASSERT_EQ(session.credentials.size(), 1);
    EXPECT_EQ(session.credentials[0], std::make_pair(u"demo"_s, u"Secret"_s));
    EXPECT_EQ(Stored(settings::CommunityUser), u"demo"_s);
    EXPECT_EQ(Stored(settings::CommunityPass), QString());
    EXPECT_EQ(Settings().Read(settings::CommunitySavePass), 0);
}

TEST_F(LoginDlgTest, CancelAtTheFirstShowingRewritesPassAndSavePassFromTheStore)
{
    struct Case {
        int savePass;
        QString passAfter;
    };
    // With the flag at 1 the stored password survives the cancel; with 0 it is emptied. The step
    // captures by reference, which is enough here because RunLogin runs within the same loop pass.
    for (const Case& c : {Case{1, u"kept"_s}, Case{0, QString()}}) {
        SCOPED_TRACE(c.savePass);
        Settings().Write(settings::CommunityUser, u"old"_s);
        Settings().Write(settings::CommunityPass, u"kept"_s);
        Settings().Write(settings::CommunitySavePass, c.savePass);
        script.Expect<CLoginDlg>([&](CLoginDlg& dialog) {
            EXPECT_EQ(dialog.UserEdit()->text(), u"old"_s);
            EXPECT_EQ(dialog.PasswordEdit()->text(), u"kept"_s);
            EXPECT_EQ(dialog.RememberBox()->isChecked(), c.savePass != 0);
            // What the member typed before cancelling counts for nothing.
            Type(dialog.UserEdit(), u"someone"_s);
            Click(dialog.RememberBox());
            Click(dialog.CancelButton());
        });
        CLoginDlg login(session);
        EXPECT_FALSE(login.RunLogin());
        EXPECT_TRUE(session.credentials.isEmpty());
        EXPECT_EQ(Stored(settings::CommunityUser), u"old"_s);
        EXPECT_EQ(Stored(settings::CommunityPass), c.passAfter);
        EXPECT_EQ(Settings().Read(settings::CommunitySavePass), c.savePass);
    }
}

TEST_F(LoginDlgTest, RefusedLoginShowsTheDialogAgainAsItWasLeft)
{
    // The first attempt is refused, so the dialog is shown a second time with the fields as they
    // were left, and the second step's password is the one accepted.
    session.answers = {Answer::Refused, Answer::Accepted};
    Enter(u"demo"_s, u"wrong"_s, true);
    script.Expect<CLoginDlg>([](CLoginDlg& dialog) {
        EXPECT_EQ(dialog.UserEdit()->text(), u"demo"_s);
        EXPECT_EQ(dialog.PasswordEdit()->text(), u"wrong"_s);
        EXPECT_TRUE(dialog.RememberBox()->isChecked());
        Type(dialog.PasswordEdit(), u"demo"_s);
        Click(dialog.OkButton());
    });
    CLoginDlg login(session);
    EXPECT_TRUE(login.RunLogin());
    ASSERT_EQ(session.credentials.size(), 2);
    EXPECT_EQ(session.credentials[1], std::make_pair(u"demo"_s, u"demo"_s));
    EXPECT_EQ(Stored(settings::CommunityUser), u"demo"_s);
    EXPECT_EQ(Stored(settings::CommunityPass), u"demo"_s);
    EXPECT_EQ(Settings().Read(settings::CommunitySavePass), 1);
}

TEST_F(LoginDlgTest, RefusedThenCancelledKeepsTheUserButTakesTheLastPasswordChoice)
{
    // After a refusal and a cancel, the stored user name stays the old one, while the password is
    // the one from the last OK, because remember was checked.
    Settings().Write(settings::CommunityUser, u"old"_s);
    session.answers = {Answer::Refused};
    Enter(u"new"_s, u"typed"_s, true);
    script.Expect<CLoginDlg>([](CLoginDlg& dialog) { Click(dialog.CancelButton()); });
    CLoginDlg login(session);
    EXPECT_FALSE(login.RunLogin());
    // No login succeeded: the user name stays; the password is the one last confirmed with OK.
    EXPECT_EQ(Stored(settings::CommunityUser), u"old"_s);
    EXPECT_EQ(Stored(settings::CommunityPass), u"typed"_s);
}

TEST_F(LoginDlgTest, QuitInTheConnectionErrorEndsTheLogin)
{
    // Quit ends the login after a single showing of the dialog, and no user name is stored.
    session.answers = {Answer::Quit};
    Enter(u"demo"_s, u"demo"_s, true);
    CLoginDlg login(session);
    EXPECT_FALSE(login.RunLogin());
    EXPECT_EQ(script.shown.size(), 1);
    EXPECT_EQ(Stored(settings::CommunityUser), QString());
}

TEST_F(LoginDlgTest, LinksLeadToPasswordAndSignUpPagesAndFieldsAreLimited)
{
    // The second override sets the base the two links are built on, as base plus a /go? page name;
    // it is reset at the end so later tests use the normal address.
    SetServiceOverrides(QString(), u"http://127.0.0.1:8123"_s);
    CLoginDlg login(session);
    EXPECT_EQ(login.LostPasswordLink()->LinkTarget(), u"http://127.0.0.1:8123/go?password"_s);
    EXPECT_EQ(login.SignUpLink()->LinkTarget(), u"http://127.0.0.1:8123/go?signup"_s);
    EXPECT_EQ(login.UserEdit()->maxLength(), 64);
    EXPECT_EQ(login.PasswordEdit()->maxLength(), 30);
    EXPECT_EQ(login.PasswordEdit()->echoMode(), QLineEdit::Password);
    SetServiceOverrides(QString(), QString());
}
