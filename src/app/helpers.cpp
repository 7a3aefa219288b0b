#include "helpers.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/codepage.h"
#include "platform/platform.h"
#include "settingsstore.h"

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

QString GetProgramPath()
{
    return Platform().ProgramPath();
}

QString GetProgramFolder()
{
    const QString path = GetProgramPath();
    return path.left(path.lastIndexOf(u'/') + 1);
}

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

QString GetDesktopFolder()
{
    return Platform().DesktopFolder() + u'/';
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

QString GetFileTitle(const QString& path)
{
    const QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.left(dot);
}

void SplitString(const QString& text, const QString& delimiter, QStringList& pieces)
{
    pieces.clear();
    qsizetype position = (!delimiter.isEmpty() && text.startsWith(delimiter)) ? 1 : 0;
    do {
        const qsizetype next = delimiter.isEmpty() ? -1 : text.indexOf(delimiter, position);
        if (next < 0) {
            pieces.append(text.mid(position));
            position = text.size();
        } else {
            pieces.append(text.mid(position, next - position));
            position = next + delimiter.size();
        }
    } while (position < text.size());
}

QStringList SplitString(const QString& text, const QString& delimiter)
{
    QStringList pieces;
    SplitString(text, delimiter, pieces);
    return pieces;
}

QString ReadStreamAsText(const QByteArray& bytes)
{
    const qsizetype nul = bytes.indexOf('\0');
    return DecodeCp1252(nul < 0 ? QByteArrayView(bytes) : QByteArrayView(bytes.constData(), nul));
}

int OpenUrlInBrowser(const QString& urlOrPath)
{
    return Platform().OpenUrl(urlOrPath);
}

int GetScreenColorDepth()
{
    return Platform().ScreenColorDepth();
}

const QList<quint32>& GetSharedPalette()
{
    static const QList<quint32> palette = [] {
        QList<quint32> colours;
        QFile resource(u":/palette.bin"_s);
        if (!resource.open(QIODevice::ReadOnly)) {
            return colours;
        }
        const QByteArray data = resource.readAll();
        constexpr int kEntries = 215;
        if (data.size() < kEntries * 4) {
            return colours;
        }
        colours.reserve(kEntries);
        for (int i = 0; i < kEntries; ++i) {
            const auto* record = reinterpret_cast<const unsigned char*>(data.constData() + i * 4);
            colours.append(0xFF000000u | (quint32(record[0]) << 16) | (quint32(record[1]) << 8) | record[2]);
        }
        return colours;
    }();
    return palette;
}

QString FormatWithThousands(int number)
{
    const long long magnitude = number < 0 ? -static_cast<long long>(number) : number;
    QString digits = QString::number(magnitude);
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3) {
        digits.insert(at, u',');
    }
    return number < 0 ? u'(' + digits + u')' : digits;
}

bool ReadProxySettings(QString& server, int& port)
{
    server = Settings().Read(settings::ProxyServer);
    port = ParseDecimal(Settings().Read(settings::ProxyPort));
    return Settings().Read(settings::ProxyUse) != 0;
}

int ParseDecimal(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && (text[i] == u' ' || text[i] == u'\t' || text[i] == u'\n' || text[i] == u'\r' ||
                               text[i] == u'\v' || text[i] == u'\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    long long value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        value = value * 10 + (text[i].unicode() - u'0');
        if (value > static_cast<long long>(INT_MAX) + 1) {
            value = static_cast<long long>(INT_MAX) + 1;
        }
    }
    if (negative) {
        value = -value;
    }
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

QString FormatText(const QString& format, const QStringList& arguments)
{
    QString result;
    result.reserve(format.size() + 32);
    qsizetype next = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        if (format[i] == u'%' && i + 1 < format.size()) {
            const QChar kind = format[i + 1];
            if (kind == u'%') {
                result.append(u'%');
                ++i;
                continue;
            }
            if (kind == u's' || kind == u'd' || kind == u'i') {
                if (next < arguments.size()) {
                    result.append(arguments[next]);
                }
                ++next;
                ++i;
                continue;
            }
        }
        result.append(format[i]);
    }
    return result;
}
