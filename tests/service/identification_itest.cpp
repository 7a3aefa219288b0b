/*
 * Runs commands against a started service and checks how it identifies members: the membership and
 * promotion keys of a login, its HTTP/1.0 framing, an error for each malformed query, member
 * lookup that ignores letter case, and names with blanks and ampersands. The fixture tests share
 * one running service through ServiceTest's helpers, which build queries the way the client does
 * and read answers with ParseAnswer. The IdentificationOptions tests instead start their own
 * service with command-line options, or run the binary directly and expect it to refuse bad
 * arguments with exit code 2.
 */
#include "serviceclient.h"

#include <QTemporaryDir>

using IdentificationTest = ServiceTest;

TEST_F(IdentificationTest, LoginAnswersTheMembershipAndThePromotions)
{
    // The demo member answers with Premium 0 and at least two promotions, joined by the |sep|
    // marker.
    const ServiceAnswer free = Get(kDemo, "login");
    ASSERT_TRUE(free.success) << free.reply.body.toStdString();
    EXPECT_EQ(free["Premium"], u"0"_s);
    const QStringList promos = free["Promos"].split(u"|sep|"_s);
    ASSERT_GE(promos.size(), 2);
    // The first promotion must link to the premium page of this running service, so the host and
    // port come from the instance and not from a fixed address.
    EXPECT_TRUE(promos.first().contains(u"|url|http://"_s + service.HostPort() + u"/r/Premium/"_s))
        << promos.first().toStdString();
    // Without the update and login-message options that the last tests pass, the answer has
    // neither key.
    EXPECT_FALSE(free.Has(u"Update"_s));
    EXPECT_FALSE(free.Has(u"Message"_s));

    const ServiceAnswer premium = Get(kPro, "login");
    ASSERT_TRUE(premium.success);
    EXPECT_EQ(premium["Premium"], u"1"_s);
}

TEST_F(IdentificationTest, AnswersAsAnHttp10ServerDoes)
{
    // The request is sent raw so the framing can be checked: the service closes the connection
    // after the answer instead of resetting it, and the declared length equals the number of body
    // bytes.
    const RawHttpReply reply = service.Get(Target(kDemo, "login"));
    EXPECT_TRUE(reply.closed);
    EXPECT_FALSE(reply.reset);
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.Header("Content-Length").toLongLong(), reply.body.size());
    EXPECT_EQ(reply.Header("Connection"), "close");
    EXPECT_TRUE(reply.body.startsWith("1\n"));
    EXPECT_FALSE(reply.body.contains('\r'));

    // The whole url, as the client writes it for a proxy, is understood too.
    const RawHttpReply proxied =
        service.Send("GET http://" + service.HostPort().toLatin1() + Target(kDemo, "login") +
                     " HTTP/1.0\r\nHost: " + service.HostPort().toLatin1() + "\r\n\r\n");
    // ParseAnswer looks only at the body, so success here shows that the absolute-form target
    // reached the same login command.
    EXPECT_TRUE(ParseAnswer(proxied).success) << proxied.bytes.toStdString();
}

