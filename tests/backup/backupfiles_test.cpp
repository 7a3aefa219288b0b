// Where the backup puts things, and writing a photo's file so that a failure leaves nothing behind.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <ostream>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "backup/backupfiles.h"
#include "support/immutablefolder.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

class BackupFiles : public AlbrevoTest {
protected:
    // Lists every entry in the folder, hidden and system ones included but without . and .., so a
    // leftover temporary file of any name shows up in the comparisons.
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Limits the size of every file this process writes, for as long as it lives.
class CFileSizeLimit {
public:
    // Saves the current limits and the SIGXFSZ handler first, so the destructor can put both back
    // exactly as they were.
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Past the limit a write fails with EFBIG instead of ending the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Copying the saved limits keeps rlim_max unchanged and lowers only the soft limit, which
        // a process may do and later undo without any privilege.
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts the limit back before the handler, so SIGXFSZ is ignored for as long as the cap is in
    // force; the object must outlive every write it is meant to cap.
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

// A file system without hard links, and perhaps without a rename that refuses to replace, as FAT32
// and exFAT are: link fails with linkError; renameNoReplace fails with renameError, or (0) works.
struct NamingFallback {
    // Used only to name and print each instance of the parameterised suite.
    const char* name;
    // errno that the replacement link call reports on every call.
    int linkError;
    // errno for the replacement exclusive rename; 0 means the real renameat2 with RENAME_NOREPLACE
    // runs.
    int renameError;
};

// Lets gtest print a parameter by its name rather than as raw bytes in failure messages.
void PrintTo(const NamingFallback& fallback, std::ostream* out)
{
    *out << fallback.name;
}

// Global because the installed calls are plain function pointers with no context of their own;
// CWithoutLinks fills it in.
NamingFallback g_fallback{};
int g_renameCalls = 0;

// Fails on every call, as a file system without hard links would, returning -1 with errno set.
int LinkWithout(const char*, const char*)
{
    errno = g_fallback.linkError;
    return -1;
}

// Counts every call, failed ones included, so a test can tell whether the write took the rename
// path. With no configured error it really renames, and an existing target makes it fail rather
// than be replaced.
int RenameNoReplaceOrWithout(const char* from, const char* to)
{
    ++g_renameCalls;
    if (g_fallback.renameError != 0) {
        errno = g_fallback.renameError;
        return -1;
    }
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

// Photo files are named as on such a file system for as long as it lives.
class CWithoutLinks {
public:
    // Installs the two replacement calls and keeps what InstallPhotoNamingCalls returned, which
    // the destructor installs again; the globals are reset for each object, so g_renameCalls
    // counts from zero per test.
    explicit CWithoutLinks(const NamingFallback& fallback)
        : m_previous(InstallPhotoNamingCalls({&LinkWithout, &RenameNoReplaceOrWithout}))
    {
        g_fallback = fallback;
        g_renameCalls = 0;
    }
    ~CWithoutLinks() { InstallPhotoNamingCalls(m_previous); }
    // Not copyable, so only one object puts the saved calls back.
    CWithoutLinks(const CWithoutLinks&) = delete;
    CWithoutLinks& operator=(const CWithoutLinks&) = delete;

private:
    CPhotoNamingCalls m_previous;
};

class BackupFilesWithoutLinks : public BackupFiles, public testing::WithParamInterface<NamingFallback> {
protected:
    // Built from GetParam() with the fixture, so every test in the suite runs under its
    // file-system behaviour from start to end and the normal calls return when the fixture is
    // destroyed.
    CWithoutLinks m_withoutLinks{GetParam()};
};

// Returns a marker instead of empty bytes when the file cannot be opened, so a missing file never
// matches an expected value.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

} // namespace

TEST_P(BackupFilesWithoutLinks, APhotoStillArrivesWholeAndReplacesNothing)
{
    const QString folder = MakeFolder(u"album"_s);
    const QByteArray bytes(100000, 'p');
    ASSERT_TRUE(WritePhotoFile(folder + u"/1.jpg"_s, bytes));
    EXPECT_EQ(ReadAll(folder + u"/1.jpg"_s), bytes);
    // At least one rename call proves the file reached its name through the fallback, not through
    // link.
    EXPECT_GE(g_renameCalls, 1) << "the file did not take the way without links";

    // What is at a path stays: a file with content, a dangling link. An empty file is replaced.
    QFile own(folder + u"/2.jpg"_s);
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write("the member's own");
    own.close();
    // A file with content at the path makes the write fail and leaves that content untouched.
    EXPECT_FALSE(WritePhotoFile(own.fileName(), "photo"));
    EXPECT_EQ(ReadAll(own.fileName()), "the member's own");
    // QFile::link(target, name) makes 3.jpg point at gone, which does not exist; the write must
    // not follow the link and create gone.
    ASSERT_TRUE(QFile::link(folder + u"/gone"_s, folder + u"/3.jpg"_s));
    EXPECT_FALSE(WritePhotoFile(folder + u"/3.jpg"_s, "photo"));
    EXPECT_EQ(QFileInfo(folder + u"/3.jpg"_s).symLinkTarget(), folder + u"/gone"_s);
    QFile empty(folder + u"/4.jpg"_s);
    // A zero-length file is treated as no photo, so the write replaces it.
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_TRUE(WritePhotoFile(empty.fileName(), "photo"));
    EXPECT_EQ(ReadAll(empty.fileName()), "photo");

    // No temporary file is left behind, after success or failure.
    EXPECT_EQ(Entries(folder), (QStringList{u"1.jpg"_s, u"2.jpg"_s, u"3.jpg"_s, u"4.jpg"_s}));
}

// Four behaviours: link refused with EPERM, EOPNOTSUPP, ENOSYS or EXDEV, with the exclusive rename
// working in two of them and refused with EINVAL or ENOSYS in the others.
INSTANTIATE_TEST_SUITE_P(FileSystems, BackupFilesWithoutLinks,
                         testing::Values(NamingFallback{"FatWithExclusiveRename", EPERM, 0},
                                         NamingFallback{"NoLinksNoExclusiveRename", EOPNOTSUPP, EINVAL},
                                         NamingFallback{"OldKernel", ENOSYS, ENOSYS},
                                         NamingFallback{"LinkAcrossDevices", EXDEV, 0}),
                         [](const testing::TestParamInfo<NamingFallback>& info) {
                             // The name becomes the test's suffix, as in .../OldKernel.
                             return std::string(info.param.name);
                         });

TEST_F(BackupFiles, ALinkRefusedForAnotherReasonFailsWithoutRenaming)
{
    // EACCES is not one of the fallback errors above, so the write must fail at once: no rename
    // call and no temporary file left behind.
    const CWithoutLinks refused({"", EACCES, 0});
    const QString folder = MakeFolder(u"album"_s);
    EXPECT_FALSE(WritePhotoFile(folder + u"/1.jpg"_s, "photo"));
    EXPECT_EQ(g_renameCalls, 0);
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(u", "_s).toStdString();
}

TEST_F(BackupFiles, TheProposedFolderIsOnTheDesktop)
{
    // The proposed folder is under Root()/desktop and carries the member's name in parentheses,
    // with non-ASCII letters kept as they are.
    EXPECT_EQ(ProposedBackupFolder(u"Jürgen"_s), Root() + u"/desktop/My Velmora Photos (Jürgen)/"_s);
    // Album 12 under "/b/" gives "/b/12/", and photo 345 in it gives "/b/12/345.jpg".
    EXPECT_EQ(PhotoBackupPath(AlbumBackupFolder(u"/b/"_s, 12), 345), u"/b/12/345.jpg"_s);
}

TEST_F(BackupFiles, APhotoIsWrittenWhole)
{
    const QString folder = MakeFolder(u"album"_s);
    QByteArray bytes(300000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        // i * 7 truncated to char runs through all 256 byte values, NUL among them; for example i
        // = 37 gives 259, which stores as 3. A write that stops at NUL or changes bytes would
        // differ.
        bytes[i] = char(i * 7);
    }
    ASSERT_TRUE(WritePhotoFile(folder + u"/1.jpg"_s, bytes));
    QFile file(folder + u"/1.jpg"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    EXPECT_EQ(Entries(folder), QStringList{u"1.jpg"_s});
}

TEST_F(BackupFiles, AWriteThatFailsHalfwayLeavesNothingBehind)
{
    const QString folder = MakeFolder(u"album"_s);
    const QByteArray bytes(200000, 'x');
    {
        // 50000 bytes of a 200000-byte photo fit under the cap, so the write fails partway with
        // EFBIG; the block ends the cap before the checks.
        const CFileSizeLimit limit(50000);
        EXPECT_FALSE(WritePhotoFile(folder + u"/1.jpg"_s, bytes));
    }
    // Nothing at the path, not even a partial file.
    EXPECT_FALSE(BackupPathTaken(folder + u"/1.jpg"_s));
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(u", "_s).toStdString();
}

TEST_F(BackupFiles, AFolderThatCannotBeWrittenLeavesNothingBehind)
{
    const QString folder = MakeFolder(u"album"_s);
    {
        const CImmutableFolder locked(folder);
        // Without a way to protect the folder the write would succeed, so the test is skipped
        // rather than failed.
        if (!locked.Protected()) {
            GTEST_SKIP() << "this machine gives no way to protect a folder";
        }
        EXPECT_FALSE(WritePhotoFile(folder + u"/1.jpg"_s, "bytes"));
    }
    // Listed after the CImmutableFolder is destroyed, at the end of the block above.
    EXPECT_TRUE(Entries(folder).isEmpty());
}

TEST_F(BackupFiles, AnythingButAnEmptyFileAtThePathIsKept)
{
    const QString folder = MakeFolder(u"album"_s);
    // Nothing at the path: free.
    EXPECT_FALSE(BackupPathTaken(folder + u"/1.jpg"_s));
    // A directory counts as taken.
    QDir().mkdir(folder + u"/2.jpg"_s);
    EXPECT_TRUE(BackupPathTaken(folder + u"/2.jpg"_s));
    ASSERT_TRUE(QFile::link(folder + u"/gone"_s, folder + u"/3.jpg"_s));
    EXPECT_TRUE(BackupPathTaken(folder + u"/3.jpg"_s)) << "a dangling link is not written through";

    // A file with content is never replaced, even one that appears after the look.
    QFile other(folder + u"/4.jpg"_s);
    // The file is created after nothing was at the path; the write must still refuse to replace
    // it.
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("the member's own");
    other.close();
    EXPECT_TRUE(BackupPathTaken(other.fileName()));
    EXPECT_FALSE(WritePhotoFile(other.fileName(), "photo"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "the member's own");

    // An empty file holds no photo: it is fetched again.
    QFile empty(folder + u"/5.jpg"_s);
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A zero-length file does not count as taken, so the photo is fetched and written over it.
    EXPECT_FALSE(BackupPathTaken(empty.fileName()));
    EXPECT_TRUE(WritePhotoFile(empty.fileName(), "photo"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), "photo");
    // 1.jpg was never created; each of the others stays.
    EXPECT_EQ(Entries(folder), (QStringList{u"2.jpg"_s, u"3.jpg"_s, u"4.jpg"_s, u"5.jpg"_s}));
}
