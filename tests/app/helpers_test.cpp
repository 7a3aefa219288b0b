/*
 * Tests the application's small helpers: string splitting, thousands grouping, file titles,
 * decimal parsing, placeholder filling and byte-to-text reading, then proxy settings, the private
 * temporary folder and temp file names, program and desktop folders, opening addresses and local
 * files through the platform, and the shared palette. The pure helpers run as plain table-driven
 * TEST cases. The others use the HelpersTest fixture, whose Settings(), platform(), MakeFolder()
 * and Root() supply a settings store, a fake platform and scratch folders. Those tests set fields
 * on the fake platform, such as programPath and openResult, call the helper, then inspect what the
 * platform recorded, such as openedUrls.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/browser.h"
#include "app/programpaths.h"
#include "app/proxysettings.h"
#include "app/screencolors.h"
#include "app/tempfiles.h"
#include "app/textformat.h"
#include "app/wiretext.h"
#include "app/settingsstore.h"
#include "support/immutablefolder.h"
#include "support/qtprinters.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

// A single trailing delimiter adds no empty last piece ("key||" gives only "key"), two delimiters
// in a row give an empty piece, empty text gives one empty piece, and splitting on "\n" keeps a
// preceding "\r" in the piece.
TEST(SplitString, FollowsTheDelimiterRules)
{
    struct Case {
        QString text;
        QString delimiter;
        QStringList pieces;
    };
    const Case cases[] = {
        {u"a||b||"_s, u"||"_s, {u"a"_s, u"b"_s}},
        {u"a||||b"_s, u"||"_s, {u"a"_s, u""_s, u"b"_s}},
        {u""_s, u"||"_s, {u""_s}},
        {u"key"_s, u"||"_s, {u"key"_s}},
        {u"key||"_s, u"||"_s, {u"key"_s}},
        {u"||"_s, u"||"_s, {u"|"_s}},
        // A leading delimiter moves the start by one character only.
        {u"||a||b"_s, u"||"_s, {u"|a"_s, u"b"_s}},
        {u"\n1\nA||x\n\nB"_s, u"\n"_s, {u"1"_s, u"A||x"_s, u""_s, u"B"_s}},
        {u"1\r\nA||x\r\n"_s, u"\n"_s, {u"1\r"_s, u"A||x\r"_s}},
        {u"h/p||/c/vmc1||2002||08||28||"_s, u"||"_s, {u"h/p"_s, u"/c/vmc1"_s, u"2002"_s, u"08"_s, u"28"_s}},
    };
    for (const Case& c : cases) {
        // Starts non-empty so the test fails if SplitString appends to the list instead of
        // replacing its contents.
        QStringList pieces{u"stale"_s};
        SplitString(c.text, c.delimiter, pieces);
        EXPECT_EQ(pieces, c.pieces) << c.text.toStdString();
    }
}

TEST(FormatWithThousands, GroupsByThree)
{
    // Negative numbers are shown in parentheses instead of with a minus sign. The last case's
    // magnitude, 2,147,483,648, does not fit in an int, so its expected text shows the sign is
    // dropped without overflowing.
    const std::pair<int, const char16_t*> cases[] = {
        {0, u"0"},
        {7, u"7"},
        {999, u"999"},
        {1000, u"1,000"},
        {1234567, u"1,234,567"},
        {2147483647, u"2,147,483,647"},
        {-1234, u"(1,234)"},
        {-2147483647 - 1, u"(2,147,483,648)"},
    };
    for (const auto& [number, text] : cases) {
        EXPECT_EQ(FormatWithThousands(number), QString::fromUtf16(text)) << number;
    }
}

TEST(GetFileTitle, CutsFolderAndLastEnding)
{
    // Only the part after the last slash counts, and only its last ending is removed, so
    // "archive.tar.gz" keeps ".tar" and the dot in folder "m.d" is ignored. A path ending in a
    // slash gives an empty title.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"/home/m/Photos/beach.jpg", u"beach"}, {u"/home/m/archive.tar.gz", u"archive.tar"},
        {u"/home/m/README", u"README"},          {u"relative.bmp", u"relative"},
        {u"/home/m.d/noending", u"noending"},    {u"/home/m/", u""},
    };
    for (const auto& [path, title] : cases) {
        EXPECT_EQ(GetFileTitle(QString::fromUtf16(path)), QString::fromUtf16(title));
    }
}

TEST(ParseDecimal, ReadsLikeTheProtocol)
{
    // Leading blanks are skipped, one sign is allowed, and digits are read until the first
    // non-digit. No digits, including a sign followed by a blank, gives 0. Values beyond int range
    // clamp to the int limits instead of wrapping.
    const std::pair<const char16_t*, int> cases[] = {
        {u"42", 42},
        {u"  -7x", -7},
        {u"+3", 3},
        {u"", 0},
        {u"abc", 0},
        {u"12abc", 12},
        {u"- 5", 0},
        {u"99999999999", 2147483647},
        {u"-99999999999", -2147483647 - 1},
        {u"1\r", 1},
    };
    for (const auto& [text, number] : cases) {
        EXPECT_EQ(ParseDecimal(QString::fromUtf16(text)), number) << QString::fromUtf16(text).toStdString();
    }
}

TEST(FormatText, FillsPlaceholdersInOrder)
{
    // Each %d, %i or %s takes the next list entry in order.
    EXPECT_EQ(FormatText(u"Copying photo %d of %d (%s)..."_s, {u"1"_s, u"3"_s, u"Beach"_s}),
              u"Copying photo 1 of 3 (Beach)..."_s);
    // "%%" yields a single "%", and a placeholder left without an argument becomes empty, so "%s"
    // here vanishes.
    EXPECT_EQ(FormatText(u"%i%% done, %s"_s, {u"50"_s}), u"50% done, "_s);
    // A lone "%" at the end is kept as it is.
    EXPECT_EQ(FormatText(u"trailing %"_s, {}), u"trailing %"_s);
}

TEST(ReadStreamAsText, StopsAtTheFirstZeroByte)
{
    // The explicit length of 17 keeps the zero byte and "rest" inside the array, so the cut at the
    // zero byte comes from ReadStreamAsText itself. The byte 0xE9 is read as one character, é, not
    // as part of a UTF-8 sequence.
    EXPECT_EQ(ReadStreamAsText(QByteArray("1\nTITLE||caf\xe9\0rest", 17)), u"1\nTITLE||café"_s);
    // A lone 0x80 byte also maps to a single character, €.
    EXPECT_EQ(ReadStreamAsText(QByteArray("\x80", 1)), u"€"_s);
}

class HelpersTest : public AlbrevoTest {};

TEST_F(HelpersTest, ReadProxySettings)
{
    struct Case {
        int use;
        QString server;
        QString port;
        bool expectUse;
        int expectPort;
    };
    // The server text is always returned as stored, and the use flag decides the result. The port
    // is parsed from text even when the proxy is off, and an empty or non-numeric port gives 0.
    const Case cases[] = {
        {1, u"proxy.lan"_s, u""_s, true, 0},
        {1, u"proxy.lan"_s, u"3128"_s, true, 3128},
        {0, u"proxy.lan"_s, u"8080"_s, false, 8080},
        {1, u""_s, u"eighty"_s, true, 0},
    };
    for (const Case& c : cases) {
        Settings().Write(settings::ProxyUse, c.use);
        Settings().Write(settings::ProxyServer, c.server);
        Settings().Write(settings::ProxyPort, c.port);
        QString server;
        // Starts at -1 so a helper that left the port untouched would fail the check.
        int port = -1;
        EXPECT_EQ(ReadProxySettings(server, port), c.expectUse);
        EXPECT_EQ(server, c.server);
        EXPECT_EQ(port, c.expectPort);
    }
}

// With nothing stored, both outputs are overwritten, so the "stale" server and the port 7 do not
// survive.
TEST_F(HelpersTest, NothingStoredMeansNoProxy)
{
    QString server = u"stale"_s;
    int port = 7;
    EXPECT_FALSE(ReadProxySettings(server, port));
    EXPECT_EQ(server, u""_s);
    EXPECT_EQ(port, 0);
}

TEST_F(HelpersTest, TempFolderIsPrivateAndNeverALink)
{
    // The folder is returned with a trailing slash so callers can append file names directly.
    const QString folder = GetTempFolder();
    ASSERT_TRUE(folder.endsWith(u'/'));
    EXPECT_TRUE(folder.startsWith(platform().SystemTempFolder() + u'/'));
    struct stat st {};
    // lstat, unlike stat, does not follow a link, so this proves the path itself is a real
    // directory with mode 0700.
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // Somebody replaced the folder by a link to a folder of his: it is not used.
    QDir(folder).removeRecursively();
    const QString trap = MakeFolder(u"trap"_s);
    // The link takes the folder's name without its trailing slash, so it sits exactly where the
    // folder was.
    ASSERT_TRUE(QFile::link(trap, folder.chopped(1)));
    const QString other = GetTempFolder();
    EXPECT_NE(other, folder);
    // The replacement folder is itself a real directory, and the check at 168 shows nothing was
    // written into the linked folder.
    EXPECT_FALSE(QFileInfo(other.chopped(1)).isSymLink());
    EXPECT_TRUE(QDir(trap).isEmpty());
    // The replacement is kept for the rest of the run: files made earlier keep being recognised as ours.
    EXPECT_EQ(GetTempFolder(), other);
    EXPECT_TRUE(MakeTempFileName().startsWith(other));
}

TEST_F(HelpersTest, TempFolderNeverFallsBackToTheSharedTempPath)
{
    // Makes the system temp folder refuse new entries, forcing GetTempFolder to look elsewhere.
    CImmutableFolder refusing(platform().SystemTempFolder());
    if (!refusing.Protected()) {
        GTEST_SKIP() << "this machine cannot make a folder refuse changes";
    }
    const QString folder = GetTempFolder();
    // With the system temp folder refused, the private folder is made under the platform's cache
    // folder, still with mode 0700.
    EXPECT_TRUE(folder.startsWith(platform().CacheFolder() + u'/')) << folder.toStdString();
    struct stat st {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST_F(HelpersTest, TempFileNamesAreFreshAndInsideVelmoraAfx)
{
    // Temp file names are distinct, lie in a fixed subfolder of the temp folder with an "afx"
    // prefix, and are not created as files, although the subfolder is.
    const QString first = MakeTempFileName();
    const QString second = MakeTempFileName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(GetTempFolder() + u"VelmoraAfx/afx"_s));
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(QFileInfo(GetTempFolder() + u"VelmoraAfx"_s).isDir());
}

TEST_F(HelpersTest, TempJpegFilesAreCreatedOwnerOnlyAndEndInJpg)
{
    // Unlike MakeTempFileName, this creates each file at once: empty, mode 0600 and ending in
    // ".jpg".
    const QString first = MakeTempJpegFileName();
    const QString second = MakeTempJpegFileName();
    EXPECT_NE(first, second);
    for (const QString& name : {first, second}) {
        EXPECT_TRUE(name.startsWith(GetTempFolder() + u"VelmoraAfx/afx"_s)) << name.toStdString();
        EXPECT_TRUE(name.endsWith(u".jpg"_s)) << name.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(st.st_size, 0);
    }
}

TEST_F(HelpersTest, FoldersEndWithASlash)
{
    // The program folder is the program path up to and including its last slash, so
    // "/opt/albrevo/bin/albrevo" gives "/opt/albrevo/bin/".
    platform().programPath = u"/opt/albrevo/bin/albrevo"_s;
    EXPECT_EQ(GetProgramPath(), u"/opt/albrevo/bin/albrevo"_s);
    EXPECT_EQ(GetProgramFolder(), u"/opt/albrevo/bin/"_s);
    EXPECT_EQ(GetDesktopFolder(), platform().DesktopFolder() + u'/');
}

TEST_F(HelpersTest, OpensUrlsThroughThePlatform)
{
    // OpenUrlInBrowser passes back whatever the platform's opener returns, so the arbitrary value
    // set here must come back unchanged.
    platform().openResult = 26;
    EXPECT_EQ(OpenUrlInBrowser(u"http://www.velmora.example/go?support"_s), 26);
    EXPECT_EQ(platform().openedUrls, QStringList{u"http://www.velmora.example/go?support"_s});
}

TEST_F(HelpersTest, OnlyWebAddressesFromTheServiceReachTheOpener)
{
    const QString report = MakeFolder(u"backup"_s) + u"/report.html"_s;
    QFile(report).open(QIODevice::WriteOnly);
    struct Case {
        QString link;
        bool opened;
    };
    // Only http or https addresses, in any letter case and with something after "//", reach the
    // opener. Blanks inside are allowed. Text with a leading blank or "-", a line break, a file:
    // or other scheme, or a bare path gets kNotAWebAddress, and the opener is not called.
    const Case cases[] = {
        {u"http://www.velmora.example/go?prints"_s, true},
        {u"HTTPS://www.velmora.example/a b"_s, true},
        {u"-oProxyCommand=touch /tmp/x"_s, false},
        {u"--new-window"_s, false},
        {u" http://www.velmora.example/"_s, false},
        {u"http://www.velmora.example/\n--kiosk"_s, false},
        {u"file://"_s + report, false},
        {report, false},
        {u"javascript:alert(1)"_s, false},
        {u"mailto:demo@velmora.example"_s, false},
        {u"http://"_s, false},
        {QString(), false},
    };
    for (const Case& c : cases) {
        platform().openedUrls.clear();
        const int result = OpenUrlInBrowser(c.link);
        EXPECT_EQ(result, c.opened ? CPlatform::kOpenedOk : CPlatform::kNotAWebAddress)
            << c.link.toStdString();
        EXPECT_EQ(platform().openedUrls, c.opened ? QStringList{c.link} : QStringList())
            << c.link.toStdString();
    }

    // The program's own report opens by its absolute path, even when named relative to a folder "-x".
    platform().openedUrls.clear();
    // Local files open by their absolute path, so a name starting with "-" never reaches the
    // opener first.
    EXPECT_EQ(OpenLocalFileInBrowser(report), CPlatform::kOpenedOk);
    const QString odd = MakeFolder(u"-x"_s) + u"/report.html"_s;
    QFile(odd).open(QIODevice::WriteOnly);
    const QString previous = QDir::currentPath();
    // Working from Root makes the relative name "-x/report.html" resolve to the file just created.
    ASSERT_TRUE(QDir::setCurrent(Root()));
    EXPECT_EQ(OpenLocalFileInBrowser(u"-x/report.html"_s), CPlatform::kOpenedOk);
    // Restores the working directory so later tests and checks are unaffected.
    QDir::setCurrent(previous);
    // A missing file gets kFileNotFound and is not passed on, so the recorded list at 268 holds
    // only the two files that exist.
    EXPECT_EQ(OpenLocalFileInBrowser(Root() + u"/missing.html"_s), CPlatform::kFileNotFound);
    EXPECT_EQ(platform().openedUrls, (QStringList{report, odd}));
}

TEST(SharedPalette, IsTheColourCubeWithoutWhite)
{
    // A six-level cube in steps of 0x33 has 216 colours, and dropping white leaves 215. Red varies
    // fastest, so the index is r + 6g + 36b. The last entry, 0xCCFFFF, is r=4, g=5, b=5, which
    // gives 4 + 30 + 180 = 214.
    const QList<quint32>& palette = GetSharedPalette();
    ASSERT_EQ(palette.size(), 215);
    EXPECT_EQ(palette[0], 0xFF000000u);
    EXPECT_EQ(palette[1], 0xFF330000u);  // red first
    EXPECT_EQ(palette[6], 0xFF003300u);  // then green
    EXPECT_EQ(palette[36], 0xFF000033u); // then blue
    EXPECT_EQ(palette[214], 0xFFCCFFFFu);
    EXPECT_FALSE(palette.contains(0xFFFFFFFFu));
}
