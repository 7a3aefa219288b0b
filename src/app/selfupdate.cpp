#include "selfupdate.h"

#include <cerrno>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include "programpaths.h"
#include "textformat.h"
#include "platform/platform.h"
#include "settingsstore.h"
#include "stringtable.h"
#include "userinteraction.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kReplaceAttempts = 100;
constexpr int kReplaceWaitMs = 100;
constexpr QFileDevice::Permissions kExecutable =
    QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup |
    QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::ExeOther;

bool WriteWhole(int fd, const QByteArray& bytes)
{
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n =
            ::write(fd, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += n;
    }
    return true;
}

// Reads the whole file, and only the whole file: a program cut short by a read error must never be
// packed or installed.
bool ReadWholeFile(QFile& file, QByteArray& bytes)
{
    bytes = file.readAll();
    return file.error() == QFileDevice::NoError && !bytes.isEmpty() && bytes.size() == file.size();
}

// The installed program keeps who may read and run it; whoever may read it may also run it.
mode_t InstalledMode(const QByteArray& target)
{
    struct stat st {};
    if (::stat(target.constData(), &st) != 0) {
        return 0755;
    }
    const mode_t kept = st.st_mode & 0777;
    return kept | S_IXUSR | ((kept & 0044) >> 2);
}

} // namespace

CSelfUpdate::CSelfUpdate(CUpdateTransport& transport) : m_transport(transport) {}

void CSelfUpdate::RunPackaging()
{
    const QString programPath = GetProgramPath();
    QFile program(programPath);
    QByteArray original;
    if (!program.open(QIODevice::ReadOnly) || !ReadWholeFile(program, original)) {
        UserInteraction().ShowMessage(
            u"The program file %1 could not be read, so no update package was made."_s.arg(programPath),
            CUserInteraction::Icon::Exclamation);
        return;
    }
    uLongf packedLength = compressBound(static_cast<uLong>(original.size()));
    QByteArray packed(static_cast<qsizetype>(packedLength), Qt::Uninitialized);
    const int result =
        compress(reinterpret_cast<Bytef*>(packed.data()), &packedLength,
                 reinterpret_cast<const Bytef*>(original.constData()), static_cast<uLong>(original.size()));
    if (result != Z_OK) {
        packedLength = 0;
    }
    packed.truncate(static_cast<qsizetype>(packedLength));

    const QString packagePath = GetProgramFolder() + u"update.dat"_s;
    QFile package(packagePath);
    const bool written = result == Z_OK && package.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                         package.write(packed) == packed.size() && package.flush();
    if (!written) {
        UserInteraction().ShowMessage(u"Compression failed"_s, CUserInteraction::Icon::Exclamation);
    }
    UserInteraction().ShowMessage(
        FormatText(u"%s\n%i original\n%i compressed"_s,
                   {packagePath, QString::number(original.size()), QString::number(packed.size())}),
        CUserInteraction::Icon::Information);
}

void CSelfUpdate::OfferUpdate(const QString& text, const QString& packageUrl, bool required)
{
    bool started = false;
    if (Settings().Read(settings::AutoUpdate) != 0 || required) {
        if (UserInteraction().AskYesNo(text, CUserInteraction::Icon::Question,
                                       CUserInteraction::Answer::Yes)) {
            started = DownloadAndRunUpdate(packageUrl);
        }
    }
    if (required && !started) {
        UserInteraction().RequestCloseMainWindow();
    }
}

bool CSelfUpdate::DownloadAndRunUpdate(const QString& packageUrl)
{
    // Run as "temp.exe" right after an update, the program must not take itself for the installed one:
    // the new version would copy itself onto itself and the installed program would stay as it was.
    const QString installed = InstalledProgramPath();
    const QString target = QFileInfo(installed).absolutePath() + u"/temp.exe"_s;
    // The new program finds its target by searching its rebuilt command line for "-path=".
    if (DownloadPackage(packageUrl, target, u"Update file"_s) &&
        Platform().StartProcess(target, {u"-update"_s, u"-path="_s + installed})) {
        UserInteraction().RequestCloseMainWindow();
        return true;
    }
    ReportUpdateFailed();
    return false;
}

