/*
 * Tests CSelfUpdate's full round of self-updating. It packs the running program into one
 * zlib-compressed update.dat and offers an update according to the auto-update setting and the
 * required flag. It downloads and unpacks a package into temp.exe beside the program, then starts
 * it with "-update -path=<installed program>". In update mode, the running program copies itself
 * over the installed one. CFakeTransport records the requested addresses and returns a fixed
 * package, CFakeUserInteraction plays back queued answers and counts close requests, and the fake
 * platform records started processes. Tests queue one answer with AnswerMessage for each message
 * they expect.
 */
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/selfupdate.h"
#include "app/settingsstore.h"
#include "support/membertexts.h"
#include "support/fakeuserinteraction.h"
#include "support/immutablefolder.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;
using Icon = CUserInteraction::Icon;

QByteArray Pack(const QByteArray& bytes)
{
    // compressBound gives the worst-case compressed size. compress writes the real size back into
    // length, which the truncate then keeps.
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(length), Qt::Uninitialized);
    compress(reinterpret_cast<Bytef*>(packed.data()), &length,
             reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()));
    packed.truncate(static_cast<qsizetype>(length));
    return packed;
}

// Download records "url | label" and hands back the package even when unreachable, so only the
// returned flag tells success from failure. EmptyDownloadCache only counts its calls.
struct CFakeTransport : CUpdateTransport {
    QByteArray package;
    bool reachable = true;
    QStringList requested;
    int cacheEmptied = 0;

    bool Download(const QString& url, const QString& label, QByteArray& body) override
    {
        requested.append(url + u" | "_s + label);
        body = package;
        return reachable;
    }
    void EmptyDownloadCache() override { ++cacheEmptied; }
};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A missing or unreadable file reads as an empty array, so comparisons against expected bytes
    // simply fail.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // ASSERT_TRUE in a void helper returns only from this helper. The calling test keeps running.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Bytes that compress about as well as a real program file.
QByteArray ProgramBytes()
{
    // Each following byte takes bits 16 and up of a linear congruential step, reduced modulo 64.
    // The values stay in 0..63, giving 60004 bytes that compress partly but not away to nothing.
    QByteArray bytes("\x7f"
                     "ELF");
    quint32 state = 12345;
    for (int i = 0; i < 60000; ++i) {
        state = state * 1103515245u + 12345u;
        bytes.append(static_cast<char>((state >> 16) % 64));
    }
    return bytes;
}

class SelfUpdateTest : public AlbrevoTest {
protected:
    // The install folder name contains a blank, and the program file is written at once, so every
    // test starts with a readable installed program.
    SelfUpdateTest() : m_install(MakeFolder(u"install dir"_s))
    {
        platform().programPath = m_install + u"/albrevo"_s;
        WriteFile(platform().programPath, m_program);
    }

    QString Install() const { return m_install; }

    CFakeUserInteraction seam;
    CFakeTransport transport;
    CSelfUpdate update{transport};
    // Declared before m_install, so it is already filled when the constructor body writes it to
    // disk. The update member is declared after transport, so the transport exists when update is
    // built around it.
    const QByteArray m_program = ProgramBytes();

private:
    QString m_install;
};

} // namespace

TEST_F(SelfUpdateTest, PackagingWritesOneZlibStreamOfTheProgramFile)
{
    seam.AnswerMessage(Answer::Ok);
    update.RunPackaging();

    // The package must unpack to exactly the program bytes. The message then reports the package
    // path, the original size and the compressed size in that order.
    const QByteArray package = ReadAll(Install() + u"/update.dat"_s);
    QByteArray unpacked;
    ASSERT_TRUE(CSelfUpdate::Unpack(package, unpacked));
    EXPECT_EQ(unpacked, m_program);
    EXPECT_EQ(package.left(2), QByteArray("\x78\x9c")) << "zlib header of the default level";
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_EQ(seam.ShownAt(0).text, u"%1/update.dat\n%2 original\n%3 compressed"_s.arg(Install())
                                        .arg(m_program.size())
                                        .arg(package.size()));
}

TEST_F(SelfUpdateTest, PackagingStopsWhenTheProgramCannotBeRead)
{
    // Pointing at a file that does not exist: no package is written, and the single message says
    // the program could not be read.
    platform().programPath = Install() + u"/missing"_s;
    seam.AnswerMessage(Answer::Ok);
    update.RunPackaging();
    EXPECT_FALSE(QFileInfo::exists(Install() + u"/update.dat"_s));
    ASSERT_EQ(seam.shown.size(), 1u);
    EXPECT_TRUE(seam.ShownAt(0).text.contains(u"could not be read"_s));
}

