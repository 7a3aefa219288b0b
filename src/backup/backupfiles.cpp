#include "backupfiles.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "app/programpaths.h"
#include "app/textformat.h"
#include "net/httpconnection.h"

using namespace Qt::StringLiterals;

QString ProposedBackupFolder(const QString& userName)
{
    return GetDesktopFolder() + u"My Velmora Photos ("_s + userName + u")/"_s;
}

QString WithTrailingSlash(const QString& folder)
{
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

bool SameBackupFolder(const QString& a, const QString& b)
{
    if (a.isEmpty() || b.isEmpty()) {
        return a.isEmpty() && b.isEmpty();
    }
    if (WithTrailingSlash(a) == WithTrailingSlash(b)) {
        return true;
    }
    const QString canonicalA = QFileInfo(a).canonicalFilePath();
    return !canonicalA.isEmpty() && canonicalA == QFileInfo(b).canonicalFilePath();
}

QString AlbumBackupFolder(const QString& folder, int albumId)
{
    return FormatText(u"%s%i/"_s, {folder, QString::number(albumId)});
}

QString PhotoBackupPath(const QString& albumFolder, int photoId)
{
    return FormatText(u"%s%i.jpg"_s, {albumFolder, QString::number(photoId)});
}

bool BackupPathTaken(const QString& path)
{
    const QFileInfo info(path);
    if (info.isSymLink()) {
        return true;
    }
    // An empty file is no photo: it is what a power failure can leave of a file that was written but
    // not yet flushed to the disk. Fetching it again loses nothing.
    return info.exists() && !(info.isFile() && info.size() == 0);
}

namespace {

bool WriteAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        done += written;
    }
    return true;
}

int LinkByName(const char* existing, const char* newName)
{
    // Following the link is what reaches an unnamed file through /proc/self/fd.
    return ::linkat(AT_FDCWD, existing, AT_FDCWD, newName, AT_SYMLINK_FOLLOW);
}

int RenameNoReplace(const char* from, const char* to)
{
    return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

CPhotoNamingCalls g_namingCalls{&LinkByName, &RenameNoReplace};

// How a file system without hard links refuses one: FAT32 and exFAT (the usual USB stick) say EPERM,
// others that they do not support it, and some network and FUSE file systems EXDEV.
bool NoHardLinks(int error)
{
    return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EXDEV;
}

// An empty file in the way goes (see BackupPathTaken); anything else stays, and then naming the new
// file fails: a backup never replaces a file with content.
void RemoveEmptyFileAt(const QByteArray& target)
{
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) && existing.st_size == 0) {
        ::unlink(target.constData());
    }
}

// Gives the complete file named `temporary` the path `target`, which must be free. moved tells
// whether the temporary name is gone (the file moved rather than got a second name).
bool NameCompleteFile(const QByteArray& temporary, const QByteArray& target, bool& moved)
{
    moved = false;
    if (g_namingCalls.link(temporary.constData(), target.constData()) == 0) {
        return true;
    }
    if (!NoHardLinks(errno)) {
        return false;
    }
    // Without hard links the file moves to its path, with a rename that refuses to replace.
    if (g_namingCalls.renameNoReplace(temporary.constData(), target.constData()) == 0) {
        moved = true;
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system that lacks that rename as well: look, then rename. Something that appears at
    // the path in between would be replaced; no file system call closes that gap here.
    struct stat existing {};
    if (::lstat(target.constData(), &existing) == 0 || errno != ENOENT) {
        return false;
    }
    moved = ::rename(temporary.constData(), target.constData()) == 0;
    return moved;
}

enum class UnnamedResult { Written, Failed, NotHere };

// Where the file system allows, the file has no name at all until it is complete, so that nothing
// is left behind even when the program is ended halfway. NotHere: the file system has no unnamed
// files, or cannot give one a name.
UnnamedResult WriteUnnamedFile(const QByteArray& folder, const QByteArray& target, const QByteArray& bytes)
{
    // An unnamed file gets its name through /proc.
    static const bool unnamedFiles = QFileInfo::exists(QStringLiteral("/proc/self/fd"));
    if (!unnamedFiles) {
        return UnnamedResult::NotHere;
    }
    const int fd = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return UnnamedResult::NotHere;
    }
    UnnamedResult result = UnnamedResult::Failed;
    if (WriteAll(fd, bytes)) {
        RemoveEmptyFileAt(target);
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        if (g_namingCalls.link(self.constData(), target.constData()) == 0) {
            result = UnnamedResult::Written;
        } else if (NoHardLinks(errno)) {
            result = UnnamedResult::NotHere;
        }
    }
    ::close(fd);
    return result;
}

// Otherwise the file gets a temporary name beside its path, which goes on every way out.
bool WriteTemporaryFile(const QByteArray& target, const QByteArray& bytes)
{
    QByteArray temporary = target + ".XXXXXX";
    // This file stays private to the member (0600).
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    bool ok = WriteAll(fd, bytes);
    // Some file systems (network shares) report a failed write only when the file is closed.
    ok = ::close(fd) == 0 && ok;
    bool moved = false;
    if (ok) {
        RemoveEmptyFileAt(target);
        ok = NameCompleteFile(temporary, target, moved);
    }
    if (!moved) {
        ::unlink(temporary.constData());
    }
    return ok;
}

} // namespace

CPhotoNamingCalls InstallPhotoNamingCalls(const CPhotoNamingCalls& calls)
{
    const CPhotoNamingCalls previous = g_namingCalls;
    g_namingCalls = calls;
    return previous;
}

bool WritePhotoFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    switch (WriteUnnamedFile(folder, target, bytes)) {
    case UnnamedResult::Written:
        return true;
    case UnnamedResult::Failed:
        return false;
    case UnnamedResult::NotHere:
        break;
    }
    return WriteTemporaryFile(target, bytes);
}

bool IsPictureAnswer(const CHttpConnection& connection)
{
    if (!connection.Done() || !connection.Success() || connection.ResponseBody().isEmpty()) {
        return false;
    }
    // An answer from the download cache carries no header: it was judged when it was fetched.
    const QByteArray& header = connection.ResponseHeader();
    if (header.isEmpty()) {
        return true;
    }
    // "http/1.1 200 ok": the status is the second word of the first line.
    const QByteArray statusLine = header.left(header.indexOf('\n'));
    const QList<QByteArray> words = statusLine.simplified().split(' ');
    return words.size() >= 2 && words[0].startsWith("http/") && words[1].size() == 3 &&
           words[1].startsWith('2');
}
