/*
 * Wraps QSettings in a store addressed by section and value name. Every write is synced to disk at
 * once, and the file is kept owner-only. The typed setting descriptors are turned from UTF-16
 * literals into QStrings and passed to the generic readers and writers. Settings() creates one
 * process-wide store on first use, and SetSettings can swap it, for example for a file-backed
 * store in tests.
 */
#include "settingsstore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace settings {

QString QuickNoteValue(int noteNumber)
{
    return u"Hide_Quicknote_%1"_s.arg(noteNumber);
}

QString ListColumnValue(int column)
{
    return QString::number(column);
}

QString BackupOfferSection(const QString& user)
{
    return u"backup "_s + user;
}

QString BackupChoiceSection(const QString& user)
{
    return u"backup"_s + user;
}

} // namespace settings

namespace {

QString Key(const QString& section, const QString& value)
{
    // QSettings treats "/" as a group separator, so the section becomes a group. A section that
    // itself contains "/" would nest one level deeper.
    return section + u'/' + value;
}

// Creates the settings file owner-only before the first write, so that it never exists with wider
// permissions. Rewrites of the file keep the permissions of the file they replace.
void EnsurePrivateFile(const QString& filePath)
{
    const QFileInfo info(filePath);
    QDir().mkpath(info.absolutePath());
    const QByteArray native = QFile::encodeName(filePath);
    // O_EXCL makes this do nothing when the file already exists, so an existing file's mode is
    // never touched here. The 0600 mode applies only on first creation.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
}

void MakePrivate(const QString& filePath)
{
    const QByteArray native = QFile::encodeName(filePath);
    struct stat st {};
    // lstat does not follow a symbolic link, so a link is left alone. Only a regular file with any
    // group or other bit set is narrowed to 0600.
    if (::lstat(native.constData(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 0077) != 0) {
        ::chmod(native.constData(), 0600);
    }
}

} // namespace

CSettingsStore::CSettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, u"Velmora"_s,
                                             u"Albrevo Assistant"_s))
{
}

CSettingsStore::CSettingsStore(const QString& filePath)
    : m_settings(std::make_unique<QSettings>(filePath, QSettings::IniFormat))
{
}

CSettingsStore::~CSettingsStore() = default;

int CSettingsStore::ReadInt(const QString& section, const QString& value, int fallback) const
{
    const QVariant stored = m_settings->value(Key(section, value));
    bool ok = false;
    // A stored value that does not convert to int, such as "abc", reads as the fallback, not as 0.
    const int number = stored.toInt(&ok);
    return ok ? number : fallback;
}

QString CSettingsStore::ReadString(const QString& section, const QString& value,
                                   const QString& fallback) const
{
    const QVariant stored = m_settings->value(Key(section, value));
    // A stored empty string is valid and comes back empty. The fallback applies only when the key
    // is absent.
    return stored.isValid() ? stored.toString() : fallback;
}

void CSettingsStore::WriteInt(const QString& section, const QString& value, int number)
{
    m_settings->setValue(Key(section, value), number);
    Commit();
}

void CSettingsStore::WriteString(const QString& section, const QString& value, const QString& text)
{
    m_settings->setValue(Key(section, value), text);
    Commit();
}

int CSettingsStore::Read(const IntSetting& setting) const
{
    return ReadInt(QString::fromUtf16(setting.section), QString::fromUtf16(setting.value), setting.fallback);
}

QString CSettingsStore::Read(const StringSetting& setting) const
{
    return ReadString(QString::fromUtf16(setting.section), QString::fromUtf16(setting.value),
                      QString::fromUtf16(setting.fallback));
}

void CSettingsStore::Write(const IntSetting& setting, int number)
{
    WriteInt(QString::fromUtf16(setting.section), QString::fromUtf16(setting.value), number);
}

void CSettingsStore::Write(const StringSetting& setting, const QString& text)
{
    WriteString(QString::fromUtf16(setting.section), QString::fromUtf16(setting.value), text);
}

QString CSettingsStore::FilePath() const
{
    return m_settings->fileName();
}

// Every write reaches the disk at once: a crash must not lose what the member set.
void CSettingsStore::Commit()
{
    // The file is made private first so that sync writes into a 0600 file. It is then narrowed
    // again in case the file sync left behind has wider bits.
    EnsurePrivateFile(FilePath());
    m_settings->sync();
    MakePrivate(FilePath());
}

namespace {

std::unique_ptr<CSettingsStore>& Installed()
{
    static std::unique_ptr<CSettingsStore> store;
    return store;
}

} // namespace

CSettingsStore& Settings()
{
    // Creates the default per-user store on first use, unless SetSettings installed one before.
    if (!Installed()) {
        Installed() = std::make_unique<CSettingsStore>();
    }
    return *Installed();
}

std::unique_ptr<CSettingsStore> SetSettings(std::unique_ptr<CSettingsStore> store)
{
    // The caller takes ownership of the previous store. Passing nullptr makes the next Settings()
    // call create a fresh default store.
    std::swap(Installed(), store);
    return store;
}
