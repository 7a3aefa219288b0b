/*
 * Tests CClientApp's start-up against a fake that records every mode and window call in one list.
 * The cases cover the packaging and update modes running before the window is created and shown,
 * the command line built from the arguments, the stored program path and the removal of a stale
 * temp.exe, and the maximised decision from the stored size. Further cases cover the
 * single-instance rules: a second start raises the first and ends, the update mode takes over,
 * programs with different settings files run side by side, and a socket file left with no listener
 * is taken over.
 */
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include "app/clientapp.h"
#include "app/tempfiles.h"
#include "app/settingsstore.h"
#include "platform/singleinstance.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

// Records what start-up asked of the modes and of the window, in one log.
struct CStartupLog : CStartupModes, CMainWindowHost {
    QStringList steps;
    bool updateSucceeds = true;
    // Equal to the one stored size that the maximised case below expects.
    QSize maximised{1280, 994};

    void RunPackaging() override { steps.append(u"packaging"_s); }
    bool RunUpdate(const QString& commandLine) override
    {
        steps.append(u"update:"_s + commandLine);
        // updateSucceeds decides whether start-up goes on after the update mode.
        return updateSucceeds;
    }
    void CreateMainFrame() override { steps.append(u"create"_s); }
    QSize MaximisedSize() const override { return maximised; }
    void ShowMainFrame(bool maximisedWindow) override
    {
        steps.append(maximisedWindow ? u"show maximised"_s : u"show normal"_s);
    }
    void RaiseMainFrame() override { steps.append(u"raise"_s); }
};

class ClientAppTest : public AlbrevoTest {
protected:
    // Every test runs with the program inside a fresh install folder.
    ClientAppTest() { platform().programPath = MakeFolder(u"install"_s) + u"/albrevo"_s; }
};

} // namespace

TEST_F(ClientAppTest, RunsTheModesInOrderBeforeTheNormalStart)
{
    struct Case {
        QString commandLine;
        QStringList steps;
    };
    // Each case is a command line and the exact list of steps it must produce.
    const Case cases[] = {
        {QString(), {u"create"_s, u"show normal"_s}},
        {u"-compress"_s, {u"packaging"_s, u"create"_s, u"show normal"_s}},
        {u"-update -path=/opt/a b/albrevo"_s,
         {u"update:-update -path=/opt/a b/albrevo"_s, u"create"_s, u"show normal"_s}},
        {u"-update -compress"_s,
         {u"packaging"_s, u"update:-update -compress"_s, u"create"_s, u"show normal"_s}},
        // Options are found anywhere in the text, even inside another word...
        {u"x-compressed"_s, {u"packaging"_s, u"create"_s, u"show normal"_s}},
        // ...but not in the path of the program an update replaces.
        {u"-update -path=/opt/x-compress/albrevo"_s,
         {u"update:-update -path=/opt/x-compress/albrevo"_s, u"create"_s, u"show normal"_s}},
    };
    for (const Case& c : cases) {
        CStartupLog log;
        CClientApp app(c.commandLine, log, log);
        EXPECT_TRUE(app.InitInstance());
        EXPECT_EQ(log.steps, c.steps) << c.commandLine.toStdString();
    }
}

TEST_F(ClientAppTest, TheProgramsOwnPathIsNoPartOfTheCommandLine)
{
    // An installation folder such as this must not start the update mode at every launch.
    const QString inFolder = u"/opt/albrevo-updates/x-compress/albrevo"_s;
    // The first argument is the program's path and is dropped, even though it contains x-compress.
    EXPECT_EQ(CClientApp::CommandLineFromArguments({inFolder}), QString());
    EXPECT_EQ(CClientApp::CommandLineFromArguments({inFolder, u"-update"_s, u"-path=/opt/a b/albrevo"_s}),
              u"-update -path=/opt/a b/albrevo"_s);
}

TEST_F(ClientAppTest, AFailedUpdateEndsTheProgram)
{
    CStartupLog log;
    log.updateSucceeds = false;
    CClientApp app(u"-update"_s, log, log);
    EXPECT_FALSE(app.InitInstance());
    // Only the update step is logged: nothing is created or shown after it fails.
    EXPECT_EQ(log.steps.size(), 1);
}

TEST_F(ClientAppTest, RecordsTheProgramPathAndRemovesTheStaleUpdateCopy)
{
    // The stale copy is a temp.exe placed beside the program.
    const QString staleCopy = QFileInfo(platform().programPath).path() + u"/temp.exe"_s;
    QFile(staleCopy).open(QIODevice::WriteOnly);
    CStartupLog log;
    CClientApp app(platform().programPath, log, log);
    ASSERT_TRUE(app.InitInstance());
    EXPECT_EQ(Settings().Read(settings::AppExePath), platform().programPath);
    EXPECT_FALSE(QFileInfo::exists(staleCopy));

    // The new version running as that copy right after an update keeps its own file.
    QFile(staleCopy).open(QIODevice::WriteOnly);
    platform().programPath = staleCopy;
    CStartupLog updated;
    // Started as the copy itself, the modes leave the file in place.
    EXPECT_TRUE(RunProgramModes(staleCopy, updated));
    EXPECT_TRUE(QFileInfo::exists(staleCopy));
}