TEST_F(SelfUpdateTest, PackagingIntoAFolderThatRefusesItSaysCompressionFailed)
{
    CImmutableFolder folder(Install());
    if (!folder.Protected()) {
        GTEST_SKIP() << "this machine cannot make a folder refuse writes";
    }
    // Two answers are queued because a failed write shows "Compression failed" and is then still
    // followed by the size summary.
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerMessage(Answer::Ok);
    update.RunPackaging();
    ASSERT_EQ(seam.shown.size(), 2u);
    EXPECT_EQ(seam.ShownAt(0).text, u"Compression failed"_s);
    EXPECT_TRUE(seam.ShownAt(1).text.endsWith(u" compressed"_s));
}

TEST_F(SelfUpdateTest, TheOfferFollowsAutoUpdateAndRequired)
{
    struct Case {
        int autoUpdate;
        bool required;
        bool asked;
        Answer answer;
        bool reachable;
        int closeRequests;
        int failureMessages;
    };
    // When auto-update is off and nothing is required, no question is asked at all. Declining a
    // required update still ends the program. A failed download shows the failure text and closes
    // the program only when the update was required.
    const Case cases[] = {
        {1, false, true, Answer::Yes, true, 1, 0}, // started: the old program closes
        {1, false, true, Answer::No, true, 0, 0},
        {0, false, false, Answer::No, true, 0, 0},  // not mentioned at all
        {0, true, true, Answer::No, true, 1, 0},    // declined but required: the program ends
        {1, true, true, Answer::Yes, false, 1, 1},  // required and failed: message, then the end
        {1, false, true, Answer::Yes, false, 0, 1}, // failed: message, the old program goes on
    };
    for (const Case& c : cases) {
        // A fresh interaction object per case keeps shown messages and close counts from carrying
        // over between cases.
        CFakeUserInteraction caseSeam;
        Settings().Write(settings::AutoUpdate, c.autoUpdate);
        transport.reachable = c.reachable;
        transport.package = Pack("new program");
        if (c.asked) {
            caseSeam.AnswerMessage(c.answer);
        }
        for (int i = 0; i < c.failureMessages; ++i) {
            caseSeam.AnswerMessage(Answer::Ok);
        }
        update.OfferUpdate(u"Version 2 is here. Update now?"_s, u"http://h/update.dat"_s, c.required);

        EXPECT_EQ(caseSeam.closeRequests, c.closeRequests) << c.autoUpdate << c.required << c.reachable;
        if (c.asked) {
            ASSERT_FALSE(caseSeam.shown.empty());
            EXPECT_EQ(caseSeam.ShownAt(0).text, u"Version 2 is here. Update now?"_s);
            EXPECT_EQ(caseSeam.ShownAt(0).buttons, CUserInteraction::Buttons::YesNo);
        } else {
            EXPECT_TRUE(caseSeam.shown.empty());
        }
        if (c.failureMessages) {
            EXPECT_EQ(caseSeam.LastShown().text, kUpdateFailedText);
        }
    }
}

TEST_F(SelfUpdateTest, DownloadWritesAnExecutableTempExeAndStartsItWithThePath)
{
    transport.package = Pack("#!/bin/sh\necho new\n");
    // The unpacked package is written as an executable temp.exe beside the program. It is started
    // with "-update" and the installed path, and then the running program is asked to close once.
    ASSERT_TRUE(update.DownloadAndRunUpdate(u"http://h:8080/update.dat"_s));

    const QString temp = Install() + u"/temp.exe"_s;
    EXPECT_EQ(ReadAll(temp), "#!/bin/sh\necho new\n");
    EXPECT_TRUE(QFileInfo(temp).isExecutable());
    EXPECT_EQ(transport.requested, QStringList{u"http://h:8080/update.dat | Update file"_s});
    ASSERT_EQ(platform().startedProcesses.size(), 1);
    EXPECT_EQ(platform().startedProcesses[0].program, temp);
    EXPECT_EQ(platform().startedProcesses[0].arguments,
              (QStringList{u"-update"_s, u"-path="_s + platform().programPath}));
    EXPECT_EQ(seam.closeRequests, 1);
}

TEST_F(SelfUpdateTest, AnUpdateOfferedToTheNewVersionReplacesTheInstalledProgram)
{
    // The new version runs as temp.exe beside the installed program it has just replaced.
    const QString installed = platform().programPath;
    const QString temp = Install() + u"/temp.exe"_s;
    WriteFile(temp, m_program);
    platform().programPath = temp;
    seam.AnswerMessage(Answer::Ok);
    // Running in update mode remembers the installed path, so the next download passes that path
    // on instead of temp.exe's own path.
    ASSERT_TRUE(update.RunUpdate(u"-update -path="_s + installed));

    transport.package = Pack("#!/bin/sh\necho newer\n");
    ASSERT_TRUE(update.DownloadAndRunUpdate(u"http://h/update.dat"_s));
    EXPECT_EQ(ReadAll(temp), "#!/bin/sh\necho newer\n");
    ASSERT_EQ(platform().startedProcesses.size(), 1);
    EXPECT_EQ(platform().startedProcesses[0].program, temp);
    EXPECT_EQ(platform().startedProcesses[0].arguments, (QStringList{u"-update"_s, u"-path="_s + installed}));
}

