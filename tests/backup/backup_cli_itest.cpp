// albrevo-cli backup as cron jobs run it: a real process against a real velmora-service.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include "platform/codepage.h"
#include "support/clirunner.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

namespace {

// Fixture that runs the real albrevo-cli binary through a CCliRunner rooted at Root(), against the
// service the VelmoraServiceTest base provides; changes to cli.environment carry over to every
// later Run in the same test.
class BackupCli : public VelmoraServiceTest {
protected:
    // The password reaches the CLI only through the environment, so no argument list here carries
    // it, and every Run of the fixture inherits it.
    BackupCli() { cli.environment.insert(u"ALBREVO_PASSWORD"_s, u"demo"_s); }

    // Global options go before the backup subcommand and the caller's arguments after it; for
    // example, Backup({folder, "--no-open"}) runs "--service host:port --web url --user demo
    // backup folder --no-open".
    CCliResult Backup(const QStringList& arguments)
    {
        return cli.Run(QStringList{u"--service"_s, service.HostPort(), u"--web"_s, service.BaseUrl(),
                                   u"--user"_s, u"demo"_s, u"backup"_s} +
                       arguments);
    }

    // The ID of one of demo's albums, by its title.
    QString AlbumId(const QString& title)
    {
        // The album listing needs no --web; each row holds the album ID in column 0 and the title
        // in column 2.
        const CCliResult albums =
            cli.Run({u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s, u"albums"_s});
        EXPECT_EQ(albums.exitCode, 0) << albums.err.toStdString();
        // The first row whose third column equals the title wins; value(2) gives an empty string
        // for a short row, so such a row never matches a non-empty title.
        for (const QStringList& row : albums.Rows()) {
            if (row.value(2) == title) {
                return row[0];
            }
        }
        // No match is a non-fatal failure that returns an empty ID, so callers stop the test with
        // ASSERT_FALSE(isEmpty()).
        ADD_FAILURE() << "no album " << title.toStdString();
        return QString();
    }

    // The photo files under a folder, relative to it.
    static QStringList PhotoFiles(const QString& folder)
    {
        QStringList files;
        // Searches the subfolders for regular *.jpg files only, so the album folders and the HTML
        // report are never counted.
        QDirIterator it(folder, {u"*.jpg"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(folder).relativeFilePath(it.next()));
        }
        // Sorted so that two listings compare equal whatever order the directory walk returns.
        files.sort();
        return files;
    }

    // Member initializers run before the constructor body, so the password is inserted into this
    // runner's environment.
    CCliRunner cli{Root()};
};

} // namespace

TEST_F(BackupCli, BacksUpTheDemoMemberIntoTheProposedFolderAndOpensTheReport)
{
    // A browser that notes what it was asked to open.
    const QString browser = Root() + u"/browser"_s;
    const QString opened = Root() + u"/opened.txt"_s;
    QFile script(browser);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    // The fake browser writes its first argument, without a newline, into opened.txt; the target
    // is single-quoted in the script so spaces in Root() survive.
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.toUtf8() + "'\n");
    script.close();
    // Owner read, write and execute, so the CLI can run the script as $BROWSER.
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    cli.environment.insert(u"BROWSER"_s, browser);

    const CCliResult run = Backup({});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // A run with nothing skipped prints nothing on stdout; only the listing of skipped photos goes
    // there.
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    // With no folder argument the CLI proposes one on the fake home's Desktop, named after the
    // member.
    const QString folder = Root() + u"/home/Desktop/My Velmora Photos (demo)"_s;
    const QString report = folder + u"/My Velmora Photos Report.html"_s;
    EXPECT_TRUE(QFile::exists(report));
    const QStringList photos = PhotoFiles(folder);
    // 18 is every photo of demo's albums; the fault test below drops 2 of them and expects 16.
    EXPECT_EQ(photos.size(), 18) << photos.join(u' ').toStdString();
    // The browser runs on its own, so the test polls for up to 30 s: first for the file, then for
    // its content, because the shell can create the file before printf writes to it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 30000));
    QFile openedFile(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedFile.size() > 0; }, 30000));
    ASSERT_TRUE(openedFile.open(QIODevice::ReadOnly));
    // The browser is handed the plain local path of the report.
    EXPECT_EQ(QString::fromUtf8(openedFile.readAll()), report);

    // Up to date: nothing to do, nothing to report.
    const CCliResult again = Backup({u"--no-open"_s});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    // The run is up to date: the same set of photo files, and its exit code is checked for
    // success.
    EXPECT_EQ(PhotoFiles(folder), photos);
}

