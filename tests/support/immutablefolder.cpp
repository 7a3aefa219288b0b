/*
 * Makes a folder unwritable for the lifetime of a CImmutableFolder. Under root it sets the file
 * system's immutable attribute, and otherwise it drops the mode to 0555. The constructor then
 * tries to create a file in the folder to learn whether the protection really holds. The
 * destructor undoes what was set.
 */
#include "immutablefolder.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

// Reads the current attribute flags and writes them back with only the immutable bit changed, so
// other attributes are kept. It returns false if the folder cannot be opened or either ioctl
// fails, as on a file system without the attribute.
bool SetImmutable(const QString& folder, bool on)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) {
        return false;
    }
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

// Whether a new file can be made in the folder right now.
bool CanCreateIn(const QString& folder)
{
    const QByteArray probe = QFile::encodeName(folder + QStringLiteral("/.probe"));
    // O_EXCL makes creation fail when the probe name already exists, so success means a new file
    // really was made; it is removed again at once.
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

} // namespace

CImmutableFolder::CImmutableFolder(const QString& folder) : m_folder(folder)
{
    // Only root tries the attribute, since setting it needs that privilege; for other users the
    // permission bits are enough.
    if (::geteuid() == 0) {
        m_immutable = SetImmutable(folder, true);
    } else {
        ::chmod(QFile::encodeName(folder).constData(), 0555);
    }
    // Judged by what actually happens rather than by the return values above, so a failed chmod or
    // ioctl shows up as unprotected.
    m_protected = !CanCreateIn(folder);
}

CImmutableFolder::~CImmutableFolder()
{
    if (m_immutable) {
        // The attribute is cleared before the chmod, because an immutable folder would refuse the
        // mode change too. The mode becomes 0755 in either case.
        SetImmutable(m_folder, false);
    }
    ::chmod(QFile::encodeName(m_folder).constData(), 0755);
}
