// albrevo-cli as scripts use it: a real process against a real velmora-service.
#include <algorithm>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "support/clirunner.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

namespace {

class Cli : public VelmoraServiceTest {
protected:
    // A run with the password in the environment; withService names the test's service and web site.
    CCliResult Run(const QStringList& arguments, const QString& password = u"demo"_s, bool withService = true)
    {
        // A null password leaves ALBREVO_PASSWORD unset, so the run must find the password
        // elsewhere; an empty but non-null one would still be set.
        CCliRunner runner(Root());
        if (!password.isNull()) {
            runner.environment.insert(u"ALBREVO_PASSWORD"_s, password);
        }
        QStringList all;
        if (withService) {
            // The service options come first, so the test's own arguments follow them; when
            // withService is false, a test can name its own --service.
            all << u"--service"_s << service.HostPort() << u"--web"_s << service.BaseUrl();
        }
        return runner.Run(all + arguments);
    }
};

} // namespace

// Exit codes tell the cases apart: 0 for success, 1 when the service refuses, 2 when it cannot be
// reached.
TEST_F(Cli, LogsInAndTellsRefusalsAndUnreachableServicesApart)
{
    const CCliResult ok = Run({u"--user"_s, u"demo"_s, u"login"_s});
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
    ASSERT_EQ(ok.Rows().size(), 2);
    EXPECT_EQ(ok.Rows()[0], (QStringList{u"USER"_s, u"PREMIUM"_s, u"PROMOTIONS"_s}));
    // Only the first two columns are fixed for this account; the promotions column is not checked.
    EXPECT_EQ(ok.Rows()[1].mid(0, 2), (QStringList{u"demo"_s, u"0"_s}));

    const CCliResult refused = Run({u"--user"_s, u"demo"_s, u"login"_s}, u"wrong"_s);
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_FALSE(refused.err.isEmpty());

    // Nothing listens on port 1, so the connection fails rather than being refused by the service.
    const CCliResult unreachable =
        Run({u"--service"_s, u"127.0.0.1:1"_s, u"--user"_s, u"demo"_s, u"albums"_s}, u"demo"_s, false);
    EXPECT_EQ(unreachable.exitCode, 2);
    EXPECT_TRUE(unreachable.err.contains(u"could not be contacted"_s));
}

TEST_F(Cli, TheServicesMessagesReachTheTerminalWithoutControlCharacters)
{
    FaultPlan answer;
    answer.kind = FaultPlan::Kind::Garbage;
    answer.match = u"login"_s;
    // The fault makes the service answer login with this text, which holds an ESC control sequence
    // and a <br>.
    answer.text = u"0\nError||Stop\x1b[31m now<br>and then\n"_s;
    ASSERT_TRUE(service.InjectFault(answer));
    const CCliResult refused = Run({u"--user"_s, u"demo"_s, u"login"_s});
    EXPECT_EQ(refused.exitCode, 1);
    // The ESC becomes '?' and the <br> becomes a line break, while the rest of the message reaches
    // stderr unchanged.
    EXPECT_TRUE(refused.err.contains(u"Stop?[31m now\nand then"_s)) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains(u'\x1b'));
}

TEST_F(Cli, RefusesBadUsage)
{
    // Each case is bad usage: no command, an unknown command or option, a password on the command
    // line, an option value where none is taken, missing, non-numeric, zero or negative ids, an
    // incomplete create-album, a missing photo file, and a missing user or value.
    const QList<QStringList> cases = {
        {},
        {u"dance"_s},
        {u"--user"_s, u"demo"_s, u"--password"_s, u"demo"_s, u"login"_s},
        {u"--user"_s, u"demo"_s, u"--password=demo"_s, u"login"_s},
        {u"--user"_s, u"demo"_s, u"--json=yes"_s, u"login"_s},
        {u"--user"_s, u"demo"_s, u"--dance"_s, u"login"_s},
        {u"--user"_s, u"demo"_s, u"photos"_s},
        {u"--user"_s, u"demo"_s, u"photos"_s, u"twelve"_s},
        {u"--user"_s, u"demo"_s, u"photos"_s, u"0"_s},
        {u"--user"_s, u"demo"_s, u"delete-photo"_s, u"-3"_s, u"1"_s},
        {u"--user"_s, u"demo"_s, u"create-album"_s, u"--title"_s, u"x"_s},
        {u"--user"_s, u"demo"_s, u"add-photo"_s, u"1"_s, u"/no/such/file.jpg"_s},
        {u"--user"_s},
        {u"login"_s},
    };
    for (const QStringList& arguments : cases) {
        const CCliResult run = Run(arguments);
        // Exit code 3 is kept for usage errors, apart from 1 and 2.
        EXPECT_EQ(run.exitCode, 3) << arguments.join(u' ').toStdString() << ": " << run.err.toStdString();
    }
    // --help alone succeeds.
    EXPECT_EQ(Run({u"--help"_s}).exitCode, 0);
}

