#pragma once

#include <memory>

#include <QSettings>
#include <QString>

// One integer setting: section, value name and the default every read gives when it is missing.
struct IntSetting {
    const char16_t* section;
    const char16_t* value;
    int fallback;
};

// One string setting.
struct StringSetting {
    const char16_t* section;
    const char16_t* value;
    const char16_t* fallback;
};

// Every fixed setting of the program, declared once. Settings whose section or value name is made
// at run time (per note, per list control, per member) are declared by the helpers below them.
namespace settings {
inline constexpr StringSetting AppExePath{u"General", u"AppEXEPath", u""};
inline constexpr IntSetting MainCx{u"positions", u"main_cx", 0};
inline constexpr IntSetting MainCy{u"positions", u"main_cy", 0};
inline constexpr IntSetting TopCy{u"positions", u"top_cy", 0};
inline constexpr IntSetting BottomLeftCx{u"positions", u"bottom_left_cx", 0};
inline constexpr StringSetting ProxyServer{u"Proxy", u"server", u""};
// The connections read an empty port; the Options dialog offers "80" (ProxyPortInDialog).
inline constexpr StringSetting ProxyPort{u"Proxy", u"port", u""};
inline constexpr StringSetting ProxyPortInDialog{u"Proxy", u"port", u"80"};
inline constexpr IntSetting ProxyUse{u"Proxy", u"use", 0};
inline constexpr IntSetting AutoUpdate{u"Options", u"AutoUpdate", 1};
inline constexpr StringSetting CommunityUser{u"community", u"user", u""};
inline constexpr StringSetting CommunityPass{u"community", u"pass", u""};
inline constexpr IntSetting CommunitySavePass{u"community", u"savePass", 1};
inline constexpr IntSetting FirstRun{u"Settings", u"First Run", 0};
inline constexpr IntSetting ShowPreview{u"Settings", u"Show Preview", 1};
inline constexpr IntSetting AlbumSel{u"Settings", u"Album Sel", 0};
inline constexpr IntSetting SkipIntro{u"Dialogs", u"SkipIntro2", 0};
inline constexpr IntSetting TextPromoPos{u"Text Promo", u"pos", 0};
// The service this client talks to: its host (which may carry ":port") and its web site.
inline constexpr StringSetting ServiceHost{u"Service", u"host", u"community.velmora.example"};
inline constexpr StringSetting WebSite{u"Service", u"web", u"http://www.velmora.example"};

// "QuickNotesToHide"/"Hide_Quicknote_%d": 1 once the member asked not to see note n again.
inline constexpr const char16_t* QuickNotesSection = u"QuickNotesToHide";
QString QuickNoteValue(int noteNumber);
inline constexpr int QuickNoteFallback = 0;
// A list control's column widths: section named by the control, value "%d" per column, default -1.
QString ListColumnValue(int column);
inline constexpr int ListColumnFallback = -1;
// The backup folders of a member: the chooser starts from "backup " + user / "dir2", and the choice
// is stored under "backup" + user / "dir" (without the blank).
QString BackupOfferSection(const QString& user);
QString BackupChoiceSection(const QString& user);
inline constexpr const char16_t* BackupOfferValue = u"dir2";
inline constexpr const char16_t* BackupChoiceValue = u"dir";
} // namespace settings

// The per-user settings store: sections and values, each read with a default and never validated.
// The file is private to its owner (0600) from the moment it is created.
class CSettingsStore {
public:
    // The store of this member: "Velmora"/"Albrevo Assistant" under the user's configuration folder.
    CSettingsStore();
    // A store in a given file, for tests and for a second settings root.
    explicit CSettingsStore(const QString& filePath);
    ~CSettingsStore();

    int ReadInt(const QString& section, const QString& value, int fallback) const;
    QString ReadString(const QString& section, const QString& value, const QString& fallback) const;
    void WriteInt(const QString& section, const QString& value, int number);
    void WriteString(const QString& section, const QString& value, const QString& text);

    int Read(const IntSetting& setting) const;
    QString Read(const StringSetting& setting) const;
    void Write(const IntSetting& setting, int number);
    void Write(const StringSetting& setting, const QString& text);

    QString FilePath() const;

private:
    void Commit();

    std::unique_ptr<QSettings> m_settings;
};

// The store of this process.
CSettingsStore& Settings();
// Installs a store and returns the previous one (nullptr when the default was in use).
std::unique_ptr<CSettingsStore> SetSettings(std::unique_ptr<CSettingsStore> store);
