#include "tempfiles.h"

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/platform.h"

using namespace Qt::StringLiterals;

namespace {

// A folder that only this user can reach: it exists, is a real directory (not a link), belongs to us
// and is mode 0700 (tightened when it is not).
bool IsPrivateFolder(const QByteArray& path)
{
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    return (st.st_mode & 0077) == 0 || ::chmod(path.constData(), 0700) == 0;
}

bool MakePrivateFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsPrivateFolder(path);
}

} // namespace

QString GetTempFolder()
{
    // The answer must stay the same for the whole run: other code recognises its own files by this
    // prefix, and the single-instance socket must be found by the next start. So a folder chosen once
    // is kept for as long as it stays ours.
    static std::mutex guard;
    static QString chosenRoot;
    static QString chosen;
    const std::lock_guard lock(guard);

    const QString root = Platform().SystemTempFolder();
    if (root == chosenRoot && !chosen.isEmpty() && IsPrivateFolder(QFile::encodeName(chosen.chopped(1)))) {
        return chosen;
    }
    chosenRoot = root;
    chosen.clear();
    const QString preferred = root + u"/albrevo-"_s + QString::number(::getuid());
    if (MakePrivateFolder(QFile::encodeName(preferred))) {
        chosen = preferred + u'/';
        return chosen;
    }
    // The usual name is taken by something we must not trust: make a fresh private folder instead,
    // or one under our own cache location when the system temp path refuses us altogether. The shared
    // temp path itself is never used: others could read or replace what we put there.
    QByteArray pattern = QFile::encodeName(preferred + u"-XXXXXX"_s);
    if (::mkdtemp(pattern.data()) != nullptr) {
        chosen = QFile::decodeName(pattern) + u'/';
        return chosen;
    }
    const QString ownTemp = Platform().CacheFolder() + u"/temp"_s;
    QDir().mkpath(Platform().CacheFolder());
    if (MakePrivateFolder(QFile::encodeName(ownTemp))) {
        chosen = ownTemp + u'/';
        return chosen;
    }
    // Nothing could be made: name the folder under our own cache location all the same. What is
    // written later fails there or stays in the member's home, never in the shared temp path.
    return ownTemp + u'/';
}

QString MakeTempFileName()
{
    QString folder = GetTempFolder() + u"VelmoraAfx/"_s;
    if (!MakePrivateFolder(QFile::encodeName(folder))) {
        folder = GetTempFolder();
    }
    QByteArray pattern = QFile::encodeName(folder + u"afxXXXXXX"_s);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return folder + u"afx"_s;
    }
    ::close(fd);
    ::unlink(pattern.constData());
    return QFile::decodeName(pattern);
}

QString MakeTempJpegFileName()
{
    QString folder = GetTempFolder() + u"VelmoraAfx/"_s;
    if (!MakePrivateFolder(QFile::encodeName(folder))) {
        folder = GetTempFolder();
    }
    QByteArray pattern = QFile::encodeName(folder + u"afxXXXXXX.jpg"_s);
    const int fd = ::mkstemps(pattern.data(), 4);
    if (fd < 0) {
        return {};
    }
    ::fchmod(fd, S_IRUSR | S_IWUSR);
    ::close(fd);
    return QFile::decodeName(pattern);
}
