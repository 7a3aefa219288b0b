// A real update, end to end: the service offers a package made with "-compress", the installed
// program downloads it, starts it as "temp.exe -update -path=...", and the new version replaces the
// old file; the next start removes "temp.exe".
#include <zlib.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

#include "support/membertexts.h"
#include "support/immutablefolder.h"
#include "support/testenvironment.h"
#include "support/velmoraserviceprocess.h"

using namespace Qt::StringLiterals;

namespace {

// Outcome of one child run: its exit code and everything it wrote to standard output and standard
// error, decoded as UTF-8.
struct ProcessRun {
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs a program to the end with its config and cache folders moved under home, so every run of
// one test shares a settings and cache area owned by the test. A run that takes longer than 60
// seconds records a failure but still returns whatever exit code and output QProcess holds.
ProcessRun RunProgram(const QString& program, const QStringList& arguments, const QString& home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"XDG_CONFIG_HOME"_s, home + u"/config"_s);
    environment.insert(u"XDG_CACHE_HOME"_s, home + u"/cache"_s);
    // Every run gets this password through the environment; none of the command lines in this file
    // passes one.
    environment.insert(u"ALBREVO_PASSWORD"_s, u"demo"_s);
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Path of a built file below the build folder fixed at compile time, e.g.
// Built("src/cli/albrevo-cli") gives that file in the build tree.
QString Built(const char* relative)
{
    return QStringLiteral(ALBREVO_BINARY_DIR) + u'/' + QString::fromUtf8(relative);
}

// Each test starts with a fresh copy of the built program in an install-like folder and an empty
// packages folder, both made through the base fixture's MakeFolder.
class Update : public AlbrevoTest {
protected:
    Update()
        : m_install(MakeFolder(u"Program Files/Albrevo Assistant"_s)), m_packages(MakeFolder(u"packages"_s))
    {
        m_installed = m_install + u"/albrevo-cli"_s;
        EXPECT_TRUE(QFile::copy(Built("src/cli/albrevo-cli"), m_installed));
        // Copying the built file's permissions keeps the installed copy runnable as a program.
        QFile::setPermissions(m_installed, QFile::permissions(Built("src/cli/albrevo-cli")));
    }

    // Packs the next version with its own "-compress".
    QString MakePackage()
    {
        // The package comes from a separately built next version copied into the packages folder.
        // The function returns update.dat from that folder, so the test expects -compress to write
        // its output beside the copy it runs from.
        const QString next = m_packages + u"/albrevo-cli-next"_s;
        EXPECT_TRUE(QFile::copy(Built("tests/cli/albrevo-cli-next"), next));
        QFile::setPermissions(next, QFile::permissions(Built("tests/cli/albrevo-cli-next")));
        const ProcessRun packed = Run(next, {u"-compress"_s});
        EXPECT_EQ(packed.exitCode, 0) << packed.err.toStdString();
        // Only parts of the report are checked: the package file name and the word original, each
        // at a line end.
        EXPECT_TRUE(packed.err.contains(u"update.dat\n"_s)) << packed.err.toStdString();
        EXPECT_TRUE(packed.err.contains(u" original\n"_s));
        return m_packages + u"/update.dat"_s;
    }

    // Every child process in a test uses the same Root() as home, so its runs see each other's
    // settings and cache.
    ProcessRun Run(const QString& program, const QStringList& arguments)
    {
        return RunProgram(program, arguments, Root());
    }

    // Trimmed --version output, e.g. "1.0.0.3895\n" becomes "1.0.0.3895", the form the version
    // checks compare.
    QString Version() { return Run(m_installed, {u"--version"_s}).out.trimmed(); }