TEST_F(Cli, TheWholeLifeOfAnAlbum)
{
    const QStringList user{u"--user"_s, u"pro"_s};
    const CCliResult created =
        Run(user + QStringList{u"create-album"_s, u"--title"_s, u"Trip\tto Köln"_s, u"--topic"_s, u"5"_s,
                               u"--description"_s, u"Two\nlines"_s, u"--private"_s},
            u"pro"_s);
    ASSERT_EQ(created.exitCode, 0) << created.err.toStdString();
    ASSERT_EQ(created.Rows().size(), 2);
    // The new album's id is the first column of the only data row.
    const QString album = created.Rows()[1][0];
    // The tab in the title is printed as backslash-t, so it cannot break the tab-separated row.
    EXPECT_EQ(created.Rows()[1][2], u"Trip\\tto Köln"_s);

    const QString jpeg = CopyTestData(u"testimages/jpeg/testorig.jpg"_s, Root());
    const CCliResult added =
        Run(user + QStringList{u"add-photo"_s, album, jpeg, u"--title"_s, u"Dom"_s, u"--caption"_s, u"€"_s},
            u"pro"_s);
    ASSERT_EQ(added.exitCode, 0) << added.err.toStdString();
    ASSERT_EQ(added.Rows().size(), 2);
    const QString photo = added.Rows()[1][0];

    const CCliResult listed = Run(user + QStringList{u"--json"_s, u"photos"_s, album}, u"pro"_s);
    ASSERT_EQ(listed.exitCode, 0);
    const QJsonArray photos = QJsonDocument::fromJson(listed.out.toUtf8()).array();
    ASSERT_EQ(photos.size(), 1);
    EXPECT_EQ(photos[0][u"TITLE"_s].toString(), u"Dom"_s);
    EXPECT_EQ(photos[0][u"CAPTION"_s].toString(), u"€"_s);
    // The test JPEG is 227 pixels wide, so the size must come from the uploaded file.
    EXPECT_EQ(photos[0][u"WIDTH"_s].toInt(), 227);
    EXPECT_TRUE(photos[0][u"URL_THUMB"_s].toString().startsWith(service.BaseUrl()));

    const CCliResult albums = Run(user + QStringList{u"albums"_s}, u"pro"_s);
    // Whichever of the first two listed albums is not the new one; the account must have at least
    // two albums.
    const QString other = albums.Rows()[1][0] == album ? albums.Rows()[2][0] : albums.Rows()[1][0];
    const CCliResult moved = Run(user + QStringList{u"move-photo"_s, photo, album, other}, u"pro"_s);
    ASSERT_EQ(moved.exitCode, 0) << moved.err.toStdString();
    // The second column of the moved photo's row names the album it is now in.
    EXPECT_EQ(moved.Rows()[1][1], other);

    EXPECT_EQ(Run(user + QStringList{u"delete-photo"_s, photo, other}, u"pro"_s).exitCode, 0);
    EXPECT_EQ(Run(user + QStringList{u"delete-album"_s, album}, u"pro"_s).exitCode, 0);
    // Deleting the same album a second time is a refusal by the service, exit 1, with a message.
    const CCliResult gone = Run(user + QStringList{u"delete-album"_s, album}, u"pro"_s);
    EXPECT_EQ(gone.exitCode, 1);
    EXPECT_FALSE(gone.err.isEmpty());
}