TEST_F(IdentificationTest, RefusesEveryFaultyIdentificationWithAnError)
{
    // Each case changes one thing in an otherwise valid login query; the demo hash and build 3895
    // stay unless that field is the one under test.
    const QByteArray demoHash = kDemo.Hash();
    const struct {
        const char* what;
        QByteArray query;
    } cases[] = {
        {"wrong password", "v=1&u=demo&p=" + Member{u"demo"_s, u"wrong"_s}.Hash() + "&a=login&c=3895"},
        {"unknown member", "v=1&u=nobody&p=" + demoHash + "&a=login&c=3895"},
        {"hash in capitals", "v=1&u=demo&p=" + demoHash.toUpper() + "&a=login&c=3895"},
        {"plain password", "v=1&u=demo&p=demo&a=login&c=3895"},
        {"no user", "v=1&p=" + demoHash + "&a=login&c=3895"},
        {"empty user", "v=1&u=&p=" + demoHash + "&a=login&c=3895"},
        {"no hash", "v=1&u=demo&a=login&c=3895"},
        {"other protocol version", "v=2&u=demo&p=" + demoHash + "&a=login&c=3895"},
        {"no build", "v=1&u=demo&p=" + demoHash + "&a=login"},
        {"build not a number", "v=1&u=demo&p=" + demoHash + "&a=login&c=abc"},
        {"no command", "v=1&u=demo&p=" + demoHash + "&c=3895"},
        {"unknown command", "v=1&u=demo&p=" + demoHash + "&a=dropTables&c=3895"},
        {"no query", ""},
    };
    for (const auto& c : cases) {
        // The queries go straight to service.Get so that fields can be left out or malformed,
        // which Target would not allow.
        const ServiceAnswer answer = ParseAnswer(service.Get("/client/kv1.fcgi?" + c.query));
        EXPECT_FALSE(answer.success) << c.what;
        EXPECT_TRUE(answer.reply.body.startsWith("0\n")) << c.what;
        EXPECT_FALSE(answer["Error"].isEmpty()) << c.what;
    }
    // A wrong password also carries the password page of this service as URL, and a text for that
    // link.
    const ServiceAnswer wrong = Get(Member{u"demo"_s, u"wrong"_s}, "login");
    EXPECT_EQ(wrong["URL"], service.BaseUrl() + u"/go?password"_s);
    EXPECT_FALSE(wrong["URLMessage"].isEmpty());
}

TEST_F(IdentificationTest, FindsMembersWithoutRegardToLetterCaseTheWindows1252Way)
{
    // "Jürgen" logs in as "JÜRGEN" with the password typed in capitals: both lower-case alike.
    const ServiceAnswer answer = Get(Member{u"JÜRGEN"_s, u"JÜRGEN"_s}, "login");
    EXPECT_TRUE(answer.success) << answer["Error"].toStdString();
}

TEST_F(IdentificationTest, TakesUserNamesWithBlanksAndAmpersandsAsTheClientWritesThem)
{
    // The seeded data is expected to hold this member with premium and an album titled Our
    // Wedding.
    const Member couple{u"Anna & Ben"_s, u"anna"_s};
    const ServiceAnswer login = Get(couple, "login");
    ASSERT_TRUE(login.success) << login["Error"].toStdString();
    EXPECT_EQ(login["Premium"], u"1"_s);

    // The favourite member's name goes in unescaped, right before the build.
    const ServiceAnswer albums = Get(kDemo, "getAllAlbums&favoriteUser=Anna & Ben");
    ASSERT_TRUE(albums.success) << albums["Error"].toStdString();
    EXPECT_GE(albums.Find(u"TITLE"_s, u"Our Wedding"_s), 0);

    // A browser escapes the same url on its way; that spelling is found too.
    const ServiceAnswer escaped = ParseAnswer(
        service.Get("/client/kv1.fcgi?v=1&u=Anna%20%26%20Ben&p=" + couple.Hash() + "&a=login&c=3895"));
    EXPECT_TRUE(escaped.success) << escaped["Error"].toStdString();
}

