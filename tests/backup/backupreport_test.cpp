// The report: its exact text with CR LF line ends, escaping, the date line, and files that cannot be
// written.
#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>

#include "backup/backupreport.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

class BackupReport : public AlbrevoTest {};

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened is recorded as a failure naming the path, and the empty result
    // then fails the comparison as well.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

} // namespace

TEST(HtmlEscape, MarkupAndEveryNonAsciiCharacterBecomeReferences)
{
    // Markup characters and every non-ASCII character become decimal references, while ASCII
    // letters and newlines stay. "&amp;" is escaped again, so already-escaped text is not trusted.
    // The emoji becomes a single reference for its code point, 128512, not two for its UTF-16
    // halves.
    const QList<std::pair<QString, QString>> cases = {
        {u""_s, u""_s},
        {u"Beach"_s, u"Beach"_s},
        {u"<script>alert('x')</script>"_s, u"&#60;script&#62;alert(&#39;x&#39;)&#60;/script&#62;"_s},
        {u"Tom & \"Jerry\""_s, u"Tom &#38; &#34;Jerry&#34;"_s},
        {u"&amp;"_s, u"&#38;amp;"_s},
        {u"Été à Nice, 12 €"_s, u"&#201;t&#233; &#224; Nice, 12 &#8364;"_s},
        {u"/home/Jürgen/😀/1.jpg"_s, u"/home/J&#252;rgen/&#128512;/1.jpg"_s},
        {u"two\nlines"_s, u"two\nlines"_s},
    };
    for (const auto& [text, escaped] : cases) {
        EXPECT_EQ(HtmlEscape(text), escaped) << text.toStdString();
    }
}

TEST(ReportDateText, EnglishNamesAndATwoDigitDayWhateverTheLocale)
{
    // Saves the default locale; the EXPECT_EQs below do not abort, so the restore at the end
    // always runs.
    const QLocale previous;
    // A German default locale would give German day and month names if the report followed the
    // locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The day is padded to two digits.
    EXPECT_EQ(ReportDateText(QDate(2026, 6, 1)), u"Monday, June 01, 2026"_s);
    // A leap day, to check the day and the weekday are taken from the date itself.
    EXPECT_EQ(ReportDateText(QDate(2024, 2, 29)), u"Thursday, February 29, 2024"_s);
    EXPECT_EQ(ReportDateText(QDate(2025, 12, 31)), u"Wednesday, December 31, 2025"_s);
    QLocale::setDefault(previous);
}

TEST_F(BackupReport, WritesEveryPartAsTheMemberSeesItWithCrLf)
{
    const QString path = Root() + u"/report.html"_s;
    // The calls follow the order in which the backup writes a report: head, notice, album start,
    // album rows, each photo row, album end, then Close, which reports whether everything was
    // written.
    CBackupReport report;
    ASSERT_TRUE(report.Open(path));
    report.WriteHead(QDate(2026, 6, 1));
    report.WriteFreeMemberNotice(u"http://web.example:8080"_s);
    report.BeginAlbum();
    CAlbum album;
    album.albumId = 12;
    album.title = u"<b>Sommer</b>"_s;
    album.description = u"Sun & sea\nall day"_s;
    report.WriteAlbumRows(album, u"/backup/12/"_s);
    CPhoto photo;
    photo.photoId = 7;
    photo.title = u"Ça va"_s;
    photo.caption = u"\"quoted\""_s;
    // The ç and the quotes of the caption come out escaped in the expected text below.
    report.WritePhotoRow(photo, u"/backup/12/7.jpg"_s);
    report.EndAlbum();
    ASSERT_TRUE(report.Close());

    // Each line ends in CR LF, and the newline inside the album description is written as CR LF
    // too, between "sea" and "all".
    const QByteArray expected =
        "<html><body><center><strong><big><font face=verdana size=2>Backup of your Velmora "
        "Photos</big></strong>"
        "<br>\r\n"
        "Monday, June 01, 2026<br><br>\r\n"
        "<strong><font color=\"cc0000\">As a Velmora Free Member, you can only back up one "
        "album.</strong>\r\n"
        "<br>\r\n"
        "To back up all your albums (and enjoy other great features like unlimited downloads), upgrade to "
        "Velmora Unlimited.<br>\r\n"
        "<a href=\"http://web.example:8080/r/Premium/kvclient\">Find out more about Velmora Unlimited!</a>"
        "</font></font><br><br>\r\n"
        "<table width=620 cellspacing=1 cellpadding=2 border=0 bgcolor=\"#336699\">\r\n"
        "<tr><td colspan=3><font color=white face=verdana "
        "size=2><strong>&#60;b&#62;Sommer&#60;/b&#62;</strong><br>"
        "Sun &#38; sea\r\nall day</font></td><td colspan=10><font face=verdana color=white size=1>/backup/12/"
        "</font></td></tr>\r\n"
        "<tr><td bgcolor=\"#dddddd\"><font face=verdana size=2>Title</font></td><td bgcolor=\"#dddddd\">"
        "<font face=verdana size=2>Caption</font></td><td bgcolor=\"#dddddd\"><font face=verdana "
        "size=2>ID</font>"
        "</td><td bgcolor=\"#dddddd\"><font face=verdana size=2>Path</font></td></tr>"
        "<tr><td bgcolor=white><font face=verdana size=1>&#199;a va</font></td><td bgcolor=white>"
        "<font face=verdana size=1>&#34;quoted&#34;</font></td><td bgcolor=white><font face=verdana size=1>7"
        "</font></td><td bgcolor=white><font face=verdana size=1>/backup/12/7.jpg</font</td></tr>\r\n"
        "</table><br><br>\r\n"
        "</center></body></html>";
    EXPECT_EQ(ReadAll(path), expected);
}

TEST_F(BackupReport, AReportThatCannotBeCreatedOrWrittenSaysSo)
{
    CBackupReport missingFolder;
    // The folder does not exist, so Open fails.
    EXPECT_FALSE(missingFolder.Open(Root() + u"/no/such/folder/report.html"_s));
    // Writing after a failed Open is allowed, and Close still reports the failure.
    missingFolder.WriteHead(QDate(2026, 6, 1));
    EXPECT_FALSE(missingFolder.Close());

    // A disk that is full: every write fails.
    if (!QFile::exists(u"/dev/full"_s)) {
        // Without /dev/full there is no device that accepts an open but refuses every write.
        GTEST_SKIP() << "no /dev/full";
    }
    CBackupReport full;
    // /dev/full opens normally, but each write to it fails with ENOSPC, so only Close can report
    // the failure.
    ASSERT_TRUE(full.Open(u"/dev/full"_s));
    full.WriteHead(QDate(2026, 6, 1));
    EXPECT_FALSE(full.Close());
}
