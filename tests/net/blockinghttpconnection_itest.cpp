/*
 * Integration tests for the blocking HTTP connection, whose Request performs the whole exchange
 * before returning, run against the scripted loopback server. The fixture's single connection
 * object is re-prepared from test to test and from case to case, so each case relies on Prepare
 * starting afresh on a used object. The checks cover the exact bytes of GET, proxied GET and
 * multipart POST requests, and header parsing wherever the response is cut. They also cover
 * progress reports and windows, the body ceiling, caching of GETs only, cancel and time-out,
 * refusal of urls with line breaks or NUL, and that no other Qt events run while an exchange is
 * under way.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "net/blockinghttpconnection.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Script = CScriptedServer::Script;

namespace {

// Tests that need a fresh object, or several, declare their own CBlockingHttpConnection next to
// this one.
class BlockingHttp : public AlbrevoTest {
protected:
    // A GET of a path on the server, reported to the recorder.
    void PrepareGet(const QString& path, int cacheLifetime = 0)
    {
        connection.Prepare(CHttpConnection::kGet, server.Url(path), u"Fetching"_s, cacheLifetime, &recorder,
                           -1);
    }
    // Runs a direct request with no proxy; the two flags ask for the progress window while
    // receiving and while uploading, as the window tests below show.
    bool Run(bool showProgressWindow = false, bool showUploadProgress = false)
    {
        return connection.Request(false, QString(), 0, showProgressWindow, showUploadProgress);
    }
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        // Places test files in a files directory under the fixture's root.
        return WriteTestFile(Root() + u"/files"_s, name, bytes);
    }
    QByteArray Request(int index = 0)
    {
        // Waits until the connection with that index has arrived, counted in the order the server
        // accepted them, and returns what it received.
        EXPECT_TRUE(server.WaitForConnections(index + 1));
        return server.Received(index);
    }

    CFakeUserInteraction ui;
    CScriptedServer server;
    CHttpProgressRecorder recorder;
    CBlockingHttpConnection connection;
};

TEST_F(BlockingHttp, GetToAHostWithPortSendsTheExactRequestAndReadsTheBody)
{
    server.Respond(CScriptedServer::Response("Status=OK\nkey=value\n", {"Content-Type: text/plain"}));
    PrepareGet(u"/client/kv1.fcgi?c=login&u=me"_s);
    // Host is known right after Prepare and includes the port, just like server.Host().
    EXPECT_EQ(connection.Host(), server.Host());

    EXPECT_TRUE(Run());

    // A GET is exactly the request line, User-Agent and a Host line with the port, then the blank
    // line.
    EXPECT_EQ(Request(), "GET /client/kv1.fcgi?c=login&u=me HTTP/1.0\r\n"
                         "User-Agent: VelmoraNetClient/1.0\r\n"
                         "Host: 127.0.0.1:" +
                             QByteArray::number(server.Port()) + "\r\n\r\n");
    EXPECT_TRUE(connection.Success());
    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Cancelled());
    EXPECT_EQ(connection.ResponseBody(), "Status=OK\nkey=value\n"_ba);
    // The kept header is lower-cased, with its lines joined by CR LF and without the blank line
    // that ended it.
    EXPECT_EQ(connection.ResponseHeader(), "http/1.0 200 ok\r\ncontent-type: text/plain"_ba);
    // One wait cursor was shown, and a depth back at 0 means it was taken down again.
    EXPECT_EQ(ui.waitCursorShows, 1);
    EXPECT_EQ(ui.waitCursorDepth, 0);
}

TEST_F(BlockingHttp, AHostNameIsLookedUpAndItsAddressesTried)
{
    // "localhost" may name ::1 before 127.0.0.1, where only the latter listens.
    server.Respond(CScriptedServer::Response("found"));
    const QString url = u"http://localhost:%1/named"_s.arg(server.Port());
    connection.Prepare(CHttpConnection::kGet, url, u"Fetching"_s, 0, &recorder, -1);

    EXPECT_TRUE(Run());

    EXPECT_EQ(connection.ResponseBody(), "found"_ba);
    // The Host line keeps the name as written, not the address that was connected to.
    EXPECT_TRUE(Request().contains("\r\nHost: localhost:" + QByteArray::number(server.Port()) + "\r\n"));
}

TEST_F(BlockingHttp, ThroughAProxyTheTargetIsAbsoluteAndTheHostLineNamesTheUrlsHost)
{
    // The scripted server stands in for the proxy and records what it was asked.
    server.Respond(CScriptedServer::Response("picture"));
    // The url's own host is never contacted; the proxy arguments to Request send the connection to
    // the scripted server.
    connection.Prepare(CHttpConnection::kGet, u"http://pics.example.com/albums/1/a.jpg"_s, u"Fetching a"_s, 0,
                       &recorder, 7);

    EXPECT_TRUE(connection.Request(true, u"127.0.0.1"_s, server.Port(), false, false));

    // Through a proxy, the request line carries the whole url, and the Host line has no port
    // because the url gave none.
    EXPECT_EQ(Request(), "GET http://pics.example.com/albums/1/a.jpg HTTP/1.0\r\n"
                         "User-Agent: VelmoraNetClient/1.0\r\n"
                         "Host: pics.example.com\r\n\r\n"_ba);
    EXPECT_TRUE(connection.ViaProxy());
    EXPECT_EQ(connection.ResponseBody(), "picture"_ba);
    // Tag 7 from Prepare is kept.
    EXPECT_EQ(connection.Tag(), 7);
}

TEST_F(BlockingHttp, PostSendsFieldsInTheirOrderThenFilesInPiecesWithSentProgress)
{
    QByteArray photo(5000, 'p');
    // The NUL byte makes the comparison fail if the file part is cut short at the first NUL.
    photo[0] = '\0';
    // The apostrophe in the name is left out of the filename parameter, as checked below.
    const QString photoPath = WriteFile(u"photo's.jpg"_s, photo);
    connection.Prepare(CHttpConnection::kPost, server.Url(u"/client/clientUpload.cgi"_s),
                       u"Uploading Sunset"_s, 0, &recorder, -1);
    connection.SetFormField(u"v"_s, u"1.0"_s);
    connection.SetFormField(u"u"_s, u"member"_s);
    connection.SetFormField(u"t"_s, u"first"_s);
    // Setting u again replaces its value but keeps its place between v and t.
    connection.SetFormField(u"u"_s, u"replaced"_s);
    connection.AddFilePart(photoPath, u"photo"_s, CHttpConnection::ImageJpeg);
    server.Respond(CScriptedServer::Response("Status=OK"));

    EXPECT_TRUE(Run());

    QByteArray body;
    // Rebuilds the body the connection must have sent, from the same fields in their kept order
    // and the same file.
    ASSERT_TRUE(BuildMultipartBody({{u"v"_s, u"1.0"_s}, {u"u"_s, u"replaced"_s}, {u"t"_s, u"first"_s}},
                                   {{photoPath, u"photo"_s, 2}}, body));
    EXPECT_TRUE(body.contains("filename=\"" + QString(photoPath).remove(u'\'').toUtf8() + "\""));
    // The boundary is fixed, and Content-Length counts the whole multipart body.
    EXPECT_EQ(Request(), "POST /client/clientUpload.cgi HTTP/1.0\r\n"
                         "User-Agent: VelmoraNetClient/1.0\r\n"
                         "Host: " +
                             server.Host().toUtf8() +
                             "\r\n"
                             "Content-Type: multipart/form-data; boundary=7d012231wpdif078e\r\n"
                             "Content-Length: " +
                             QByteArray::number(body.size()) + "\r\n\r\n" + body);
    EXPECT_EQ(connection.ResponseBody(), "Status=OK"_ba);

    // One report per 2048-byte piece, then the answer with its length reset for receiving.
    QStringList sent;
    const qsizetype total = body.size();
    // One expected status per 2048-byte piece, with the percentage and the kb truncated; a
    // 7000-byte body, for example, would give 29%, 58%, 87% and 100% of 6kb.
    for (qsizetype done = 0; done < total;) {
        done = std::min<qsizetype>(done + 2048, total);
        sent.append(u"Uploading Sunset...Sent %1% of %2kb"_s.arg(done * 100 / total).arg(total / 1024));
    }
    const QStringList statuses = recorder.Statuses();
    // At least Connecting, the sent reports, one receiving report and Ready.
    ASSERT_GE(statuses.size(), sent.size() + 3);
    EXPECT_EQ(statuses.first(), u"Uploading Sunset...Connecting"_s);
    EXPECT_EQ(statuses.mid(1, sent.size()), sent);
    // reports[0] is Connecting, so reports[1] is the first piece, carrying the whole body's size.
    EXPECT_EQ(recorder.reports[1].contentLength, total);
    EXPECT_EQ(recorder.reports[sent.size() + 1].contentLength, 0);
    EXPECT_EQ(statuses.last(), u"Ready"_s);
}

TEST_F(BlockingHttp, EveryAttemptBuildsTheFormAfresh)
{
    const QString file = WriteFile(u"a.txt"_s, "text"_ba);
    // Reports are optional: a null receiver is allowed.
    connection.Prepare(CHttpConnection::kPost, server.Url(u"/up"_s), u"Up"_s, 0, nullptr, -1);
    connection.SetFormField(u"a"_s, u"1"_s);
    connection.AddFilePart(file, u"f"_s, CHttpConnection::TextPlain);
    EXPECT_TRUE(Run());
    // Between the runs, the second attempt must rebuild the form from the stored field and file
    // rather than add to the first body, so both requests match byte for byte and field a appears
    // once.
    connection.Reset();
    EXPECT_TRUE(Run());
    EXPECT_EQ(Request(0), Request(1));
    EXPECT_EQ(Request(1).count("name=\"a\""), 1);
}

TEST_F(BlockingHttp, APostWhoseFormCannotBeBuiltSendsNothing)
{
    // A file past the upload limit is refused by its size, before a byte of it is read: the test
    // file is sparse and takes no room.
    const QString tooLarge = WriteFile(u"huge.jpg"_s, QByteArray());
    // One byte over kMaxFilePartBytes.
    ASSERT_TRUE(QFile::resize(tooLarge, kMaxFilePartBytes + 1));
    // A missing file and a file over the limit must each fail before anything is sent.
    const QString files[] = {Root() + u"/missing.jpg"_s, tooLarge};
    int index = 0;
    for (const QString& file : files) {
        CBlockingHttpConnection post;
        post.Prepare(CHttpConnection::kPost, server.Url(u"/up"_s), u"Up"_s, 0, nullptr, -1);
        post.AddFilePart(file, u"f"_s, CHttpConnection::ImageJpeg);
        EXPECT_FALSE(post.Request(false, QString(), 0, false, false)) << file.toStdString();
        EXPECT_TRUE(post.Done());
        EXPECT_FALSE(post.Success());
        // Nothing of the request reached the server in this case.
        EXPECT_TRUE(Request(index++).isEmpty()) << file.toStdString();
    }
}

TEST_F(BlockingHttp, AUrlWithALineBreakOrNulIsNeverSent)
{
    // The url is written into the request as it stands: a line break in it would end the request
    // line early and pass the rest off as header lines of its own.
    const QString good = server.Url(u"/client/kv1.fcgi?c=getAllAlbums&user=ann"_s);
    struct Case {
        const char* what;
        QString url;
        bool viaProxy;
    };
    const Case cases[] = {
        {"LF in the path", server.Url(u"/client/kv1.fcgi?user=ann\nX-Injected: 1"_s), false},
        {"CR LF in the path", server.Url(u"/client/kv1.fcgi?user=ann\r\nX-Injected: 1"_s), false},
        {"CR in the path", server.Url(u"/client/kv1.fcgi?user=ann\rb"_s), false},
        {"NUL in the path", server.Url(u"/client/kv1.fcgi?user=ann"_s) + QChar(u'\0') + u"b"_s, false},
        {"LF in the host", u"http://"_s + server.Host() + u"\nX-Injected: 1/x"_s, false},
        {"LF in the path through a proxy", server.Url(u"/x\ny"_s), true},
        {"LF in a url that does not split", u"a\n/x"_s, false},
    };
    for (const Case& c : cases) {
        recorder.reports.clear();
        // A good url first, so that a url that does not split finds its host and path to keep.
        connection.Prepare(CHttpConnection::kGet, good, u"Fetching"_s, 0, &recorder, -1);
        connection.Prepare(CHttpConnection::kGet, c.url, u"Fetching"_s, 0, &recorder, -1);
        // Refused through a proxy as well, where the url would go whole into the request line.
        EXPECT_FALSE(connection.Request(c.viaProxy, u"127.0.0.1"_s, server.Port(), false, false)) << c.what;
        EXPECT_TRUE(connection.Done()) << c.what;
        EXPECT_FALSE(connection.Success()) << c.what;
        // A refused url still reports Connecting and then Ready, with nothing in between.
        EXPECT_EQ(recorder.Statuses(), (QStringList{u"Fetching...Connecting"_s, u"Ready"_s})) << c.what;
    }
    // Not even a form goes out, and nothing was answered from the cache for the host and path the
    // good url left.
    ASSERT_TRUE(NetCache().Store(server.Host() + u"/cached"_s, "kept"_ba, 5));
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/cached"_s), u"Fetching"_s, 0, nullptr, -1);
    // This url does not split, so the host and path of /cached are kept; Run must still fail with
    // an empty body, so the refusal comes before any cache answer.
    connection.Prepare(CHttpConnection::kGet, u"a\n/x"_s, u"Fetching"_s, 0, nullptr, -1);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(connection.ResponseBody().isEmpty());
    // A POST with a line break in its path fails as well.
    connection.Prepare(CHttpConnection::kPost, server.Url(u"/up\r\nX: 1"_s), u"Up"_s, 0, nullptr, -1);
    connection.SetFormField(u"a"_s, u"1"_s);
    EXPECT_FALSE(Run());
    // None of the refused urls opened a connection.
    EXPECT_EQ(server.ConnectionCount(), 0);

    // The same connection still sends a good url afterwards.
    connection.Prepare(CHttpConnection::kGet, good, u"Fetching"_s, 0, nullptr, -1);
    // The refusals leave nothing behind: the good url goes out as the first connection.
    EXPECT_TRUE(Run());
    EXPECT_EQ(server.ConnectionCount(), 1);
}

TEST_F(BlockingHttp, TheHeaderEndIsFoundWhereverTheResponseIsCut)
{
    const QByteArray header = "HTTP/1.0 200 OK\r\nContent-Length: 11";
    const QByteArray response = header + "\r\n\r\nhello world";
    // A header so long that its end straddles the first 4096-byte receive, whatever the timing.
    QByteArray longHeader = "HTTP/1.0 200 OK\r\nX-Pad: ";
    // Pads the header to 4094 bytes, so its closing CR LF CR LF takes bytes 4094 to 4097 and
    // crosses the 4096 mark.
    longHeader.append(4094 - longHeader.size(), 'x');
    // end is where the closing CR LF CR LF starts; cuts at end through end+4 split the response
    // before, inside and right after it, and one case cuts three times.
    const qsizetype end = header.size();
    struct Case {
        QByteArray response;
        std::vector<qsizetype> cuts;
    };
    const Case cases[] = {
        {response, {}},
        {response, {end}},
        {response, {end + 1}},
        {response, {end + 2}},
        {response, {end + 3}},
        {response, {end + 4}},
        {response, {5, end + 2, end + 6}},
        {longHeader + "\r\n\r\nhello world", {}},
    };
    int index = 0;
    for (const Case& c : cases) {
        server.Respond(Script().SendSplit(c.response, c.cuts));
        PrepareGet(u"/cut"_s);
        // Every cut must still yield the complete body with the header marked complete.
        EXPECT_TRUE(Run()) << index;
        EXPECT_EQ(connection.ResponseBody(), "hello world"_ba) << index;
        EXPECT_TRUE(connection.HeaderComplete()) << index;
        ++index;
    }
}

TEST_F(BlockingHttp, ReceivedProgressWithAndWithoutAKnownLength)
{
    const QByteArray body(3000, 'b');
    struct Case {
        QByteArray line;
        qint64 contentLength;
        QString lastStatus;
        int lastPosition;
    };
    // The header name matches regardless of case, but without a space after the colon no length is
    // taken and it stays -1; with 3000 bytes known, the status ends at 100% of 2 kb, since
    // 3000/1024 truncates to 2.
    const Case cases[] = {
        {"X-None: 1", -1, u"Fetching...Received 2 kb"_s, 0},
        {"CONTENT-LENGTH: 3000", 3000, u"Fetching...Received 100% of 2 kb"_s, 100},
        {"Content-Length:3000", -1, u"Fetching...Received 2 kb"_s, 0},
    };
    for (const Case& c : cases) {
        recorder.reports.clear();
        // Cut after 100 bytes, so receiving produces more than one report.
        server.Respond(Script().SendSplit(CScriptedServer::Response(body, {c.line}), {100}));
        PrepareGet(u"/progress"_s);
        // Run(true) asks for the progress window while receiving.
        EXPECT_TRUE(Run(true));
        EXPECT_EQ(connection.ContentLength(), c.contentLength) << c.line.toStdString();
        const QStringList statuses = recorder.Statuses();
        ASSERT_GE(statuses.size(), 3);
        // The report just before Ready holds the last receiving status.
        EXPECT_EQ(statuses[statuses.size() - 2], c.lastStatus) << c.line.toStdString();
        EXPECT_EQ(statuses.last(), u"Ready"_s);
        EXPECT_TRUE(recorder.reports.back().done);
        const CFakeUserInteraction::ProgressRecord& window = ui.progressWindows.back();
        // The receive window has an empty caption and is closed once the exchange returns.
        EXPECT_EQ(window.caption, QString());
        EXPECT_FALSE(window.open);
        ASSERT_FALSE(window.positions.isEmpty());
        EXPECT_EQ(window.positions.last(), c.lastPosition) << c.line.toStdString();
        if (c.contentLength < 0) {
            // Without a known length, the window never moves from position 0.
            EXPECT_EQ(window.positions.count(0), window.positions.size());
        }
    }
}

TEST_F(BlockingHttp, AnyStatusIsData)
{
    server.Respond(CScriptedServer::Response("Error=Service down", {}, "HTTP/1.0 503 Service Unavailable"));
    PrepareGet(u"/x"_s);
    // A 503 still succeeds: Run's result says that an answer came, not what its status was.
    EXPECT_TRUE(Run());
    EXPECT_EQ(connection.ResponseBody(), "Error=Service down"_ba);
}

TEST_F(BlockingHttp, ALargeBodyArrivesWhole)
{
    QByteArray body(3 * 1024 * 1024 + 17, '\0');
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A varying byte pattern, so a misplaced or repeated chunk changes the content.
        body[i] = static_cast<char>(i * 7 + i / 4096);
    }
    server.Respond(CScriptedServer::Response(body, {"Content-Length: " + QByteArray::number(body.size())}));
    PrepareGet(u"/big"_s);
    EXPECT_TRUE(Run());
    EXPECT_TRUE(connection.ResponseBody() == body);
    // Transferred counts body bytes only.
    EXPECT_EQ(connection.Transferred(), body.size());
}

TEST_F(BlockingHttp, BrokenAnswersEndWithoutSuccess)
{
    const QByteArray full = CScriptedServer::Response("0123456789", {"Content-Length: 10"});
    struct Case {
        const char* what;
        Script script;
    };
    // Each case leaves the answer incomplete or breaks a limit; the lifetime of 30 would cache any
    // success, so the cache must stay empty.
    const Case cases[] = {
        {"reset in the body", Script().Send(full.left(full.size() - 4)).Pause(50ms).Reset()},
        {"reset in a body of unknown length",
         Script().Send("HTTP/1.0 200 OK\r\n\r\n0123456789").Pause(50ms).Reset()},
        {"closed before the declared length", Script().Send(full.left(full.size() - 4))},
        {"closed inside the header", Script().Send("HTTP/1.0 200 OK\r\nContent-Le")},
        {"closed without a byte", Script()},
        {"reset before a byte", Script().Reset()},
        {"header past 64 KiB",
         Script().Send("HTTP/1.0 200 OK\r\nX: " + QByteArray(70000, 'h') + "\r\n\r\nbody")},
    };
    for (const Case& c : cases) {
        server.Respond(c.script);
        PrepareGet(u"/broken"_s, 30);
        EXPECT_FALSE(Run()) << c.what;
        EXPECT_TRUE(connection.Done()) << c.what;
        EXPECT_FALSE(connection.Success()) << c.what;
        QByteArray cached;
        // The cache key is the host with its port, followed by the path.
        EXPECT_FALSE(NetCache().Lookup(connection.Host() + u"/broken"_s, cached)) << c.what;
    }
}

TEST_F(BlockingHttp, ABodyPastItsCeilingEndsTheExchangeAndIsDropped)
{
    constexpr qint64 kCeiling = 100000;
    const QByteArray atCeiling(kCeiling, 'c');
    const QByteArray declared = "Content-Length: " + QByteArray::number(kCeiling + 1);
    // Exactly the ceiling succeeds and is cached; one byte more fails, whether it is reached
    // across reads, in the first read, past a smaller declared length, from a peer that keeps
    // sending, or through the declared length alone.
    struct Case {
        const char* what;
        Script script;
        bool success;
    };
    // The peers that go on sending after their answer keep the time-out from ever running out: only
    // the ceiling ends those exchanges.
    const Case cases[] = {
        {"exactly the ceiling", Script().Send(CScriptedServer::Response(atCeiling)), true},
        {"one byte past it", Script().Send(CScriptedServer::Response(atCeiling + "c")), false},
        {"past it in the first chunk",
         Script().Send(CScriptedServer::Response(QByteArray(kCeiling + 1, 'c'))), false},
        {"more than the declared length, past it",
         Script().Send(CScriptedServer::Response(atCeiling + atCeiling, {"Content-Length: 10"})).Pause(20s),
         false},
        {"a peer that keeps sending",
         Script().Send("HTTP/1.0 200 OK\r\n\r\n").Send(atCeiling).Send(atCeiling).Pause(20s), false},
        {"a declared length past it",
         Script().Send("HTTP/1.0 200 OK\r\n" + declared + "\r\n\r\nc").Pause(20s), false},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString path = u"/endless/%1"_s.arg(index++);
        server.Respond(c.script);
        PrepareGet(path, 30);
        connection.SetMaxBody(kCeiling);
        EXPECT_EQ(Run(), c.success) << c.what;
        EXPECT_TRUE(connection.Done()) << c.what;
        // A failed case drops even the bytes that were received before the ceiling was passed.
        EXPECT_EQ(connection.ResponseBody().size(), c.success ? kCeiling : 0) << c.what;
        QByteArray cached;
        EXPECT_EQ(NetCache().Lookup(connection.Host() + path, cached), c.success) << c.what;
    }
    // The tiniest ceiling also holds while the header still arrives with the body's first bytes.
    server.Respond(CScriptedServer::Response("body"));
    PrepareGet(u"/tiny"_s);
    connection.SetMaxBody(3);
    EXPECT_FALSE(Run());
}

TEST_F(BlockingHttp, MoreThanTheDeclaredLengthIsKept)
{
    // Ten bytes against a declared length of 4: reading goes on to the close and keeps everything.
    server.Respond(CScriptedServer::Response("0123456789", {"Content-Length: 4"}));
    PrepareGet(u"/more"_s);
    EXPECT_TRUE(Run());
    EXPECT_EQ(connection.ResponseBody(), "0123456789"_ba);
}

TEST_F(BlockingHttp, ASuccessfulGetIsCachedAndTheNextOneOpensNoSocket)
{
    server.Respond(CScriptedServer::Response("jpeg bytes"));
    PrepareGet(u"/thumbs/1.jpg"_s, 60);
    EXPECT_TRUE(Run());
    // One connection so far, the one that stored the answer.
    ASSERT_TRUE(server.WaitForConnections(1));

    CBlockingHttpConnection again;
    // A separate recorder, so that only reports from the cached GET are counted.
    CHttpProgressRecorder quiet;
    again.Prepare(CHttpConnection::kGet, server.Url(u"/thumbs/1.jpg"_s), u"Fetching"_s, 60, &quiet, -1);
    // A progress window is asked for, yet the cache hit shows none and reports nothing.
    EXPECT_TRUE(again.Request(false, QString(), 0, true, false));
    EXPECT_EQ(again.ResponseBody(), "jpeg bytes"_ba);
    EXPECT_TRUE(again.Done());
    // Still one connection: the cache answered without a socket.
    EXPECT_EQ(server.ConnectionCount(), 1);
    EXPECT_TRUE(quiet.reports.empty());
    EXPECT_TRUE(ui.progressWindows.empty());
}

TEST_F(BlockingHttp, LargeBodiesOneAfterAnotherStayIntact)
{
    // The memory of a large body is kept for the next one; a body a caller still holds is never reused.
    const QByteArray first(3 * 1024 * 1024, 'a');
    const QByteArray second(2 * 1024 * 1024 + 5, 'b');
    server.Respond(CScriptedServer::Response(first, {"Content-Length: " + QByteArray::number(first.size())}));
    server.Respond(
        CScriptedServer::Response(second, {"Content-Length: " + QByteArray::number(second.size())}));
    PrepareGet(u"/large/1"_s);
    ASSERT_TRUE(Run());
    // This copy must still hold the first body after the second Run.
    const QByteArray held = connection.ResponseBody();
    PrepareGet(u"/large/2"_s);
    ASSERT_TRUE(Run());
    EXPECT_EQ(held, first);
    EXPECT_EQ(connection.ResponseBody(), second);

    CBlockingHttpConnection another;
    another.Prepare(CHttpConnection::kGet, server.Url(u"/large/3"_s), u"Fetching"_s, 0, nullptr, -1);
    ASSERT_TRUE(another.Request(false, QString(), 0, false, false));
    // A different connection object gets the second answer too, and the held first body still
    // stands.
    EXPECT_EQ(another.ResponseBody(), second);
    EXPECT_EQ(held, first);
}

TEST_F(BlockingHttp, AnErrorPageIsDataButNeverCached)
{
    // Every status makes Run succeed, but only the 204 and 200 answers are stored; 404, 503 and
    // 302 come back as data and are never cached.
    const std::pair<QByteArray, bool> cases[] = {
        {"HTTP/1.0 404 Not Found", false}, {"HTTP/1.0 503 Service Unavailable", false},
        {"HTTP/1.0 302 Found", false},     {"HTTP/1.1 204 No Content", true},
        {"HTTP/1.0 200 OK", true},
    };
    int index = 0;
    for (const auto& [statusLine, cached] : cases) {
        const QString path = u"/status/%1.jpg"_s.arg(index++);
        server.Respond(CScriptedServer::Response("page", {}, statusLine));
        PrepareGet(path, 60);
        EXPECT_TRUE(Run()) << statusLine.toStdString();
        EXPECT_EQ(connection.ResponseBody(), "page"_ba);
        QByteArray body;
        EXPECT_EQ(NetCache().Lookup(connection.Host() + path, body), cached) << statusLine.toStdString();
    }
}

TEST_F(BlockingHttp, ACacheHitOpensNoSocketButAPostIgnoresTheCache)
{
    // Nothing listens on this port: only the cache can answer.
    const QString host = u"127.0.0.1:"_s + QString::number(UnusedLoopbackPort());
    ASSERT_TRUE(NetCache().Store(host + u"/a.jpg"_s, "from the cache"_ba, 5));
    connection.Prepare(CHttpConnection::kGet, u"http://"_s + host + u"/a.jpg"_s, u"Fetching"_s, 0, &recorder,
                       -1);
    // Run succeeds with no server listening, so the answer came from the cache, and a cache hit
    // sends no report.
    EXPECT_TRUE(Run());
    EXPECT_EQ(connection.ResponseBody(), "from the cache"_ba);
    EXPECT_TRUE(recorder.reports.empty());

    // A POST to the same url skips the cache and fails on the dead port.
    connection.Prepare(CHttpConnection::kPost, u"http://"_s + host + u"/a.jpg"_s, u"Posting"_s, 0, &recorder,
                       -1);
    EXPECT_FALSE(Run());
    EXPECT_TRUE(connection.ResponseBody().isEmpty());
}

TEST_F(BlockingHttp, OnlyALifetimeAboveZeroStoresTheAnswer)
{
    server.Respond(CScriptedServer::Response("answer"));
    // A lifetime of 0 leaves even a successful answer out of the cache.
    PrepareGet(u"/nocache"_s, 0);
    EXPECT_TRUE(Run());
    QByteArray cached;
    EXPECT_FALSE(NetCache().Lookup(connection.Host() + u"/nocache"_s, cached));
}

TEST_F(BlockingHttp, CancelDuringTheUploadStopsAtThatPiece)
{
    const QString file = WriteFile(u"big.jpg"_s, QByteArray(10000, 'j'));
    connection.Prepare(CHttpConnection::kPost, server.Url(u"/up"_s), u"Uploading"_s, 0, &recorder, -1);
    connection.AddFilePart(file, u"photo"_s, CHttpConnection::ImageJpeg);
    // The third check of the progress window cancels.
    ui.CancelProgressAtCheck(3);

    // Run(false, true) asks for the upload window.
    EXPECT_FALSE(Run(false, true));

    EXPECT_TRUE(connection.Cancelled());
    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Success());
    ASSERT_EQ(ui.progressWindows.size(), 1u);
    const CFakeUserInteraction::ProgressRecord& window = ui.progressWindows[0];
    // The upload window has its own caption and a range of 0 to 100.
    EXPECT_EQ(window.caption, u"Uploading Data"_s);
    EXPECT_EQ(window.low, 0);
    EXPECT_EQ(window.high, 100);
    EXPECT_EQ(window.checks, 3);
    EXPECT_FALSE(window.open);
    EXPECT_EQ(window.statuses.first(), u"Uploading...Connecting"_s);
    ASSERT_EQ(window.positions.size(), 2);
    const QByteArray request = Request();
    const qsizetype headerEnd = request.indexOf("\r\n\r\n") + 4;
    const qsizetype lengthAt = request.indexOf("Content-Length: ") + 16;
    // Reads the declared total from the Content-Length header of the request that was sent.
    const qsizetype total = request.mid(lengthAt, request.indexOf('\r', lengthAt) - lengthAt).toLongLong();
    // More than four pieces, so cancelling at the third check leaves some of the body unsent.
    ASSERT_GT(total, 4 * 2048);
    // The first position is the percentage after one 2048-byte piece, truncated by integer
    // division.
    EXPECT_EQ(window.positions[0], 2048 * 100 / total);
    // The server got the header and exactly the three pieces sent before Cancel.
    EXPECT_EQ(request.size() - headerEnd, 3 * 2048);
    EXPECT_EQ(recorder.Statuses().last(), u"Ready"_s);
}

TEST_F(BlockingHttp, CancelWhileReceivingEndsTheExchangeAndCachesNothing)
{
    // Five chunks of the body, a pause after each, so that every chunk is a check of its own.
    const QByteArray body(5 * 4096, 'b');
    const QByteArray full =
        CScriptedServer::Response(body, {"Content-Length: " + QByteArray::number(body.size())});
    Script script;
    const qsizetype headerSize = full.size() - body.size();
    script.Send(full.left(headerSize));
    for (qsizetype at = headerSize; at < full.size(); at += 4096) {
        script.Pause(20ms).Send(full.mid(at, 4096));
    }
    server.Respond(script);
    PrepareGet(u"/cancelled"_s, 30);
    // Cancels at the second check, while the body is still arriving.
    ui.CancelProgressAtCheck(2);

    EXPECT_FALSE(Run(true, false));

    EXPECT_TRUE(connection.Cancelled());
    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Success());
    // Only part of the body had arrived when the exchange ended.
    EXPECT_LT(connection.ResponseBody().size(), body.size());
    ASSERT_EQ(ui.progressWindows.size(), 1u);
    EXPECT_EQ(ui.progressWindows[0].checks, 2);
    EXPECT_FALSE(ui.progressWindows[0].open);
    QByteArray cached;
    EXPECT_FALSE(NetCache().Lookup(connection.Host() + u"/cancelled"_s, cached));
}

TEST_F(BlockingHttp, APeerThatGoesAwayDuringTheUploadFailsIt)
{
    // Large enough that sending cannot finish before the peer, which never reads the request, goes
    // away.
    const QString file = WriteFile(u"big.jpg"_s, QByteArray(4 * 1024 * 1024, 'j'));
    // One peer resets and the other closes, both without reading the request.
    const Script scripts[] = {Script().WithoutReadingRequest().Reset(), Script().WithoutReadingRequest()};
    for (const Script& script : scripts) {
        server.Respond(script);
        CBlockingHttpConnection upload;
        upload.Prepare(CHttpConnection::kPost, server.Url(u"/up"_s), u"Up"_s, 0, nullptr, -1);
        upload.AddFilePart(file, u"photo"_s, CHttpConnection::ImageJpeg);
        EXPECT_FALSE(upload.Request(false, QString(), 0, false, false));
        EXPECT_TRUE(upload.Done());
        EXPECT_FALSE(upload.Success());
    }
}

TEST_F(BlockingHttp, TheUploadWindowShowsOnlyWhenAskedWhileTheMainWindowIsActive)
{
    const QString file = WriteFile(u"a.jpg"_s, QByteArray(3000, 'j'));
    struct Case {
        bool active;
        bool asked;
        size_t windows;
    };
    // A window appears only when the main window is active and upload progress was asked for; each
    // case uses a fresh connection.
    for (const Case c : {Case{true, true, 1}, Case{false, true, 0}, Case{true, false, 0}}) {
        ui.progressWindows.clear();
        ui.mainWindowActive = c.active;
        CBlockingHttpConnection upload;
        upload.Prepare(CHttpConnection::kPost, server.Url(u"/up"_s), u"Up"_s, 0, nullptr, -1);
        upload.AddFilePart(file, u"photo"_s, CHttpConnection::ImageJpeg);
        EXPECT_TRUE(upload.Request(false, QString(), 0, false, c.asked));
        EXPECT_EQ(ui.progressWindows.size(), c.windows);
    }
}

TEST_F(BlockingHttp, ASilentPeerTimesOutWithoutSuccess)
{
    const Script silent[] = {
        Script().Pause(20s),
        Script().Send("HTTP/1.0 200 OK\r\n\r\npart").Pause(20s),
    };
    for (const Script& script : silent) {
        server.Respond(script);
        PrepareGet(u"/slow"_s, 30);
        // 300 ms against a 20 s pause: silence before the header and silence after part of the
        // body both time out.
        connection.SetTimeout(300ms);
        ui.repaintCalls = 0;
        EXPECT_FALSE(Run());
        EXPECT_TRUE(connection.Done());
        EXPECT_FALSE(connection.Success());
        // It waited in slices, letting windows repaint between them.
        EXPECT_GE(ui.repaintCalls, 2);
        EXPECT_EQ(recorder.Statuses().last(), u"Ready"_s);
    }
}

TEST_F(BlockingHttp, UnreachableHostsFailTheRequest)
{
    const QString urls[] = {
        u"http://127.0.0.1:"_s + QString::number(UnusedLoopbackPort()) + u"/x"_s,
        u"http://no-such-host.invalid/x"_s,
        // Not split: no host to connect to.
        u"ab/x"_s,
    };
    for (const QString& url : urls) {
        CHttpProgressRecorder reports;
        CBlockingHttpConnection fresh;
        fresh.Prepare(CHttpConnection::kGet, url, u"Verifying user"_s, 0, &reports, -1);
        EXPECT_FALSE(fresh.Request(false, QString(), 0, false, false)) << url.toStdString();
        EXPECT_TRUE(fresh.Done());
        EXPECT_FALSE(fresh.Success());
        // Each failure reports Connecting and then Ready.
        EXPECT_EQ(reports.Statuses(), (QStringList{u"Verifying user...Connecting"_s, u"Ready"_s}));
    }
    // A proxy without a usable port.
    PrepareGet(u"/x"_s);
    // Port 0 is not usable, so nothing reaches the scripted server.
    EXPECT_FALSE(connection.Request(true, u"127.0.0.1"_s, 0, false, false));
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST_F(BlockingHttp, ReportsReachTheReceiverWhileNothingElseRuns)
{
    // Queued work, timers and other events must wait until the exchange has returned.
    bool queuedRan = false;
    // A zero-delay timer and a queued call; either one running would set queuedRan.
    QTimer::singleShot(0, [&] { queuedRan = true; });
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { queuedRan = true; }, Qt::QueuedConnection);
    bool ranDuringReport = false;
    int cursorDuringReports = 1;
    // At every report, records whether queued work had already run and the lowest wait-cursor
    // depth seen.
    recorder.onReport = [&](const CHttpProgressRecorder::Report&) {
        ranDuringReport = ranDuringReport || queuedRan;
        cursorDuringReports = std::min(cursorDuringReports, ui.waitCursorDepth);
    };
    // Cut after 10 bytes with a 150 ms gap, so the exchange waits between reads and sends more
    // than one report.
    server.Respond(Script().SendSplit(CScriptedServer::Response("abc"), {10}, 150ms));
    PrepareGet(u"/x"_s);

    EXPECT_TRUE(Run());

    EXPECT_FALSE(queuedRan);
    EXPECT_FALSE(ranDuringReport);
    // The wait cursor stayed shown through every report.
    EXPECT_EQ(cursorDuringReports, 1);
    ASSERT_GE(recorder.reports.size(), 3u);
    EXPECT_EQ(recorder.reports.front().status, u"Fetching...Connecting"_s);
    EXPECT_FALSE(recorder.reports.front().done);
    EXPECT_EQ(recorder.reports.back().status, u"Ready"_s);
    EXPECT_TRUE(recorder.reports.back().done);
    EXPECT_TRUE(recorder.reports.back().success);
    EXPECT_EQ(recorder.reports.back().connection, &connection);
    // The queued work runs only once the test itself processes events.
    QCoreApplication::processEvents();
    EXPECT_TRUE(queuedRan);
}

TEST_F(BlockingHttp, PrepareKeepsTheHostAndPathOfAUrlThatDoesNotSplit)
{
    PrepareGet(u"/first"_s);
    // A url that does not split leaves Host and Path as the previous Prepare set them.
    connection.Prepare(CHttpConnection::kGet, u"ab/x"_s, u"Again"_s, 0, nullptr, -1);
    EXPECT_EQ(connection.Host(), server.Host());
    EXPECT_EQ(connection.Path(), u"/first"_s);
}

} // namespace