TEST(IdentificationOptions, OffersTheConfiguredUpdateAndServesItsPackage)
{
    // The package lives in a temporary folder that is removed with the test; its bytes are only
    // compared after the download.
    QTemporaryDir folder;
    const QString package = folder.filePath(u"update.dat"_s);
    QFile file(package);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The explicit length 19 covers the whole literal.
    const QByteArray packageBytes("\x78\x9c packaged program", 19);
    file.write(packageBytes);
    file.close();
    // The service gets update options (text, package, required flag and the build below which the
    // update is offered) and a login message with a link; the leading true contrasts with the
    // false that leaves the persistence test's folder without the demo.
    CVelmoraServiceProcess service(
        {true,
         {u"--update-text"_s, u"Version 2 is here.\nInstall it now?"_s, u"--update-package"_s, package,
          u"--update-required"_s, u"--update-below-build"_s, u"4000"_s, u"--login-message"_s,
          u"Maintenance on Sunday"_s, u"--login-message-url"_s, u"http://example.org/news"_s,
          u"--login-message-link"_s, u"Read more"_s},
         {}});
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();

    // Sends the same demo login with only the build changed, to probe the --update-below-build
    // threshold of 4000.
    auto login = [&](const QByteArray& build) {
        return ParseAnswer(
            service.Get("/client/kv1.fcgi?v=1&u=demo&p=" + kDemo.Hash() + "&a=login&c=" + build));
    };
    // Build 3895 is below 4000, so the update is offered, marked required, and ExeURL points to
    // the package under /update/ by its file name.
    const ServiceAnswer old = login("3895");
    ASSERT_TRUE(old.success);
    EXPECT_EQ(old["Update"], u"Version 2 is here.\nInstall it now?"_s);
    EXPECT_EQ(old["Required"], u"required"_s);
    EXPECT_EQ(old["ExeURL"], service.BaseUrl() + u"/update/update.dat"_s);
    EXPECT_EQ(old["Message"], u"Maintenance on Sunday"_s);
    EXPECT_EQ(old["URL"], u"http://example.org/news"_s);
    EXPECT_EQ(old["URLMessage"], u"Read more"_s);

    // The offered url is served by the same service and returns the file's bytes unchanged.
    const RawHttpReply download = service.Get("/update/update.dat");
    EXPECT_EQ(download.status, 200);
    EXPECT_EQ(download.body, packageBytes);

    // Build 4000 is not below the threshold, so Update and ExeURL are both absent; the message
    // keys are not checked here.
    const ServiceAnswer current = login("4000");
    ASSERT_TRUE(current.success);
    EXPECT_FALSE(current.Has(u"Update"_s));
    EXPECT_FALSE(current.Has(u"ExeURL"_s));
    EXPECT_TRUE(service.Stop()) << service.Error().toStdString();
}

TEST(IdentificationOptions, RefusesAMistakenCommandLine)
{
    QTemporaryDir folder;
    // Each case pairs one command line with a piece of the message expected on standard error.
    const struct {
        QStringList arguments;
        QByteArray message;
    } cases[] = {
        {{u"--port"_s, u"70000"_s}, "--port needs a number"},
        {{u"--frobnicate"_s}, "Unknown option 'frobnicate'"},
        {{u"--fault"_s, u"fault=explode"_s}, "unknown fault"},
        {{u"--data"_s}, "Missing value after '--data'"},
        // An offered update must be there to download.
        {{u"--update-text"_s, u"Update?"_s}, "--update-text needs --update-package"},
        {{u"--update-text"_s, u"Update?"_s, u"--update-package"_s, folder.filePath(u"missing.dat"_s)},
         "cannot read the file"},
        {{u"--update-text"_s, u"Update?"_s, u"--update-package"_s, folder.path()}, "cannot read the file"},
    };
    for (const auto& c : cases) {
        QProcess process;
        // A service that wrongly starts keeps its data in a folder that goes with the test.
        process.setWorkingDirectory(folder.path());
        // The binary is run directly so that its exit code and standard error can be read.
        process.start(CVelmoraServiceProcess::BinaryPath(), c.arguments);
        // A process that never finishes fails the test after a minute instead of blocking it.
        ASSERT_TRUE(process.waitForFinished(60000));
        // Exit code 2 marks a refused command line, and every message starts with the program's
        // name.
        EXPECT_EQ(process.exitCode(), 2) << c.arguments.join(u' ').toStdString();
        const QByteArray error = process.readAllStandardError();
        EXPECT_TRUE(error.startsWith("velmora-service: ") && error.contains(c.message))
            << error.toStdString();
    }
}