TEST_F(Cli, BrowsesAndChangesAlbumsAndPhotosWithTheRememberedLogin)
{
    // The login the desktop client remembered serves when no user and password are given.
    QDir().mkpath(Root() + u"/config/Velmora"_s);
    // Writes the settings as the desktop client saves them: user, password, and savePass=1 to use
    // them.
    QFile settings(Root() + u"/config/Velmora/Albrevo Assistant.conf"_s);
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[community]\nuser=demo\npass=demo\nsavePass=1\n");
    settings.close();
    // A null QString, so Run sets no password in the environment.
    const QString noPassword;

    const CCliResult topics = Run({u"topics"_s}, noPassword);
    ASSERT_EQ(topics.exitCode, 0) << topics.err.toStdString();
    const QList<QStringList> topicRows = topics.Rows();
    ASSERT_FALSE(topicRows.isEmpty());
    EXPECT_EQ(topicRows[0], (QStringList{u"ID"_s, u"NAME"_s}));
    // The topic list includes the SEPARATOR rows and does not drop them.
    EXPECT_TRUE(std::any_of(topicRows.begin(), topicRows.end(),
                            [](const QStringList& row) { return row.value(1) == u"SEPARATOR"_s; }));

    const CCliResult favorites = Run({u"favorites"_s}, noPassword);
    ASSERT_EQ(favorites.exitCode, 0) << favorites.err.toStdString();
    QStringList names;
    // mid(1) skips the header row.
    for (const QStringList& row : favorites.Rows().mid(1)) {
        names.append(row.value(1));
    }
    // Sorted because the service's order is not part of the check.
    names.sort();
    EXPECT_EQ(names, (QStringList{u"Anna & Ben"_s, u"Jürgen"_s, u"pro"_s}));

    const QList<QStringList> own = Run({u"albums"_s}, noPassword).Rows();
    ASSERT_GE(own.size(), 2);
    const QString album = own[1][0];
    const CCliResult changed =
        Run({u"update-album"_s, album, u"--title"_s, u"Été, again"_s, u"--keywords=sun"_s, u"--private"_s},
            noPassword);
    ASSERT_EQ(changed.exitCode, 0) << changed.err.toStdString();
    const QJsonArray albums =
        QJsonDocument::fromJson(Run({u"--json"_s, u"albums"_s}, noPassword).out.toUtf8()).array();
    const auto found = std::find_if(albums.begin(), albums.end(), [&](const QJsonValue& value) {
        // JSON ids are numbers, while the table gave the id as text, so they are compared as text.
        return QString::number(value[u"ID"_s].toInt()) == album;
    });
    ASSERT_NE(found, albums.end());
    EXPECT_EQ((*found)[u"TITLE"_s].toString(), u"Été, again"_s);
    EXPECT_EQ((*found)[u"KEYWORDS"_s].toString(), u"sun"_s);
    EXPECT_EQ((*found)[u"PRIVATE"_s].toInt(), 1);

    const QList<QStringList> photos = Run({u"photos"_s, album}, noPassword).Rows();
    ASSERT_GE(photos.size(), 3);
    // The last photo in the list is moved to position 1, so its position really changes.
    const QString last = photos.last()[0];
    const CCliResult photo = Run({u"update-photo"_s, last, album, u"--title"_s, u"First now"_s,
                                  u"--caption"_s, u"two\nlines"_s, u"--position"_s, u"1"_s},
                                 noPassword);
    ASSERT_EQ(photo.exitCode, 0) << photo.err.toStdString();
    // The photo takes the position it was given; the others keep theirs.
    const QList<QStringList> after = Run({u"photos"_s, album}, noPassword).Rows();
    // Updating the photo neither adds nor removes rows.
    ASSERT_EQ(after.size(), photos.size());
    for (const QStringList& row : after.mid(1)) {
        if (row[0] == last) {
            // Columns 2 to 4 are position, title and caption, with the caption's newline escaped.
            EXPECT_EQ(row.mid(2, 3), (QStringList{u"1"_s, u"First now"_s, u"two\\nlines"_s}));
            continue;
        }
        const auto before = std::find_if(photos.begin(), photos.end(),
                                         [&](const QStringList& old) { return old[0] == row[0]; });
        ASSERT_NE(before, photos.end());
        // Column 2 is the position, which every other photo keeps.
        EXPECT_EQ(row[2], (*before)[2]) << "photo " << row[0].toStdString();
    }

    // An album that does not exist is refused.
    EXPECT_EQ(Run({u"update-photo"_s, last, u"999999"_s, u"--title"_s, u"x"_s}, noPassword).exitCode, 1);
}

TEST_F(Cli, ReadsThePasswordFromAFileAndPrintsWebUrlsOffline)
{
    // The file ends in a newline, which must not become part of the password.
    const QString file = Root() + u"/password"_s;
    QFile password(file);
    ASSERT_TRUE(password.open(QIODevice::WriteOnly));
    password.write("demo\n");
    password.close();
    // QString() sets no environment password, so only the file can supply it.
    EXPECT_EQ(Run({u"--user"_s, u"demo"_s, u"--password-file"_s, file, u"login"_s}, QString()).exitCode, 0);

    // web-url needs no connection: nothing listens on port 1, yet the run succeeds.
    const CCliResult url =
        Run({u"--service"_s, u"127.0.0.1:1"_s, u"--user"_s, u"A & B"_s, u"web-url"_s, u"ecard"_s, u"17"_s},
            u"demo"_s, false);
    EXPECT_EQ(url.exitCode, 0);
    // The host and port come from --service, and the user name appears as typed, spaces and &
    // included.
    EXPECT_TRUE(url.out.startsWith(u"http://127.0.0.1:1/client/kv1.fcgi?v=1&u=A & B&p="_s))
        << url.out.toStdString();
    // The action, the number after c= and the photo id close the URL, followed by one newline.
    EXPECT_TRUE(url.out.endsWith(u"&a=sendPostcard&c=3895&photoID=17\n"_s));
}