TEST_F(ClientAppTest, OpensMaximisedOnlyWhenTheStoredSizeIsTheMaximisedOne)
{
    // Only the exact stored size of 1280 × 994 opens maximised; a size one pixel smaller or a
    // stored zero opens normal.
    const std::tuple<int, int, const char16_t*> cases[] = {
        {1280, 994, u"show maximised"},
        {0, 0, u"show normal"},
        {1280, 993, u"show normal"},
        {800, 600, u"show normal"},
    };
    for (const auto& [cx, cy, shown] : cases) {
        Settings().Write(settings::MainCx, cx);
        Settings().Write(settings::MainCy, cy);
        CStartupLog log;
        CClientApp app(platform().programPath, log, log);
        ASSERT_TRUE(app.InitInstance());
        // The show step is always the last one recorded.
        EXPECT_EQ(log.steps.last(), QString::fromUtf16(shown)) << cx << "x" << cy;
    }
}

TEST_F(ClientAppTest, ASecondStartRaisesTheFirstAndEnds)
{
    CStartupLog first;
    CClientApp firstApp(platform().programPath, first, first);
    ASSERT_TRUE(firstApp.InitInstance());

    CStartupLog second;
    CClientApp secondApp(platform().programPath, second, second);
    EXPECT_FALSE(secondApp.InitInstance());
    EXPECT_EQ(second.steps, QStringList{}) << "the second start opens no window";
    // The raise reaches the first instance asynchronously, so the test waits up to 5 seconds for
    // it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.steps.contains(u"raise"_s); }, 5000));

    // The update mode does not give way: the program it replaces may still be closing.
    CStartupLog updater;
    CClientApp updaterApp(u"-update -path=/x"_s, updater, updater);
    // The updater starts a window while the first instance still runs.
    EXPECT_TRUE(updaterApp.InitInstance());
    EXPECT_EQ(updater.steps.last(), u"show normal"_s);
}

TEST_F(ClientAppTest, TheUpdatedProgramTakesOverOnceTheOldOneHasEnded)
{
    auto old = std::make_unique<CStartupLog>();
    auto oldApp = std::make_unique<CClientApp>(platform().programPath, *old, *old);
    ASSERT_TRUE(oldApp->InitInstance());
    CStartupLog updated;
    CClientApp updatedApp(u"-update -path=/x"_s, updated, updated);
    ASSERT_TRUE(updatedApp.InitInstance());
    // Destroying the old app ends its instance, so the updated program can take over.
    oldApp.reset();

    // A later start must find the updated program, not open a second window.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            CStartupLog later;
            // Retried until a later start fails, which means it found the updated program
            // listening.
            return !CClientApp(platform().programPath, later, later).InitInstance();
        },
        5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return updated.steps.contains(u"raise"_s); }, 5000));
}

TEST_F(ClientAppTest, ProgramsWithOtherSettingsDoNotMeet)
{
    CStartupLog first;
    CClientApp firstApp(platform().programPath, first, first);
    ASSERT_TRUE(firstApp.InitInstance());

    // The socket path is derived from the settings file path, so another settings file gives
    // another socket and the second start runs normally.
    auto previous = SetSettings(std::make_unique<CSettingsStore>(Root() + u"/other/settings.conf"_s));
    CStartupLog other;
    CClientApp otherApp(platform().programPath, other, other);
    EXPECT_TRUE(otherApp.InitInstance());
    // The original settings store is restored for the other tests.
    SetSettings(std::move(previous));
}

TEST_F(ClientAppTest, AStaleSocketFromACrashedProgramIsTakenOver)
{
    // A socket file without a listener behind it, as a killed program leaves it.
    const QString path =
        CSingleInstance(GetTempFolder(), QString::fromUtf16(CClientApp::kWindowTitle), Settings().FilePath())
            .SocketPath();
    // Binding creates the socket file; closing it without listening leaves the file with nothing
    // behind it.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    // The path must be shorter than sun_path, so that the zeroed address keeps a terminating zero.
    ASSERT_LT(native.size(), static_cast<qsizetype>(sizeof(address.sun_path)));
    std::memcpy(address.sun_path, native.constData(), native.size());
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);
    ASSERT_TRUE(QFileInfo::exists(path));

    CStartupLog log;
    CClientApp app(platform().programPath, log, log);
    EXPECT_TRUE(app.InitInstance());
    EXPECT_EQ(log.steps.last(), u"show normal"_s);
    // It really listens now: the next start finds it.
    CStartupLog next;
    CClientApp nextApp(platform().programPath, next, next);
    // The taken-over socket now answers, so this start ends.
    EXPECT_FALSE(nextApp.InitInstance());
}