TEST_F(SelfUpdateTest, APackageThatExpandsPastTenTimesItsSizeFails)
{
    const QByteArray zeros(1 << 20, '\0');
    // A megabyte of zeros packs to well under a tenth of its size, which trips the limit on how
    // far a package may expand.
    transport.package = Pack(zeros);
    ASSERT_GT(zeros.size(), transport.package.size() * 10);
    seam.AnswerMessage(Answer::Ok);
    EXPECT_FALSE(update.DownloadAndRunUpdate(u"http://h/update.dat"_s));
    EXPECT_EQ(seam.LastShown().text, kUpdateFailedText);
    EXPECT_TRUE(platform().startedProcesses.isEmpty());
    EXPECT_EQ(seam.closeRequests, 0);

    QByteArray unpacked;
    // Unpack rejects input that is not a zlib stream and rejects empty input.
    EXPECT_FALSE(CSelfUpdate::Unpack("not zlib at all", unpacked));
    EXPECT_FALSE(CSelfUpdate::Unpack({}, unpacked));
}

TEST_F(SelfUpdateTest, ADiskThatFillsUpLeavesNoHalfWrittenTempExe)
{
    transport.package = Pack(m_program);
    // The disk takes 4 KiB of the program and no more.
    rlimit previous{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    // Ignoring SIGXFSZ makes a write past the file-size limit fail with an error instead of ending
    // the test process. The limit and the handler are restored before any expectation runs.
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = previous;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool downloaded =
        update.DownloadPackage(u"http://h/update.dat"_s, Install() + u"/temp.exe"_s, u"Update file"_s);
    ::setrlimit(RLIMIT_FSIZE, &previous);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_FALSE(downloaded);
    // A partly written temp.exe must be removed, not left to be started.
    EXPECT_FALSE(QFileInfo::exists(Install() + u"/temp.exe"_s)) << "a half-written program was left to start";
}

TEST_F(SelfUpdateTest, UpdateModeReplacesATargetWhosePathHasBlanks)
{
    const QString target = MakeFolder(u"Program Files/Albrevo Assistant"_s) + u"/albrevo old"_s;
    WriteFile(target, "old program");
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    seam.AnswerMessage(Answer::Ok);
    // Everything after "-path=" is taken as the target, blanks included. The target's owner-only
    // 0700 mode survives the copy.
    EXPECT_TRUE(update.RunUpdate(platform().programPath + u" -update -path="_s + target));
    EXPECT_EQ(ReadAll(target), m_program);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(target).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u) << "a private installation stays private and executable";
    // After the replace, the download cache is emptied once, and the success message uses the
    // information icon.
    EXPECT_EQ(transport.cacheEmptied, 1);
    EXPECT_EQ(seam.ShownAt(0).text, kUpdateSucceededText);
    EXPECT_EQ(seam.ShownAt(0).icon, Icon::Information);
}

TEST_F(SelfUpdateTest, AnUnreadableNewVersionIsNeverInstalled)
{
    const QString target = MakeFolder(u"Program Files"_s) + u"/albrevo"_s;
    WriteFile(target, "old program");
    // An empty program file counts as unreadable, so the old target must stay untouched.
    WriteFile(platform().programPath, "");

    seam.AnswerMessage(Answer::Ok);
    EXPECT_FALSE(update.RunUpdate(platform().programPath + u" -update -path="_s + target));
    EXPECT_EQ(ReadAll(target), "old program");
    EXPECT_EQ(seam.ShownAt(0).text, kUpdateFailedText);
}

TEST_F(SelfUpdateTest, UpdateModeWithoutATargetFails)
{
    seam.AnswerMessage(Answer::Ok);
    // Without "-path=", update mode has no target and reports failure.
    EXPECT_FALSE(update.RunUpdate(platform().programPath + u" -update"_s));
    EXPECT_EQ(seam.ShownAt(0).text, kUpdateFailedText);
}

TEST_F(SelfUpdateTest, ATargetThatCannotBeReplacedStaysIntact)
{
    const QString folder = MakeFolder(u"locked"_s);
    const QString target = folder + u"/albrevo"_s;
    WriteFile(target, "old program");
    CImmutableFolder lock(folder);
    if (!lock.Protected()) {
        GTEST_SKIP() << "this machine cannot make a folder refuse writes";
    }
    seam.AnswerMessage(Answer::Ok);
    // The command line starts with just "temp.exe". Only the "-update" and "-path=" parts matter
    // for the replace.
    EXPECT_FALSE(update.RunUpdate(u"temp.exe -update -path="_s + target));
    EXPECT_EQ(ReadAll(target), "old program");
    EXPECT_EQ(seam.ShownAt(0).text, kUpdateFailedText);
}
