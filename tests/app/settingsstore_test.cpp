/*
 * Tests the persistent settings store and the service address helpers built on it. It checks
 * defaults for missing values, values surviving a reopened store, the owner-only file mode, and
 * the file's location under XDG_CONFIG_HOME. It also checks how the service host and web site
 * address are chosen: built-in defaults first, then stored settings, then command-line overrides.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

class SettingsStoreTest : public AlbrevoTest {};

TEST_F(SettingsStoreTest, MissingValuesGiveTheirDefaults)
{
    // Most integer settings default to 0, but AutoUpdate, CommunitySavePass and ShowPreview
    // default to 1.
    const std::pair<IntSetting, int> ints[] = {
        {settings::MainCx, 0},
        {settings::TopCy, 0},
        {settings::ProxyUse, 0},
        {settings::AutoUpdate, 1},
        {settings::CommunitySavePass, 1},
        {settings::FirstRun, 0},
        {settings::ShowPreview, 1},
        {settings::SkipIntro, 0},
        {settings::TextPromoPos, 0},
    };
    for (const auto& [setting, fallback] : ints) {
        EXPECT_EQ(Settings().Read(setting), fallback) << QString::fromUtf16(setting.value).toStdString();
    }
    EXPECT_EQ(Settings().Read(settings::ProxyPort), u""_s);
    // The dialog's port defaults to "80", while the stored proxy port defaults to empty text.
    EXPECT_EQ(Settings().Read(settings::ProxyPortInDialog), u"80"_s);
    EXPECT_EQ(Settings().Read(settings::CommunityUser), u""_s);
    EXPECT_EQ(Settings().ReadInt(QString::fromUtf16(settings::QuickNotesSection),
                                 settings::QuickNoteValue(108), settings::QuickNoteFallback),
              0);
    EXPECT_EQ(Settings().ReadInt(u"AlbumList"_s, settings::ListColumnValue(2), settings::ListColumnFallback),
              -1);
    // Reading a missing value returns the default without creating the settings file.
    EXPECT_FALSE(QFileInfo::exists(Settings().FilePath())) << "reading creates no file";
}

TEST_F(SettingsStoreTest, KeepsWhatIsWrittenAcrossStores)
{
    Settings().Write(settings::CommunityUser, u"Zoë & Co"_s);
    Settings().Write(settings::MainCx, 1024);
    Settings().WriteString(settings::BackupChoiceSection(u"demo"_s),
                           QString::fromUtf16(settings::BackupChoiceValue), u"/home/demo/Backup/"_s);

    // A second store opened on the same file sees the values, so every write reaches the file.
    CSettingsStore reopened(Settings().FilePath());
    EXPECT_EQ(reopened.Read(settings::CommunityUser), u"Zoë & Co"_s);
    EXPECT_EQ(reopened.Read(settings::MainCx), 1024);
    // BackupChoiceSection("demo") joins its prefix and the name with no separator, giving section
    // "backupdemo", so "backup demo" at 639 is a different section and returns its fallback.
    EXPECT_EQ(reopened.ReadString(u"backupdemo"_s, u"dir"_s, u""_s), u"/home/demo/Backup/"_s);
    EXPECT_EQ(reopened.ReadString(u"backup demo"_s, u"dir2"_s, u"proposed"_s), u"proposed"_s);
    // A value that is not a number reads as the default, never as garbage.
    reopened.WriteString(u"positions"_s, u"main_cy"_s, u"tall"_s);
    EXPECT_EQ(reopened.Read(settings::MainCy), 0);
}

TEST_F(SettingsStoreTest, TheFileIsOwnerOnlyFromTheStart)
{
    Settings().Write(settings::CommunityPass, u"secret"_s);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(Settings().FilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Rewrites keep it that way, even when somebody widened it in between.
    ::chmod(QFile::encodeName(Settings().FilePath()).constData(), 0644);
    Settings().Write(settings::CommunityPass, u"other"_s);
    ASSERT_EQ(::stat(QFile::encodeName(Settings().FilePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(SettingsStoreLocation, IsTheMembersConfigurationFile)
{
    // A plain TEST with no fixture, so the store uses its default location built from
    // XDG_CONFIG_HOME.
    CSettingsStore store;
    EXPECT_EQ(store.FilePath(),
              qEnvironmentVariable("XDG_CONFIG_HOME") + u"/Velmora/Albrevo Assistant.conf"_s);
}

TEST_F(SettingsStoreTest, ServiceAddressComesFromSettingsUnlessTheCommandLineSaysOtherwise)
{
    // Clears both overrides so the built-in defaults show first.
    SetServiceOverrides({}, {});
    EXPECT_EQ(ServiceHost(), u"community.velmora.example"_s);
    EXPECT_EQ(WebSiteUrl(), u"http://www.velmora.example"_s);

    Settings().Write(settings::ServiceHost, u"photos.lan:8080"_s);
    EXPECT_EQ(ServiceHost(), u"photos.lan:8080"_s);

    // ReadServiceOverrides picks "-service=" and "-web=" out of a whole command line and skips the
    // unknown "-x". The web address loses its trailing slash, as the check at 677 shows.
    ReadServiceOverrides(u"/usr/bin/albrevo -service=127.0.0.1:4711 -web=http://127.0.0.1:4711/ -x"_s);
    EXPECT_EQ(ServiceHost(), u"127.0.0.1:4711"_s);
    EXPECT_EQ(WebSiteUrl(), u"http://127.0.0.1:4711"_s);
}
