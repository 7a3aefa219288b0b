#include "backupfiles.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

#include "app/helpers.h"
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

} // namespace

bool WritePhotoFile(const QString& path, const QByteArray& bytes)
{
    const QByteArray target = QFile::encodeName(path);
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    // Where the file system allows, the file has no name at all until it is complete, so that nothing
    // is left behind when the program is ended halfway. Otherwise it gets a temporary name beside its
    // path.
    // An unnamed file gets its name through /proc.
    static const bool unnamedFiles = QFileInfo::exists(QStringLiteral("/proc/self/fd"));
    QByteArray temporary;
    int fd = unnamedFiles ? ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666) : -1;
    if (fd < 0) {
        temporary = target + ".XXXXXX";
        // This file stays private to the member (0600).
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0) {
            return false;
        }
    }
    bool ok = WriteAll(fd, bytes);
    if (ok) {
        // An empty file in the way goes (see BackupPathTaken); anything else stays, and then the
        // link fails: a backup never replaces a file with content.
        struct stat existing {};
        if (::lstat(target.constData(), &existing) == 0 && S_ISREG(existing.st_mode) &&
            existing.st_size == 0) {
            ::unlink(target.constData());
        }
        if (temporary.isEmpty()) {
            const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
            ok = ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, target.constData(), AT_SYMLINK_FOLLOW) == 0;
        } else {
            ok = ::link(temporary.constData(), target.constData()) == 0;
        }
    }
    ::close(fd);
    if (!temporary.isEmpty()) {
        ::unlink(temporary.constData());
    }
    return ok;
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
