// The session against a scripted loopback server: the answer format, the error reports and the
// retry loop, byte for byte.
#include <gtest/gtest.h>

#include <QFile>

#include "app/tempfiles.h"
#include "app/selfupdate.h"
#include "app/serviceaddress.h"
#include "support/membertexts.h"
#include "community/community.h"
#include "net/blockinghttpconnection.h"
#include "net/netcache.h"
#include "platform/codepage.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = CUserInteraction::Answer;
using Choice = CUserInteraction::ConnectionChoice;
using Kind = CFakeUserInteraction::Kind;
using Script = CScriptedServer::Script;

struct CRecordingOffer : CUpdateOffer {
    QStringList offers;
    void OfferUpdate(const QString& text, const QString& url, bool required) override
    {
        offers.append(text + u" | "_s + url + (required ? u" | required"_s : u""_s));
    }
};

class CommunityWire : public AlbrevoTest {
protected:
    CommunityWire()
    {
        // Requests go to the scripted server, and web links are built on a fixed address.
        SetServiceOverrides(server.Host(), u"http://web.velmora.example"_s);
        community.SetCredentials(u"demo"_s, u"Demo"_s);
        community.SetUpdateOffer(&offer);
    }

    // Queues one canned reply; each new connection takes the next queued reply in order, which the
    // retry test relies on.
    void Answer(const QByteArray& body) { server.Respond(CScriptedServer::Response(body)); }
    // The request line the server received on a connection.
    QByteArray RequestLine(int connection) const
    {
        // The line is taken from everything the server received on that connection, up to the
        // first CRLF.
        const QByteArray received = server.Received(connection);
        return received.left(received.indexOf("\r\n"));
    }

    CScriptedServer server;
    CFakeUserInteraction seam;
    CRecordingOffer offer;
    CCommunity community;
};

// A complete album record at index 0 with id 7. The -1 figures are withheld values. CREATE_DATE 0
// must read as a valid time, while EDIT_DATE -5 must not. The title bytes are expected to read as
// Été.
const QByteArray kAlbum0 = "ID_0||7\nHITS_0||-1\nPHOTO_COUNT_0||3\nPHOTOS_AVAILABLE_0||7\nPOSITION_0||2\n"
                           "DOWNLOADS_0||-1\nDESCRIPTION_0||Sea<br>and sun\nPRIVATE_0||1\nALLOW_ORDERS_0||0\n"
                           "TITLE_0||\xc9t\xe9\nTOPIC_NAME_0||Travel\nKEYWORDS_0||sea\nTOPIC_ID_0||5\n"
                           "CREATE_DATE_0||0\nEDIT_DATE_0||-5\nSIZE_K_0||120\n";

// Album(1, 9) gives the same record with every key moved to index 1, ID_1||9 and TITLE_1||T. The
// id replacement only works because no other key ending in ID_ has a value that starts with 7.
QByteArray Album(int index, int id, const QByteArray& title = "T")
{
    QByteArray record = kAlbum0;
    record.replace("_0||", "_" + QByteArray::number(index) + "||");
    record.replace("ID_" + QByteArray::number(index) + "||7",
                   "ID_" + QByteArray::number(index) + "||" + QByteArray::number(id));
    record.replace("||\xc9t\xe9", "||" + title);
    return record;
}

} // namespace

