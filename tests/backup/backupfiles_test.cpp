// Where the backup puts things, and writing a photo's file so that a failure leaves nothing behind.
#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "backup/backupfiles.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

class BackupFiles : public AlbrevoTest {
protected:
    QStringList Entries(const QString& folder) const
    {
        return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

// Limits the size of every file this process writes, for as long as it lives.
class CFileSizeLimit {
public:
    explicit CFileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_previous);
        // Past the limit a write fails with EFBIG instead of ending the process.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_previous;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~CFileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous{};
    void (*m_previousHandler)(int) = nullptr;
};

} // namespace

TEST_F(BackupFiles, TheProposedFolderIsOnTheDesktop)
{
    EXPECT_EQ(ProposedBackupFolder(u"Jürgen"_s), Root() + u"/desktop/My Velmora Photos (Jürgen)/"_s);
    EXPECT_EQ(PhotoBackupPath(AlbumBackupFolder(u"/b/"_s, 12), 345), u"/b/12/345.jpg"_s);
}

TEST_F(BackupFiles, APhotoIsWrittenWhole)
{
    const QString folder = MakeFolder(u"album"_s);
    QByteArray bytes(300000, '\0');
    for (qsizetype i = 0; i < bytes.size(); ++i) {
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
        const CFileSizeLimit limit(50000);
        EXPECT_FALSE(WritePhotoFile(folder + u"/1.jpg"_s, bytes));
    }
    EXPECT_FALSE(BackupPathTaken(folder + u"/1.jpg"_s));
    EXPECT_TRUE(Entries(folder).isEmpty()) << Entries(folder).join(u", "_s).toStdString();
}

TEST_F(BackupFiles, AFolderThatCannotBeWrittenLeavesNothingBehind)
{
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not bind root";
    }
    const QString folder = MakeFolder(u"album"_s);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_FALSE(WritePhotoFile(folder + u"/1.jpg"_s, "bytes"));
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(Entries(folder).isEmpty());
}

TEST_F(BackupFiles, AnythingButAnEmptyFileAtThePathIsKept)
{
    const QString folder = MakeFolder(u"album"_s);
    EXPECT_FALSE(BackupPathTaken(folder + u"/1.jpg"_s));
    QDir().mkdir(folder + u"/2.jpg"_s);
    EXPECT_TRUE(BackupPathTaken(folder + u"/2.jpg"_s));
    ASSERT_TRUE(QFile::link(folder + u"/gone"_s, folder + u"/3.jpg"_s));
    EXPECT_TRUE(BackupPathTaken(folder + u"/3.jpg"_s)) << "a dangling link is not written through";

    // A file with content is never replaced, even one that appears after the look.
    QFile other(folder + u"/4.jpg"_s);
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
    EXPECT_FALSE(BackupPathTaken(empty.fileName()));
    EXPECT_TRUE(WritePhotoFile(empty.fileName(), "photo"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), "photo");
    EXPECT_EQ(Entries(folder), (QStringList{u"2.jpg"_s, u"3.jpg"_s, u"4.jpg"_s, u"5.jpg"_s}));
}