bool CSelfUpdate::DownloadPackage(const QString& url, const QString& target, const QString& label)
{
    QByteArray package;
    if (!m_transport.Download(url, label, package)) {
        return false;
    }
    QByteArray program;
    if (!Unpack(package, program)) {
        return false;
    }
    QFile::remove(target);
    QFile file(target);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(program) == program.size() &&
        file.flush() && file.setPermissions(kExecutable)) {
        return true;
    }
    // A program cut short (a full disk) must not be left where it could be started.
    file.close();
    QFile::remove(target);
    return false;
}

bool CSelfUpdate::Unpack(const QByteArray& package, QByteArray& program)
{
    if (package.isEmpty()) {
        return false;
    }
    uLongf length = static_cast<uLongf>(package.size()) * 10;
    try {
        program.resize(static_cast<qsizetype>(length));
    } catch (const std::bad_alloc&) {
        // A package too big to unpack here is a failed update, not the end of the program.
        program.clear();
        return false;
    }
    if (uncompress(reinterpret_cast<Bytef*>(program.data()), &length,
                   reinterpret_cast<const Bytef*>(package.constData()),
                   static_cast<uLong>(package.size())) != Z_OK) {
        program.clear();
        return false;
    }
    program.truncate(static_cast<qsizetype>(length));
    return true;
}

QString CSelfUpdate::UpdateTarget(const QString& commandLine)
{
    const qsizetype at = commandLine.indexOf(u"-path="_s);
    return at < 0 ? QString() : commandLine.mid(at + 6);
}

bool CSelfUpdate::ReplaceFile(const QString& source, const QString& target)
{
    QFile input(source);
    QByteArray bytes;
    if (!input.open(QIODevice::ReadOnly) || !ReadWholeFile(input, bytes)) {
        return false;
    }
    const QFileInfo targetInfo(target);
    const QByteArray native = QFile::encodeName(target);
    QByteArray pattern = QFile::encodeName(targetInfo.absolutePath() + u"/.albrevo-update-XXXXXX"_s);
    const int fd = ::mkstemp(pattern.data());
    if (fd < 0) {
        return false;
    }
    const bool written =
        WriteWhole(fd, bytes) && ::fchmod(fd, InstalledMode(native)) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    // The old program may still hold its file for a moment while it closes: try again for a while.
    bool renamed = false;
    for (int attempt = 0; written && !renamed && attempt < kReplaceAttempts; ++attempt) {
        renamed = ::rename(pattern.constData(), native.constData()) == 0;
        if (!renamed) {
            QThread::msleep(kReplaceWaitMs);
        }
    }
    if (!renamed) {
        ::unlink(pattern.constData());
    }
    return renamed;
}

bool CSelfUpdate::RunUpdate(const QString& commandLine)
{
    const QString target = UpdateTarget(commandLine);
    if (commandLine.indexOf(u"-path="_s) < 0 || target.isEmpty()) {
        ReportUpdateFailed();
        return false;
    }
    // Pictures cached by the old version are not trusted to fit the new one.
    m_transport.EmptyDownloadCache();
    if (!ReplaceFile(GetProgramPath(), target)) {
        ReportUpdateFailed();
        return false;
    }
    m_installedPath = target;
    UserInteraction().ShowMessage(LoadString(ids::UpdateSucceeded), CUserInteraction::Icon::Information);
    return true;
}

QString CSelfUpdate::InstalledProgramPath() const
{
    return m_installedPath.isEmpty() ? GetProgramPath() : m_installedPath;
}

void CSelfUpdate::ReportUpdateFailed()
{
    UserInteraction().ShowMessage(LoadString(ids::UpdateFailed), CUserInteraction::Icon::Exclamation);
}