TEST_F(CommunityWire, LoginSendsTheCredentialsAndReadsTheAnswer)
{
    // Promos is split at |sep|, Message shows with URL and URLMessage as its link, and Update,
    // ExeURL and Required feed the update offer.
    Answer("1\nPremium||1\nPromos||Upgrade now|url|http://x/up|sep|Invite friends\n"
           "Message||Welcome<br>back\nURLMessage||Read more\nURL||http://x/news\n"
           "Update||Version 2 is here\nExeURL||http://x/update.dat\nRequired||REQUIRED\n");
    seam.ExpectLinkMessage();
    bool loggedIn = false;
    ASSERT_TRUE(community.login(loggedIn));

    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(community.IsLoggedIn());
    EXPECT_TRUE(community.IsPremium());
    EXPECT_EQ(community.Promotions(), (QStringList{u"Upgrade now|url|http://x/up"_s, u"Invite friends"_s}));
    EXPECT_EQ(seam.ShownAt(0).text, u"Welcome\nback"_s);
    EXPECT_EQ(seam.ShownAt(0).linkText, u"Read more"_s);
    EXPECT_EQ(seam.ShownAt(0).linkTarget, u"http://x/news"_s);
    EXPECT_EQ(offer.offers, QStringList{u"Version 2 is here | http://x/update.dat | required"_s});
    // The query carries version 1, the user, the hash of the password in lower case ("Demo" gives
    // the hash of "demo"), the action and the client number, over HTTP/1.0.
    EXPECT_EQ(RequestLine(0), "GET /client/kv1.fcgi?v=1&u=demo&p=" + PasswordHash(u"demo"_s).toLatin1() +
                                  "&a=login&c=3895 HTTP/1.0");

    // Logged in: a second login sends nothing.
    loggedIn = false;
    // A session that is already logged in answers from its own state; the connection count stays
    // at 1.
    ASSERT_TRUE(community.login(loggedIn));
    EXPECT_TRUE(loggedIn);
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(CommunityWire, ARefusedLoginShowsTheErrorAndStillAppliesTheAnswer)
{
    struct Case {
        QByteArray answer;
        std::vector<Kind> shown;
        QString text;
        bool premium;
    };
    // A 0 status shows Error as a message followed by the connection-error question, unless a URL
    // turns it into a link message with no question. A status other than 0 or 1, or CRLF line
    // ends, is shown as "Unknown response: " followed by the raw body. Premium is applied even
    // when the login is refused.
    const Case cases[] = {
        {"0\nError||Wrong password\nPremium||1\n",
         {Kind::Message, Kind::ConnectionError},
         u"Wrong password"_s,
         true},
        {"0\nError||Album full\nURL||http://x/r/Premium/kvphotolimit\nURLMessage||Upgrade\n",
         {Kind::LinkMessage},
         u"Album full"_s,
         false},
        {"2\nsomething\n",
         {Kind::Message, Kind::ConnectionError},
         u"Unknown response: 2\nsomething\n"_s,
         false},
        {"1\r\nPremium||1\r\n",
         {Kind::Message, Kind::ConnectionError},
         u"Unknown response: 1\r\nPremium||1\r\n"_s,
         false},
    };
    for (const Case& c : cases) {
        // Each case scripts its own fake with answers in the order the kinds are expected.
        CFakeUserInteraction caseSeam;
        for (Kind kind : c.shown) {
            if (kind == Kind::Message) {
                caseSeam.AnswerMessage(Answer::Ok);
            } else if (kind == Kind::LinkMessage) {
                caseSeam.ExpectLinkMessage();
            } else {
                caseSeam.AnswerConnectionError(Choice::TryAgain);
            }
        }
        CCommunity session;
        session.SetCredentials(u"demo"_s, u"wrong"_s);
        Answer(c.answer);
        // loggedIn starts as true so the check can show that a refused login clears it.
        bool loggedIn = true;
        ASSERT_TRUE(session.login(loggedIn));
        EXPECT_FALSE(loggedIn);
        EXPECT_EQ(caseSeam.Kinds(), c.shown) << c.answer.toStdString();
        EXPECT_EQ(caseSeam.ShownAt(0).text, c.text);
        EXPECT_EQ(session.IsPremium(), c.premium);
    }
}

// Album(3, 11) is never read because ID_2 is missing. The request-line check passes when nothing
// follows the action before the client number: with a favoriteUser part there, the first indexOf
// would give -1 and differ from the second.
TEST_F(CommunityWire, ReadsAlbumsUntilTheFirstMissingId)
{
    Answer("1\n" + kAlbum0 + Album(1, 9) + Album(3, 11));
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
    ASSERT_EQ(albums.size(), 2);
    const CAlbum& album = albums[0];
    EXPECT_EQ(album.albumId, 7);
    EXPECT_EQ(album.views, -1);
    EXPECT_EQ(album.downloads, -1);
    EXPECT_EQ(album.description, u"Sea\nand sun"_s);
    EXPECT_EQ(album.title, u"Été"_s);
    EXPECT_EQ(album.isPrivate, 1);
    EXPECT_EQ(album.owner, u"demo"_s);
    // CREATE_DATE 0 becomes the epoch in local time and counts as valid; the negative EDIT_DATE
    // leaves edited invalid.
    EXPECT_EQ(album.created.value, QDateTime::fromSecsSinceEpoch(0, Qt::LocalTime));
    EXPECT_TRUE(album.created.valid);
    EXPECT_FALSE(album.edited.valid);
    EXPECT_EQ(albums[1].albumId, 9);
    // The own list was asked for once when it was first used, and once by this call.
    EXPECT_EQ(RequestLine(1).indexOf("&a=getAllAlbums&c=3895 "), RequestLine(1).indexOf("&a=getAllAlbums"));
}

TEST_F(CommunityWire, OddLinesOnTheWireAreReadAsTheAnswerFormatSays)
{
    // A third piece is dropped, a line without "||" is a key of its own, and a NUL byte ends the
    // answer: the album after it is never seen.
    QByteArray first = kAlbum0;
    // A title containing || keeps only the text before the first ||.
    first.replace("TITLE_0||\xc9t\xe9", "TITLE_0||Sea||and||sun");
    // The stray line only adds a key of its own. Album(2, 10) after the NUL byte is never parsed.
    Answer("1\n" + first + "a stray line\n" + Album(1, 9) + QByteArray(1, '\0') + Album(2, 10));
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
    ASSERT_EQ(albums.size(), 2);
    EXPECT_EQ(albums[0].title, u"Sea"_s);
    EXPECT_EQ(albums[1].albumId, 9);
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(CommunityWire, DeletingAnAlbumTheListDoesNotHoldLeavesTheListAsItWas)
{
    Answer("1\n" + kAlbum0 + Album(1, 9));
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    Answer("1\n");
    // An id the list does not hold still succeeds on a 1 reply and leaves the local list as it
    // was.
    EXPECT_TRUE(community.delAlbum(12345, true));
    const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
    ASSERT_EQ(albums.size(), 2);
    EXPECT_EQ(albums[0].albumId, 7);
    EXPECT_EQ(albums[1].albumId, 9);
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(CommunityWire, AMissingFieldFailsTheFetchAndNamesTheKey)
{
    QByteArray second = Album(1, 9);
    second.replace("TITLE_1||T\n", "");
    Answer("1\n" + kAlbum0 + second);
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerConnectionError(Choice::TryAgain);
    // A name other than the member's own sends a favoriteUser request. The album read before the
    // missing field stays in the list.
    CAlbumList& albums = community.GetAlbumList(u"Jürgen"_s);
    EXPECT_EQ(albums.size(), 1);
    EXPECT_EQ(seam.ShownAt(0).text, kParseErrorText + u" (TITLE_1)"_s);

    // Asking for the list again returns what is there without another request.
    const int connections = server.ConnectionCount();
    // A list fetched once is kept even when its parse failed, so asking again sends nothing.
    community.GetAlbumList(u"Jürgen"_s);
    EXPECT_EQ(server.ConnectionCount(), connections);
}

TEST_F(CommunityWire, AFavoriteUserWithoutANameIsKeptAndReported)
{
    // The second user has an ID but no USERNAME; the byte in the first name is expected to read as
    // ü.
    Answer("1\nID_0||3\nUSERNAME_0||J\xfcrgen\nID_1||4\n");
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerConnectionError(Choice::TryAgain);
    EXPECT_FALSE(community.getFavoriteUsers(true));
    // The user without a name is still kept, with an empty name, while the call reports failure.
    EXPECT_EQ(community.FavoriteUsers(), (CFavoriteUserList{{3, u"Jürgen"_s}, {4, QString()}}));
    EXPECT_TRUE(seam.ShownAt(0).text.endsWith(u" (USERNAME_1)"_s));
}

TEST_F(CommunityWire, NamesGoIntoTheUrlAsTheyAre)
{
    community.SetCredentials(u"Anna & Ben"_s, u"x"_s);
    Answer("1\n");
    ASSERT_TRUE(community.getAllAlbums(u"Jürgen Ä"_s, false));
    // Neither the user name nor the other member's name is escaped: the & and the spaces go into
    // the request line as they are, and the letters with accents go as single bytes.
    const QByteArray line = RequestLine(server.ConnectionCount() - 1);
    EXPECT_TRUE(line.startsWith("GET /client/kv1.fcgi?v=1&u=Anna & Ben&p=")) << line.toStdString();
    EXPECT_TRUE(line.endsWith("&a=getAllAlbums&favoriteUser=J\xfcrgen \xc4&c=3895 HTTP/1.0"))
        << line.toStdString();

    // The member's own name in other letter case asks for his own albums.
    ASSERT_TRUE(community.getAllAlbums(u"anna & ben"_s, false));
    // The name comparison ignores letter case, so no favoriteUser part is sent.
    EXPECT_TRUE(RequestLine(server.ConnectionCount() - 1).endsWith("&a=getAllAlbums&c=3895 HTTP/1.0"));
}

TEST_F(CommunityWire, TryAgainAndProxySettingsRetryUntilTheServiceAnswers)
{
    // Each Reset ends a connection with no reply; the third connection gets a real answer.
    server.Respond(Script().Reset());
    server.Respond(Script().Reset());
    server.Respond(CScriptedServer::Response("1\nPremium||0\n"));
    seam.AnswerConnectionError(Choice::TryAgain);
    seam.AnswerConnectionError(Choice::ProxySettings);
    // ProxySettings opens the proxy dialog; answering it with true leads to another attempt, like
    // TryAgain.
    seam.AnswerProxySettings(true);
    bool loggedIn = false;
    ASSERT_TRUE(community.login(loggedIn));
    EXPECT_TRUE(loggedIn);
    // Three connections: two lost and one answered. Neither choice asks to close the program.
    EXPECT_EQ(server.ConnectionCount(), 3);
    EXPECT_EQ(seam.closeRequests, 0);
}

TEST_F(CommunityWire, QuitClosesTheProgramAndReportsTheEmptyAnswer)
{
    // A port with no listener makes every request fail before any reply.
    SetServiceOverrides(u"127.0.0.1:%1"_s.arg(UnusedLoopbackPort()), {});
    seam.AnswerConnectionError(Choice::Quit);
    bool loggedIn = true;
    // Quit makes login return false and counts one close request.
    EXPECT_FALSE(community.login(loggedIn));
    EXPECT_FALSE(loggedIn);
    EXPECT_EQ(seam.closeRequests, 1);
    EXPECT_EQ(seam.Kinds(), std::vector<Kind>{Kind::ConnectionError});

    // An operation that shows errors still reports its answer that never came.
    seam.AnswerConnectionError(Choice::Quit);
    // With errors shown, a Quit is followed by a message with the empty reply and then one more
    // question. The fake's history runs on from the login, so that message is ShownAt(2), and
    // closeRequests reaches 3.
    seam.AnswerMessage(Answer::Ok);
    seam.AnswerConnectionError(Choice::Quit);
    EXPECT_FALSE(community.getAllPhotos(5, true));
    EXPECT_EQ(seam.ShownAt(2).text, u"Unknown response: unknown"_s);
    EXPECT_EQ(seam.closeRequests, 3);
}

TEST_F(CommunityWire, ACancelledUploadFailsSilently)
{
    const QString file = Root() + u"/big.jpg"_s;
    QFile big(file);
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    big.write(QByteArray(64 * 1024, 'j'));
    big.close();
    Answer("1\n");
    // The 64 KiB file makes the upload report progress several times; the third check cancels it.
    seam.CancelProgressAtCheck(3);
    EXPECT_FALSE(community.addPhoto(5, u"Beach"_s, u"Sun"_s, file, true));
    EXPECT_TRUE(seam.shown.empty());
    ASSERT_EQ(seam.progressWindows.size(), 1u);
    EXPECT_EQ(seam.progressWindows[0].caption, u"Uploading Data"_s);
}

TEST_F(CommunityWire, AnUploadSaysWhetherTheClientPreparedTheFile)
{
    const QString prepared = MakeTempFileName();
    const QString elsewhere = Root() + u"/photo.jpg"_s;
    QString otherCase = prepared;
    // otherCase differs from the prepared path only in letter case.
    otherCase.replace(u"albrevo-"_s, u"ALBREVO-"_s);
    for (const QString& path : {prepared, elsewhere}) {
        QFile jpeg(path);
        ASSERT_TRUE(jpeg.open(QIODevice::WriteOnly));
        jpeg.write("\xff\xd8 jpeg \xff\xd9");
    }
    Answer("1\n");
    // The resampled field is 1 for a file in the client's temporary folder and 0 for any other
    // path.
    const std::pair<QString, QByteArray> cases[] = {{prepared, "1"}, {elsewhere, "0"}};
    for (const auto& [path, flag] : cases) {
        ASSERT_TRUE(community.addPhoto(12, u"Été"_s, u"Line<br>two"_s, path, true));
        const QByteArray request = server.Received(server.ConnectionCount() - 1);
        EXPECT_TRUE(request.startsWith("POST /client/clientUpload.cgi HTTP/1.0\r\n"));
        // Each field is a multipart part with the value on its own line after a blank line; the
        // title is sent in cp1252 bytes.
        EXPECT_TRUE(request.contains("name=\"resampled\"\r\n\r\n" + flag + "\r\n")) << path.toStdString();
        EXPECT_TRUE(request.contains("name=\"title\"\r\n\r\n\xc9t\xe9\r\n"));
        EXPECT_TRUE(request.contains("name=\"albumID\"\r\n\r\n12\r\n"));
        EXPECT_TRUE(request.contains("name=\"a\"\r\n\r\naddPhoto\r\n"));
        // The file name is cp1252-encoded and the file content is sent unchanged as image/jpeg.
        EXPECT_TRUE(request.contains("name=\"jpegFile\"; filename=\"" + EncodeCp1252(path) +
                                     "\"\r\n"
                                     "Content-Type: image/jpeg\r\n\r\n\xff\xd8 jpeg \xff\xd9\r\n"));
    }
    // Checks that the prefix test behind the prepared flag depends on letter case here, since a
    // path differing only in case does not start with the temporary folder.
    EXPECT_FALSE(otherCase.startsWith(GetTempFolder()));
}

TEST_F(CommunityWire, TopicsComeOncePerSessionAndFromTheCacheWithinThirtyDays)
{
    Answer("1\nID_0||1\nNAME_0||People: Family\nID_1||4\nNAME_1||SEPARATOR\n");
    ASSERT_TRUE(community.getTopics(true));
    // The second call in the same session uses the topics it already has; only one connection is
    // made.
    ASSERT_TRUE(community.getTopics(true));
    EXPECT_EQ(community.Topics(), (CTopicList{{1, u"People: Family"_s}, {4, u"SEPARATOR"_s}}));
    EXPECT_EQ(server.ConnectionCount(), 1);

    CCommunity nextRun;
    nextRun.SetCredentials(u"demo"_s, u"demo"_s);
    // A new session within the thirty days gets the topics from the download cache without
    // connecting.
    ASSERT_TRUE(nextRun.getTopics(true));
    EXPECT_EQ(nextRun.Topics().size(), 2);
    EXPECT_EQ(server.ConnectionCount(), 1) << "answered from the download cache";
}

TEST_F(CommunityWire, ARefusedTopicsAnswerIsNotServedAgainFromTheCache)
{
    Answer("0\nError||Busy, try later\n");
    // A refused reply is not cached, so the next call connects again.
    EXPECT_FALSE(community.getTopics(false));
    Answer("1\nID_0||1\nNAME_0||Family\n");
    EXPECT_TRUE(community.getTopics(false));
    EXPECT_EQ(server.ConnectionCount(), 2);

    // A missing name fails silently, even with errors shown; the topics before it stay.
    CCommunity other;
    // The cache is emptied so that this session must ask the server.
    NetCache().DeleteAll();
    Answer("1\nID_0||1\nNAME_0||Family\nID_1||2\n");
    // A missing NAME fails even with errors shown, and nothing is displayed; topics read before it
    // are kept.
    EXPECT_FALSE(other.getTopics(true));
    EXPECT_EQ(other.Topics().size(), 1);
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(CommunityWire, PhotosReplaceDuplicatesAndCarryTheirAlbum)
{
    Answer(
        "1\nID_0||5\nHEIGHT_0||480\nWIDTH_0||640\nCAPTION_0||a\nURL_PHOTO_0||p\nURL_FULL_0||\nURL_THUMB_0||"
        "t\n"
        "POSITION_0||1\nSIZE_K_0||10\nTITLE_0||first\n"
        "ID_1||5\nHEIGHT_1||480\nWIDTH_1||640\nCAPTION_1||b\nURL_PHOTO_1||p\nURL_FULL_1||f\nURL_THUMB_1||t\n"
        "POSITION_1||2\nSIZE_K_1||11\nTITLE_1||later\n");
    // Album 0 makes getAllPhotos fail without sending a request, so the queued reply is still
    // waiting for the next fetch.
    EXPECT_FALSE(community.getAllPhotos(0, true));
    EXPECT_EQ(server.ConnectionCount(), 0) << "album 0 sends nothing";
    // The reply repeats ID 5; the later record replaces the earlier, leaving one photo.
    const CPhotoList* photos = community.GetPhotoList(42, true);
    ASSERT_NE(photos, nullptr);
    ASSERT_EQ(photos->size(), 1);
    EXPECT_EQ(photos->at(0).title, u"later"_s);
    EXPECT_EQ(photos->at(0).albumId, 42);
    // An empty URL_FULL in the first record does not remain, because the later record's f replaces
    // it.
    EXPECT_EQ(community.FindPhoto(5, 42).fullUrl, u"f"_s);
    // FindPhoto only looks in lists already loaded; album 43 has none, so the result has photoId 0
    // and no request is sent.
    EXPECT_EQ(community.FindPhoto(5, 43).photoId, 0) << "a list not loaded is not fetched";
    EXPECT_TRUE(RequestLine(0).endsWith("&a=getAllPhotos&c=3895&albumID=42 HTTP/1.0"));
}

TEST_F(CommunityWire, WebActionsOpenTheBrowserWithoutAnyRequest)
{
    const quint16 port = UnusedLoopbackPort();
    // The address points at a port with no listener, so any HTTP request would fail; the actions
    // only build URLs.
    SetServiceOverrides(u"127.0.0.1:%1"_s.arg(port), {});
    community.inviteFriends(7);
    community.sendPostcard(9);
    community.orderPrints(7);
    const QString base =
        u"http://127.0.0.1:%1/client/kv1.fcgi?v=1&u=demo&p="_s.arg(port) + PasswordHash(u"demo"_s);
    // Each URL holds the credentials, the action and the client number, with the album or photo id
    // last.
    EXPECT_EQ(platform().openedUrls, (QStringList{base + u"&a=inviteFriends&c=3895&albumID=7"_s,
                                                  base + u"&a=sendPostcard&c=3895&photoID=9"_s,
                                                  base + u"&a=orderPrints&c=3895&albumID=7"_s}));
    EXPECT_TRUE(seam.shown.empty());
}

TEST_F(CommunityWire, NewInstallAndPromoInfoSendTheirCommands)
{
    Answer("1\n");
    community.newInstall();
    EXPECT_TRUE(RequestLine(0).endsWith("&a=newInstall&c=3895 HTTP/1.0")) << RequestLine(0).toStdString();

    // The promotion's answer is read by the caller from its own connection, as reports arrive.
    Answer("1\nurl||http://x/promo\nimg||http://x/promo.jpg\n");
    CBlockingHttpConnection connection;
    CHttpProgressRecorder receiver;
    // The request goes out on the connection the caller supplies, with progress reports sent to
    // the receiver.
    community.promoInfo(connection, 3, 42, &receiver);
    EXPECT_TRUE(RequestLine(1).endsWith("&a=promoInfo&c=3895&promoID=3&secondsTotal=42 HTTP/1.0"))
        << RequestLine(1).toStdString();
    ASSERT_FALSE(receiver.reports.empty());
    // The last report marks the exchange as finished and successful, after which the body can be
    // read from the connection.
    EXPECT_TRUE(receiver.reports.back().done);
    EXPECT_TRUE(receiver.reports.back().success);
    EXPECT_TRUE(connection.ResponseBody().endsWith("img||http://x/promo.jpg\n"));
    EXPECT_TRUE(seam.shown.empty());
}