TEST_F(BackupCli, PhotosThatCannotBeRetrievedAreSkippedListedAndGiveExitCodeFour)
{
    // The first two picture requests fail; every later one is served.
    FaultPlan drop;
    drop.match = u"picture"_s;
    drop.count = 2;
    ASSERT_TRUE(service.InjectFault(drop));
    const QString folder = Root() + u"/backup"_s;
    const CCliResult run = Backup({folder, u"--no-open"_s});
    // Exit code 4 means the backup finished with photos missing; stdout then lists them as a
    // header row plus one row per skipped photo.
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    const QList<QStringList> rows = run.Rows();
    ASSERT_EQ(rows.size(), 3) << run.out.toStdString();
    EXPECT_EQ(rows[0], (QStringList{u"ALBUM_ID"_s, u"PHOTO_ID"_s, u"TITLE"_s, u"PATH"_s}));
    for (const QStringList& row : rows.mid(1)) {
        ASSERT_EQ(row.size(), 4);
        // Each skipped photo's path follows the folder/albumID/photoID.jpg layout, and no file is
        // left behind at that path.
        EXPECT_EQ(row[3], folder + u'/' + row[0] + u'/' + row[1] + u".jpg"_s);
        EXPECT_FALSE(QFile::exists(row[3]));
    }
    EXPECT_TRUE(run.err.contains(u"could not be retrieved"_s));
    // 18 - 2 dropped = 16 photos on disk.
    EXPECT_EQ(PhotoFiles(folder).size(), 16);
    EXPECT_TRUE(QFile::exists(folder + u"/My Velmora Photos Report.html"_s));

    // The two-request fault is used up, so the rerun fetches the two missing photos and exits with
    // 0 and all 18.
    const CCliResult again = Backup({folder, u"--no-open"_s});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(PhotoFiles(folder).size(), 18);
}