    QString m_install;
    QString m_packages;
    QString m_installed;
};

} // namespace

TEST_F(Update, TheOfferedVersionReplacesTheInstalledProgram)
{
    const QString package = MakePackage();
    CVelmoraServiceProcess service(
        {true, {u"--update-text"_s, u"Version 3896 is here.\x1b[2J"_s, u"--update-package"_s, package}, {}});
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    ASSERT_EQ(Version(), u"1.0.0.3895"_s);

    // Answering questions with Yes never installs anything: the command is carried out as asked.
    const ProcessRun albums = Run(
        m_installed, {u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s, u"--yes"_s, u"albums"_s});
    EXPECT_EQ(albums.exitCode, 0) << albums.err.toStdString();
    EXPECT_FALSE(albums.out.isEmpty());
    // The offer still shows on standard error and names the option that would install it.
    EXPECT_TRUE(albums.err.contains(u"--install-update"_s));
    EXPECT_EQ(Version(), u"1.0.0.3895"_s);

    // Asked to install, the command itself is not carried out.
    const ProcessRun login = Run(m_installed, {u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s,
                                               u"--install-update"_s, u"login"_s});
    // The test expects exit code 5 and no standard output when installing takes the place of the
    // command.
    EXPECT_EQ(login.exitCode, 5) << login.err.toStdString();
    EXPECT_TRUE(login.out.isEmpty());
    // The service's text reaches the terminal without the control characters that would clear it.
    EXPECT_TRUE(login.err.contains(u"Version 3896 is here.?[2J"_s)) << login.err.toStdString();
    // No escape character is left anywhere on standard error; in the text above it shows as ?.
    EXPECT_FALSE(login.err.contains(u'\x1b'));

    // The new version runs as temp.exe beside the program and copies itself over it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Version() == u"1.0.0.3896"_s; }, 30000));
    // The replacement happens after the login process has exited, so the version is polled for up
    // to 30 seconds before the file is checked to still be executable.
    EXPECT_TRUE(QFileInfo(m_installed).isExecutable());
    const QString temp = m_install + u"/temp.exe"_s;
    // temp.exe is left behind by the update until the installed program starts again.
    EXPECT_TRUE(QFileInfo::exists(temp));

    // The next start of the installed program removes the copy.
    EXPECT_EQ(Run(m_installed, {u"--help"_s}).exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(temp));
    EXPECT_TRUE(service.Stop());
}

// Without --yes or --install-update, a required update ends the command: exit code 1, nothing on
// standard output, and the old version stays.
TEST_F(Update, ARequiredUpdateThatIsNotTakenEndsTheCommand)
{
    const QString package = MakePackage();
    CVelmoraServiceProcess service(
        {true,
         {u"--update-text"_s, u"You must update."_s, u"--update-package"_s, package, u"--update-required"_s},
         {}});
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    const ProcessRun albums =
        Run(m_installed, {u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s, u"albums"_s});
    EXPECT_EQ(albums.exitCode, 1);
    EXPECT_TRUE(albums.out.isEmpty());
    EXPECT_EQ(Version(), u"1.0.0.3895"_s);
    EXPECT_TRUE(service.Stop());
}

// This package is raw zlib data made by the test, not output of -compress. The installed program
// must refuse it, leave no temp.exe and keep its version.
TEST_F(Update, APackageThatExpandsTooMuchIsRefused)
{
    // One megabyte of zeros packs into far less than a tenth of its size.
    const QByteArray zeros(1 << 20, '\0');
    // compressBound gives the largest possible output for sizing the buffer; compress writes the
    // real size back into length, and truncate then drops the unused tail.
    uLongf length = compressBound(static_cast<uLong>(zeros.size()));
    QByteArray packed(static_cast<qsizetype>(length), Qt::Uninitialized);
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(packed.data()), &length,
                       reinterpret_cast<const Bytef*>(zeros.constData()), static_cast<uLong>(zeros.size())),
              Z_OK);
    packed.truncate(static_cast<qsizetype>(length));
    const QString package = m_packages + u"/bomb.dat"_s;
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(packed);
    file.close();

    CVelmoraServiceProcess service(
        {true, {u"--update-text"_s, u"Update?"_s, u"--update-package"_s, package}, {}});
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    const ProcessRun login = Run(m_installed, {u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s,
                                               u"--install-update"_s, u"login"_s});
    EXPECT_TRUE(login.err.contains(kUpdateFailedText)) << login.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(m_install + u"/temp.exe"_s));
    EXPECT_EQ(Version(), u"1.0.0.3895"_s);
    EXPECT_TRUE(service.Stop());
}

TEST_F(Update, TheUpdateModeNeedsATargetItCanReplace)
{
    // Update mode without -path has nothing to replace, so it fails with exit code 1 and the
    // failure text.
    const ProcessRun noTarget = Run(m_installed, {u"-update"_s});
    EXPECT_EQ(noTarget.exitCode, 1);
    EXPECT_TRUE(noTarget.err.contains(kUpdateFailedText));

    const QString locked = MakeFolder(u"locked"_s);
    const QString target = locked + u"/albrevo-cli"_s;
    ASSERT_TRUE(QFile::copy(m_installed, target));
    CImmutableFolder guard(locked);
    // Where the folder cannot be made to refuse writes, the refusal cannot be tested, so the test
    // is skipped instead of passing.
    if (!guard.Protected()) {
        GTEST_SKIP() << "this machine cannot make a folder refuse writes";
    }
    // The next version runs in update mode against the locked copy; it must fail, and the copy
    // must still report the old version.
    const ProcessRun refused = Run(Built("tests/cli/albrevo-cli-next"), {u"-update"_s, u"-path="_s + target});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_TRUE(refused.err.contains(kUpdateFailedText));
    EXPECT_EQ(RunProgram(target, {u"--version"_s}, Root()).out.trimmed(), u"1.0.0.3895"_s);
}
