// The program's start against a real velmora-service: the introduction, a login the service refuses,
// the login again, and the first-install notice; and against a service that cannot be reached.
#include <gtest/gtest.h>

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "modalscript.h"
#include "support/testenvironment.h"
#include "support/velmoraserviceprocess.h"
#include "ui/frame/communitysession.h"
#include "ui/dialogs/connectionerrordlg.h"
#include "ui/controls/hyperlinkstatic.h"
#include "ui/dialogs/introdlg.h"
#include "ui/dialogs/logindlg.h"
#include "ui/frame/mainframe.h"
#include "ui/dialogs/messagedlg.h"
#include "ui/dialogs/optionsdlg.h"
#include "ui/frame/uiuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// Routes dialogs through a real CUiUserInteraction tied to the frame, and points the service
// address at a test service. The destructor undoes both.
class StartWithServiceTest : public AlbrevoTest {
protected:
    StartWithServiceTest() { m_previous = SetUserInteraction(&seam); }
    ~StartWithServiceTest() override
    {
        // Clears the overrides a test set, then puts back the interaction that was active before.
        SetServiceOverrides({}, {});
        SetUserInteraction(m_previous);
    }

    void StartFrame()
    {
        // The frame owns the session; session is kept as a raw pointer for checks while the frame
        // lives.
        auto owned = std::make_unique<CCommunitySession>(nullptr);
        session = owned.get();
        frame = std::make_unique<CMainFrame>(std::move(owned));
        // Gives the seam the frame as its main window before show(), so the dialogs opened during
        // start-up have the frame as parent.
        seam.SetMainWindow(frame.get());
        frame->show();
    }

    void ExpectLogin(const QString& user, const QString& password)
    {
        script.Expect<CLoginDlg>([=](CLoginDlg& login) {
            Type(login.UserEdit(), user);
            Type(login.PasswordEdit(), password);
            Click(login.OkButton());
        });
    }

    // Members are destroyed in reverse order: the frame first, then the script, which checks that
    // every step was used, and the seam last.
    CUiUserInteraction seam;
    CModalScript script;
    CCommunitySession* session = nullptr;
    std::unique_ptr<CMainFrame> frame;

private:
    CUserInteraction* m_previous = nullptr;
};

} // namespace

TEST_F(StartWithServiceTest, RefusedLoginThenDemoLogsInAndSendsTheFirstInstallNotice)
{
    CVelmoraServiceProcess service;
    // If the service fails to start, its error text is printed.
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    SetServiceOverrides(service.HostPort(), service.BaseUrl());

    // The skip box is left clear, so only OK is pressed.
    script.Expect<CIntroDlg>([](CIntroDlg& intro) { Click(intro.OkButton()); });
    // A wrong password, which the service refuses.
    ExpectLogin(u"demo"_s, u"nope"_s);
    // The service's reason, with its link, in the message dialog.
    script.Expect<CMessageDlg>([](CMessageDlg& message) {
        EXPECT_FALSE(message.MessageText()->text().isEmpty());
        EXPECT_FALSE(message.Link()->LinkTarget().isEmpty());
        Click(message.DoneButton());
    });
    // The second login keeps the user name typed before; only the password is retyped.
    script.Expect<CLoginDlg>([](CLoginDlg& login) {
        EXPECT_EQ(login.UserEdit()->text(), u"demo"_s);
        Type(login.PasswordEdit(), u"demo"_s);
        Click(login.OkButton());
    });
    StartFrame();
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    // A 30-second limit, since the requests go to a real process.
    ASSERT_TRUE(QTest::qWaitFor([&] { return loggedIn.count() == 1; }, 30000));

    EXPECT_TRUE(session->Community().IsLoggedIn());
    EXPECT_EQ(session->Community().UserName(), u"demo"_s);
    // The accepted user name and password are both stored in the settings.
    EXPECT_EQ(Settings().Read(settings::CommunityUser), u"demo"_s);
    EXPECT_EQ(Settings().Read(settings::CommunityPass), u"demo"_s);
    EXPECT_EQ(Settings().Read(settings::FirstRun), 1);
    EXPECT_TRUE(frame->isVisible());
    // The panes' picture exchanges end with the frame, before the service goes.
    frame.reset();
    EXPECT_TRUE(service.Stop());
}

TEST_F(StartWithServiceTest, UnreachableServiceOffersProxySettingsAndQuitClosesTheProgram)
{
    Settings().Write(settings::SkipIntro, 1);
    // Nothing listens on port 1 of the loopback address.
    SetServiceOverrides(u"127.0.0.1:1"_s, u"http://127.0.0.1:1"_s);
    ExpectLogin(u"demo"_s, u"demo"_s);
    // The connection error comes first, then the proxy options, which are cancelled, then the same
    // error again, where Quit ends the program.
    script.Expect<CConnectionErrorDlg>(
        [](CConnectionErrorDlg& error) { Click(error.ProxySettingsButton()); });
    script.Expect<COptionsDlg>([](COptionsDlg& options) { options.reject(); });
    script.Expect<CConnectionErrorDlg>([](CConnectionErrorDlg& error) { Click(error.QuitButton()); });
    StartFrame();
    QSignalSpy loggedIn(frame.get(), &CMainFrame::LoggedIn);
    // Waits for every step to be used and for the frame to hide.
    ASSERT_TRUE(QTest::qWaitFor([&] { return script.Done() && !frame->isVisible(); }, 30000));
    EXPECT_EQ(loggedIn.count(), 0);
    // No one logged in, so no user is stored and FirstRun stays 0.
    EXPECT_EQ(Settings().Read(settings::CommunityUser), QString());
    EXPECT_EQ(Settings().Read(settings::FirstRun), 0);
}