TEST_F(BackupCli, TheAlbumOptionBacksUpOneAlbum)
{
    // The album is looked up by title because the service assigns the IDs.
    const QString albumId = AlbumId(u"Müller family"_s);
    ASSERT_FALSE(albumId.isEmpty());

    const QString folder = Root() + u"/one"_s;
    const CCliResult run = Backup({u"--album"_s, albumId, folder, u"--no-open"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    // This album has two photos, and only its own folder is made.
    EXPECT_EQ(PhotoFiles(folder).size(), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{albumId});

    // An album ID that demo does not own gives exit 1, names the ID on stderr and writes no
    // report.
    const CCliResult notHis = Backup({u"--album"_s, u"999999"_s, Root() + u"/none"_s, u"--no-open"_s});
    EXPECT_EQ(notHis.exitCode, 1);
    EXPECT_TRUE(notHis.err.contains(u"999999"_s));
    EXPECT_FALSE(QFile::exists(Root() + u"/none/My Velmora Photos Report.html"_s));
    // Usage errors, a non-numeric --album and two folder arguments, both give exit code 3.
    for (const QStringList& bad : {QStringList{u"--album"_s, u"abc"_s}, QStringList{u"one"_s, u"two"_s}}) {
        EXPECT_EQ(Backup(bad + QStringList{u"--no-open"_s}).exitCode, 3) << bad.join(u' ').toStdString();
    }
}

TEST_F(BackupCli, ControlCharactersInTitlesNeverReachTheTerminal)
{
    // The progress line is drawn only on a terminal: the run gets one from script(1).
    if (!ToolAvailable(u"script"_s)) {
        // script(1) is what gives the CLI a terminal, so without it this check cannot run.
        GTEST_SKIP() << "script(1) is not installed";
    }
    const QString albumId = AlbumId(u"Müller family"_s);
    ASSERT_FALSE(albumId.isEmpty());
    // The service's own photo list of the album, its first title holding what a terminal takes for
    // commands: ESC starts one, DEL and the C1 control U+0081 are no text either. The service stores
    // no such title, so it comes as a changed answer.
    const RawHttpReply list = service.Get("/client/kv1.fcgi?v=1&u=demo&p=" + PasswordHash(u"demo").toUtf8() +
                                          "&a=getAllPhotos&c=3895&albumID=" + albumId.toUtf8());
    // The raw reply to the client API call the CLI makes itself, fetched so it can be edited and
    // replayed.
    ASSERT_EQ(list.status, 200);
    // The body is CP1252 text made of KEY||value lines; TITLE_0 is the first photo's title.
    QStringList lines = DecodeCp1252(list.body).split(u'\n');
    const auto title = std::find_if(lines.begin(), lines.end(),
                                    [](const QString& line) { return line.startsWith(u"TITLE_0||"_s); });
    ASSERT_NE(title, lines.end()) << list.body.toStdString();
    *title = u"TITLE_0||Red\x1b[31m\x7f\u0081!"_s;
    // A Garbage fault answers the next matching getAllPhotos request with this text, so the CLI
    // receives the edited title.
    FaultPlan changed;
    changed.kind = FaultPlan::Kind::Garbage;
    changed.match = u"getAllPhotos"_s;
    changed.text = lines.join(u'\n');
    ASSERT_TRUE(service.InjectFault(changed));

    // Every photo of the album fails, so the title is in the progress line (on the terminal) and in the
    // listing (stdout, into a file).
    FaultPlan drop;
    // Both photos of the album fail, so each title reaches the progress line and the listing.
    drop.match = u"picture"_s;
    drop.count = 2;
    ASSERT_TRUE(service.InjectFault(drop));
    // POSIX single quoting: each ' becomes '\'' and the whole is wrapped in quotes; for example,
    // it's becomes 'it'\''s', so paths with spaces or quotes survive sh -c.
    const auto quoted = [](QString text) { return u'\'' + text.replace(u'\'', u"'\\''"_s) + u'\''; };
    const QString listing = Root() + u"/listing.txt"_s;
    QStringList command{quoted(CCliRunner::BinaryPath())};
    for (const QString& argument :
         {u"--service"_s, service.HostPort(), u"--web"_s, service.BaseUrl(), u"--user"_s, u"demo"_s,
          u"backup"_s, u"--album"_s, albumId, Root() + u"/backup"_s, u"--no-open"_s}) {
        command.append(quoted(argument));
    }
    QProcess terminal;
    terminal.setProcessEnvironment(cli.environment);
    // -q quiet, -e returns the child's exit code, -f flushes output as it comes, -c runs the
    // command; the typescript file is /dev/null, and what the terminal shows arrives on this
    // QProcess's stdout. The CLI's own stdout is redirected into the listing file.
    terminal.start(u"script"_s, {u"-qefc"_s, command.join(u' ') + u" >"_s + quoted(listing), u"/dev/null"_s});
    // A three-minute limit, for the slow faulted transfers under script.
    ASSERT_TRUE(terminal.waitForFinished(180000));
    const QByteArray shown = terminal.readAllStandardOutput();
    EXPECT_EQ(terminal.exitCode(), 4) << shown.toStdString();

    // Each of ESC, DEL and U+0081 is expected as "?"; "\?" is only an escaped "?" in the literal,
    // and the printable "[31m" stays.
    const QByteArray safe = "Red?[31m?\?!";
    // A carriage return followed by erase-to-end-of-line is how the progress line is redrawn;
    // seeing it proves the CLI believed it had a terminal.
    EXPECT_TRUE(shown.contains("\r\x1b[K")) << "no progress line was drawn";
    EXPECT_TRUE(shown.contains("(" + safe + ")")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("\x1b[31m"));
    EXPECT_FALSE(shown.contains("\x7f"));
    // U+0081 encoded in UTF-8.
    EXPECT_FALSE(shown.contains("\xc2\x81"));
    QFile listed(listing);
    ASSERT_TRUE(listed.open(QIODevice::ReadOnly));
    const QByteArray rows = listed.readAll();
    // Listing columns are tab-separated, so the cleaned title sits between two tabs.
    EXPECT_TRUE(rows.contains("\t" + safe + "\t")) << rows.toStdString();
    EXPECT_FALSE(rows.contains('\x1b'));
}

TEST_F(BackupCli, ABackupWithoutItsReportGivesExitCodeFour)
{
    const QString albumId = AlbumId(u"Müller family"_s);
    const QString folder = Root() + u"/backup"_s;
    // A folder holds the report's name: no file can be created there.
    ASSERT_TRUE(QDir().mkpath(folder + u"/My Velmora Photos Report.html"_s));
    const CCliResult run = Backup({u"--album"_s, albumId, folder, u"--no-open"_s});
    // A missing report counts as an incomplete backup: exit 4, with the reason on stderr.
    EXPECT_EQ(run.exitCode, 4);
    EXPECT_TRUE(run.err.contains(u"could not be created"_s)) << run.err.toStdString();
    // Both photos of the album are still copied.
    EXPECT_EQ(PhotoFiles(folder).size(), 2) << "the photos are still copied";
}
