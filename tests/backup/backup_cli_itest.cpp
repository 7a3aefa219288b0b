// albrevo-cli backup as cron jobs run it: a real process against a real velmora-service.
#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTest>

#include "support/clirunner.h"
#include "support/testenvironment.h"
#include "support/velmoraserviceprocess.h"

using namespace Qt::StringLiterals;

namespace {

class BackupCli : public AlbrevoTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.Start()) << service.Error().toStdString();
        cli.environment.insert(u"ALBREVO_PASSWORD"_s, u"demo"_s);
    }
    void TearDown() override { EXPECT_TRUE(service.Stop()) << service.Error().toStdString(); }

    CCliResult Backup(const QStringList& arguments)
    {
        return cli.Run(QStringList{u"--service"_s, service.HostPort(), u"--web"_s, service.BaseUrl(),
                                   u"--user"_s, u"demo"_s, u"backup"_s} +
                       arguments);
    }

    // The photo files under a folder, relative to it.
    static QStringList PhotoFiles(const QString& folder)
    {
        QStringList files;
        QDirIterator it(folder, {u"*.jpg"_s}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            files.append(QDir(folder).relativeFilePath(it.next()));
        }
        files.sort();
        return files;
    }

    CVelmoraServiceProcess service;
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
    script.write("#!/bin/sh\nprintf '%s' \"$1\" > '" + opened.toUtf8() + "'\n");
    script.close();
    script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    cli.environment.insert(u"BROWSER"_s, browser);

    const CCliResult run = Backup({});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty()) << run.out.toStdString();
    const QString folder = Root() + u"/home/Desktop/My Velmora Photos (demo)"_s;
    const QString report = folder + u"/My Velmora Photos Report.html"_s;
    EXPECT_TRUE(QFile::exists(report));
    const QStringList photos = PhotoFiles(folder);
    EXPECT_EQ(photos.size(), 18) << photos.join(u' ').toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(opened); }, 30000));
    QFile openedFile(opened);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openedFile.size() > 0; }, 30000));
    ASSERT_TRUE(openedFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(openedFile.readAll()), report);

    // Up to date: nothing to do, nothing to report.
    const CCliResult again = Backup({u"--no-open"_s});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(PhotoFiles(folder), photos);
}

TEST_F(BackupCli, PhotosThatCannotBeRetrievedAreSkippedListedAndGiveExitCodeFour)
{
    ServiceFaultRequest drop;
    drop.match = u"picture"_s;
    drop.count = 2;
    ASSERT_TRUE(service.InjectFault(drop));
    const QString folder = Root() + u"/backup"_s;
    const CCliResult run = Backup({folder, u"--no-open"_s});
    EXPECT_EQ(run.exitCode, 4) << run.err.toStdString();
    const QList<QStringList> rows = run.Rows();
    ASSERT_EQ(rows.size(), 3) << run.out.toStdString();
    EXPECT_EQ(rows[0], (QStringList{u"ALBUM_ID"_s, u"PHOTO_ID"_s, u"TITLE"_s, u"PATH"_s}));
    for (const QStringList& row : rows.mid(1)) {
        ASSERT_EQ(row.size(), 4);
        EXPECT_EQ(row[3], folder + u'/' + row[0] + u'/' + row[1] + u".jpg"_s);
        EXPECT_FALSE(QFile::exists(row[3]));
    }
    EXPECT_TRUE(run.err.contains(u"could not be retrieved"_s));
    EXPECT_EQ(PhotoFiles(folder).size(), 16);
    EXPECT_TRUE(QFile::exists(folder + u"/My Velmora Photos Report.html"_s));

    const CCliResult again = Backup({folder, u"--no-open"_s});
    EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
    EXPECT_EQ(PhotoFiles(folder).size(), 18);
}

TEST_F(BackupCli, TheAlbumOptionBacksUpOneAlbum)
{
    const CCliResult albums =
        cli.Run({u"--service"_s, service.HostPort(), u"--user"_s, u"demo"_s, u"albums"_s});
    ASSERT_EQ(albums.exitCode, 0) << albums.err.toStdString();
    QString albumId;
    for (const QStringList& row : albums.Rows()) {
        if (row.value(2) == u"Müller family"_s) {
            albumId = row[0];
        }
    }
    ASSERT_FALSE(albumId.isEmpty());

    const QString folder = Root() + u"/one"_s;
    const CCliResult run = Backup({u"--album"_s, albumId, folder, u"--no-open"_s});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(PhotoFiles(folder).size(), 2);
    EXPECT_EQ(QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{albumId});

    const CCliResult notHis = Backup({u"--album"_s, u"999999"_s, Root() + u"/none"_s, u"--no-open"_s});
    EXPECT_EQ(notHis.exitCode, 1);
    EXPECT_TRUE(notHis.err.contains(u"999999"_s));
    EXPECT_FALSE(QFile::exists(Root() + u"/none/My Velmora Photos Report.html"_s));
    for (const QStringList& bad : {QStringList{u"--album"_s, u"abc"_s}, QStringList{u"one"_s, u"two"_s}}) {
        EXPECT_EQ(Backup(bad + QStringList{u"--no-open"_s}).exitCode, 3) << bad.join(u' ').toStdString();
    }
}
