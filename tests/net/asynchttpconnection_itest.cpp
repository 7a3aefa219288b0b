/*
 * Integration tests for the event-driven HTTP connection, run against a scripted loopback server
 * that hands out its queued scripts in the order it accepts connections. The fixture's
 * Prepare-then-Start pair begins an exchange. WaitDone then spins the Qt event loop until the
 * shared progress recorder holds a done report for that connection, because reports are posted
 * rather than delivered inside Request. The tests cover two exchanges at once, abort, failures,
 * body ceilings, cache hits, reuse of one object from inside its own report, and a receiver
 * destroyed mid-exchange. One plain test checks the socket helper that tells an orderly close from
 * a reset.
 */
#include <array>

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "net/asynchttpconnection.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/loopbacksocket.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Script = CScriptedServer::Script;

namespace {

// Holds the fake user interaction, the scripted server and the recorder that every connection in a
// test reports to; the fake interaction lets tests assert that no progress window or wait cursor
// was used.
class AsyncHttp : public AlbrevoTest {
protected:
    // The cache lifetime defaults to 0; the tests that look in the cache afterwards pass 60.
    void PrepareGet(CAsyncHttpConnection& connection, const QString& path, int cacheLifetime = 0)
    {
        connection.Prepare(CHttpConnection::kGet, server.Url(path), u"Fetching"_s, cacheLifetime, &recorder,
                           -1);
    }
    static bool Start(CAsyncHttpConnection& connection)
    {
        // Starts a direct exchange with no proxy and no progress windows; the result is Request's
        // immediate answer, which is false when the exchange cannot even begin.
        return connection.Request(false, QString(), 0, false, false);
    }
    // Runs the event loop until the connection reported its end.
    bool WaitDone(const CAsyncHttpConnection& connection) const
    {
        // Gives up after 10 seconds and returns false, so the calling ASSERT fails instead of
        // hanging.
        return QTest::qWaitFor([&] { return DoneReported(connection); }, 10000);
    }
    bool DoneReported(const CAsyncHttpConnection& connection) const
    {
        // Scans every report because the recorder is shared and can hold reports for several
        // connections at once, as in TwoExchangesRunAtOnce.
        for (const CHttpProgressRecorder::Report& report : recorder.reports) {
            if (report.connection == &connection && report.done) {
                return true;
            }
        }
        return false;
    }

    // Records progress windows and wait-cursor use; exchanges driven by events are expected to use
    // neither.
    CFakeUserInteraction ui;
    CScriptedServer server;
    // Tests with several cases clear its reports between them, so DoneReports and back() concern
    // only the current connection.
    CHttpProgressRecorder recorder;
};

TEST_F(AsyncHttp, AGetRunsOnEventsAndReportsItsEndOnce)
{
    // The answer is cut at byte 20, so it reaches the connection in at least two pieces.
    server.Respond(
        Script().SendSplit(CScriptedServer::Response("picture bytes", {"Content-Length: 13"}), {20}));
    CAsyncHttpConnection connection;
    PrepareGet(connection, u"/a.jpg"_s, 60);
    QSignalSpy signal(&connection, &CHttpConnection::HttpProgress);

    EXPECT_TRUE(Start(connection));
    // Reports are posted: none has arrived when Request returns.
    EXPECT_TRUE(recorder.reports.empty());
    EXPECT_EQ(signal.count(), 0);
    EXPECT_FALSE(connection.Done());

    ASSERT_TRUE(WaitDone(connection));
    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "picture bytes"_ba);
    EXPECT_EQ(recorder.DoneReports(), 1);
    EXPECT_EQ(recorder.reports.back().status, u"Ready"_s);
    // Every recorder entry matches one emitted HttpProgress signal, so the recorder hears only
    // through that signal.
    EXPECT_EQ(signal.count(), static_cast<qsizetype>(recorder.reports.size()));
    // The GET carries only the request line, User-Agent and Host, then the blank line.
    EXPECT_EQ(server.Received(0), "GET /a.jpg HTTP/1.0\r\nUser-Agent: VelmoraNetClient/1.0\r\nHost: " +
                                      server.Host().toUtf8() + "\r\n\r\n");
    QByteArray cached;
    // With a lifetime of 60, the body was stored under host plus path.
    EXPECT_TRUE(NetCache().Lookup(server.Host() + u"/a.jpg"_s, cached));
    EXPECT_EQ(cached, "picture bytes"_ba);
    // The exchange never opened a window nor waited with the wait cursor.
    EXPECT_TRUE(ui.progressWindows.empty());
    EXPECT_EQ(ui.waitCursorShows, 0);
}

TEST_F(AsyncHttp, TwoExchangesRunAtOnce)
{
    // Each answer is held back long enough for the other connection to be open meanwhile.
    server.Respond(Script().Send("HTTP/1.0 200 OK\r\n\r\n").Pause(300ms).Send("first"));
    server.Respond(Script().Send("HTTP/1.0 200 OK\r\n\r\n").Pause(300ms).Send("second"));
    CAsyncHttpConnection one;
    CAsyncHttpConnection two;
    PrepareGet(one, u"/one"_s);
    PrepareGet(two, u"/two"_s);
    EXPECT_TRUE(Start(one));
    EXPECT_TRUE(Start(two));
    ASSERT_TRUE(WaitDone(one));
    ASSERT_TRUE(WaitDone(two));

    // Both connections were open together, so the second exchange did not wait for the first to
    // end.
    EXPECT_EQ(server.MostAtOnce(), 2);
    // Waits until both requests are recorded before Received(0) is read.
    ASSERT_TRUE(server.WaitForConnections(2));
    // Whichever connection the server took first got the first answer.
    const bool oneFirst = server.Received(0).startsWith("GET /one ");
    EXPECT_EQ(one.ResponseBody(), oneFirst ? "first"_ba : "second"_ba);
    EXPECT_EQ(two.ResponseBody(), oneFirst ? "second"_ba : "first"_ba);
    EXPECT_TRUE(one.Success());
    EXPECT_TRUE(two.Success());
}

TEST_F(AsyncHttp, AbortEndsARunningExchangeAndTellsTheOwner)
{
    // The 20 s pause outlasts every wait in the test, so only Abort can end this exchange.
    server.Respond(Script().Send("HTTP/1.0 200 OK\r\n\r\nstart").Pause(20s).Send("never"));
    CAsyncHttpConnection connection;
    PrepareGet(connection, u"/slow"_s, 60);
    ASSERT_TRUE(Start(connection));
    // Waits for the first body bytes, so Abort hits an exchange in the middle of its body.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.ResponseBody() == "start"_ba; }, 10000));

    connection.Abort();

    // Abort takes effect at once, with Done set and Running cleared before any event is processed;
    // the done report itself still arrives later through the event loop.
    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Success());
    EXPECT_FALSE(connection.Running());
    ASSERT_TRUE(WaitDone(connection));
    EXPECT_EQ(recorder.DoneReports(), 1);
    QByteArray cached;
    // An aborted body is not cached, even with a lifetime of 60.
    EXPECT_FALSE(NetCache().Lookup(server.Host() + u"/slow"_s, cached));

    // Nothing runs any more: a second Abort is not reported.
    const size_t reports = recorder.reports.size();
    connection.Abort();
    // Flushes posted events so that any report a second Abort had posted would be counted.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(recorder.reports.size(), reports);
}

TEST_F(AsyncHttp, FailuresAreReportedAsTheEnd)
{
    struct Case {
        const char* what;
        QString url;
        Script script;
    };
    // The first two cases never reach the scripted server; the other three fail on it in different
    // ways.
    const Case cases[] = {
        {"connect refused", u"http://127.0.0.1:"_s + QString::number(UnusedLoopbackPort()) + u"/x"_s, {}},
        {"unresolvable host", u"http://no-such-host.invalid/x"_s, {}},
        {"silent peer", server.Url(u"/silent"_s), Script().Pause(20s)},
        {"reset in the body", server.Url(u"/reset"_s),
         Script().Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234").Pause(50ms).Reset()},
        {"closed inside the header", server.Url(u"/short"_s), Script().Send("HTTP/1.0 200")},
    };
    for (const Case& c : cases) {
        // Only urls on the scripted server may queue a script; queuing one for the refused or
        // unresolvable case would shift every later answer onto the wrong connection.
        if (c.url.startsWith(server.Url(QString()))) {
            server.Respond(c.script);
        }
        // Cleared per case so that the checks below see only this connection's reports.
        recorder.reports.clear();
        CAsyncHttpConnection connection;
        // 300 ms ends the silent peer long before its 20 s pause or WaitDone's 10 s limit.
        connection.SetTimeout(300ms);
        connection.Prepare(CHttpConnection::kGet, c.url, u"Fetching"_s, 60, &recorder, -1);
        // Whether Request itself fails is not checked; only the single done report that follows
        // matters.
        Start(connection);
        ASSERT_TRUE(WaitDone(connection)) << c.what;
        EXPECT_FALSE(connection.Success()) << c.what;
        EXPECT_EQ(recorder.DoneReports(), 1) << c.what;
        // Even a failed exchange ends with the status Ready.
        EXPECT_EQ(recorder.reports.back().status, u"Ready"_s) << c.what;
    }
}

TEST_F(AsyncHttp, AnAnswerWithoutLengthEndsWithTheStreamWheneverTheCloseComes)
{
    // The orderly close comes at once or a few microseconds after the last bytes, so that now and
    // then it arrives while the connection is between looking at the stream and reading from it.
    // Whenever it comes, it ends a complete answer.
    constexpr int kRounds = 1000;
    // Queues 1000 answers without a length, each body 7 bytes longer than the last with letters
    // cycling; round 3, for example, sends 121 bytes of 'd' and pauses 3 microseconds before
    // closing.
    for (int round = 0; round < kRounds; ++round) {
        const QByteArray body(100 + round * 7, static_cast<char>('a' + round % 26));
        server.Respond(
            Script().Send(CScriptedServer::Response(body)).Pause(std::chrono::microseconds(round % 10)));
    }
    int failed = 0;
    for (int round = 0; round < kRounds; ++round) {
        CAsyncHttpConnection connection;
        PrepareGet(connection, u"/nolength"_s);
        // Each wait on this spy returns at the next HttpProgress signal, so the loop below runs
        // until Done or until 10 s pass without a report.
        QSignalSpy reports(&connection, &CHttpConnection::HttpProgress);
        ASSERT_TRUE(Start(connection));
        // A real event loop, so that every socket event is handled the moment it comes.
        while (!connection.Done() && reports.wait(10000)) {
        }
        ASSERT_TRUE(connection.Done()) << round;
        // Counts failures instead of asserting, so one run tells how many rounds lost or cut their
        // answer.
        if (!connection.Success() || connection.ResponseBody().size() != 100 + round * 7) {
            ++failed;
        }
    }
    EXPECT_EQ(failed, 0);
}

TEST_F(AsyncHttp, ABodyPastItsCeilingEndsTheExchangeAndIsDropped)
{
    // Each peer holds its connection open afterwards: only the ceiling ends these exchanges soon.
    constexpr qint64 kCeiling = 100000;
    // The first peer sends one byte past the ceiling without a length; the second declares 100001
    // bytes, one past the ceiling, and sends a single body byte.
    const Script scripts[] = {
        Script().Send("HTTP/1.0 200 OK\r\n\r\n").Send(QByteArray(kCeiling + 1, 'c')).Pause(20s),
        Script().Send("HTTP/1.0 200 OK\r\nContent-Length: 100001\r\n\r\nc").Pause(20s),
    };
    int index = 0;
    for (const Script& script : scripts) {
        const QString path = u"/large/%1"_s.arg(index++);
        server.Respond(script);
        recorder.reports.clear();
        CAsyncHttpConnection connection;
        connection.SetMaxBody(kCeiling);
        PrepareGet(connection, path, 30);
        ASSERT_TRUE(Start(connection));
        ASSERT_TRUE(WaitDone(connection)) << index;
        EXPECT_FALSE(connection.Success()) << index;
        // Whatever arrived before the ceiling was hit is dropped, and nothing reaches the cache
        // despite the lifetime of 30.
        EXPECT_TRUE(connection.ResponseBody().isEmpty()) << index;
        EXPECT_EQ(recorder.DoneReports(), 1) << index;
        QByteArray cached;
        EXPECT_FALSE(NetCache().Lookup(server.Host() + path, cached)) << index;
    }
}

TEST_F(AsyncHttp, AUrlWithALineBreakIsNeverSentButItsEndIsReported)
{
    CAsyncHttpConnection connection;
    // The CR LF inside the path would begin a header line of its own if it were written into the
    // request.
    PrepareGet(connection, u"/pictures/ann\r\nX-Injected: 1/a.jpg"_s);
    // Request refuses the url at once, yet Done is already set and the done report still arrives
    // through the event loop; the server never sees a connection.
    EXPECT_FALSE(Start(connection));
    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Success());
    ASSERT_TRUE(WaitDone(connection));
    EXPECT_EQ(recorder.DoneReports(), 1);
    EXPECT_EQ(server.ConnectionCount(), 0);
}

TEST(SocketClosedInOrder, ToldApartFromAResetAfterTheEndWasRead)
{
    // Runs over a real loopback pair, once with an orderly close and once with a reset.
    for (const bool reset : {false, true}) {
        quint16 port = 0;
        const int listener = OpenLoopbackListener(port);
        ASSERT_GE(listener, 0);
        const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        ASSERT_EQ(::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        const int peer = ::accept(listener, nullptr, nullptr);
        ASSERT_GE(peer, 0);
        // While the peer is still open, the helper reports no orderly close.
        EXPECT_FALSE(SocketClosedInOrder(client)) << "still open";
        ASSERT_TRUE(SendAll(peer, "answer", 6));
        if (reset) {
            // Lingering on with a zero time-out makes close send a reset instead of a normal
            // close.
            const linger abortive{1, 0};
            ::setsockopt(peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        }
        ::close(peer);
        // Read up to the end, as the socket object does, taking the reset's error with it.
        std::array<char, 16> buffer{};
        // Three reads, each after a poll of up to 1 s, drain the six answer bytes and, in the
        // reset case, the pending error; the final recv then returns 0 in both cases, so only
        // SocketClosedInOrder can tell them apart.
        for (int reads = 0; reads < 3; ++reads) {
            pollfd entry{client, POLLIN, 0};
            ::poll(&entry, 1, 1000);
            ::recv(client, buffer.data(), buffer.size(), MSG_DONTWAIT);
        }
        EXPECT_EQ(::recv(client, buffer.data(), buffer.size(), MSG_DONTWAIT), 0) << reset;
        // True only for the orderly close.
        EXPECT_EQ(SocketClosedInOrder(client), !reset) << reset;
        ::close(client);
        ::close(listener);
    }
}

TEST_F(AsyncHttp, ACacheHitIsAnsweredAtOnceAndStillReported)
{
    // Nothing listens on this port, so any attempt to reach the network would fail.
    const QString host = u"127.0.0.1:"_s + QString::number(UnusedLoopbackPort());
    // Stores the entry under the same host-plus-path key that the GET below looks up.
    ASSERT_TRUE(NetCache().Store(host + u"/t.jpg"_s, "cached picture"_ba, 5));
    CAsyncHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, u"http://"_s + host + u"/t.jpg"_s, u"Fetching"_s, 60, &recorder,
                       3);

    EXPECT_TRUE(Start(connection));
    // A cache hit completes inside Request, with Done, Success and the body set at once; the
    // single report is posted and arrives only when the event loop runs.
    EXPECT_TRUE(connection.Done());
    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "cached picture"_ba);
    EXPECT_TRUE(recorder.reports.empty());
    ASSERT_TRUE(WaitDone(connection));
    EXPECT_EQ(recorder.reports.size(), 1u);
    // The tag given to Prepare is kept through the exchange.
    EXPECT_EQ(connection.Tag(), 3);
}

TEST_F(AsyncHttp, PreparingAgainFromTheReportStartsTheNextExchange)
{
    // The promotion banner's pattern: on the end of one exchange, start the next on the same object.
    server.Respond(CScriptedServer::Response("url=x\nimg=" + server.Url(u"/img.gif"_s).toUtf8()));
    server.Respond(CScriptedServer::Response("GIF89a"));
    CAsyncHttpConnection connection;
    // Runs inside the first exchange's done report, re-preparing the same object with tag 2 and
    // starting it from there.
    recorder.onReport = [&](const CHttpProgressRecorder::Report& report) {
        // The tag check keeps the second exchange's done report from starting yet another
        // exchange.
        if (report.done && report.success && connection.Tag() == 1) {
            connection.Prepare(CHttpConnection::kGet, server.Url(u"/img.gif"_s), QString(), 0, &recorder, 2);
            connection.Request(false, QString(), 0, false, false);
        }
    };
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/promo"_s), QString(), 0, &recorder, 1);
    ASSERT_TRUE(Start(connection));
    // Waits on the tag as well as on Done, because Done is also true right after the first
    // exchange ends.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.Tag() == 2 && connection.Done(); }, 10000));
    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "GIF89a"_ba);
}

TEST_F(AsyncHttp, PreparedAgainWhileReceivingItsFirstLineIsTheNewConnecting)
{
    // A thumbnail connection reused for the next picture while the last one still arrives.
    server.Respond(Script().Send("HTTP/1.0 200 OK\r\nContent-Length: 10240\r\n\r\nstart").Pause(20s));
    server.Respond(CScriptedServer::Response("next"));
    CAsyncHttpConnection connection;
    PrepareGet(connection, u"/big.jpg"_s);
    ASSERT_TRUE(Start(connection));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.ResponseBody() == "start"_ba; }, 10000));
    // Delivers the posted reports so that the last status is the receiving one.
    QCoreApplication::sendPostedEvents();
    // 10240 bytes show as 10 kb, and 5 received bytes give 5*100/10240, which is 0%.
    ASSERT_EQ(recorder.Statuses().last(), u"Fetching...Received 0% of 10 kb"_s);

    recorder.reports.clear();
    // Prepare on the running object with a new status text; the first report afterwards must be
    // the new text with Connecting, not leftover receive progress from the old exchange.
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/next.jpg"_s), u"Preview"_s, 0, &recorder, -1);
    ASSERT_TRUE(Start(connection));
    QCoreApplication::sendPostedEvents();
    ASSERT_FALSE(recorder.reports.empty());
    EXPECT_EQ(recorder.reports.front().status, u"Preview...Connecting"_s);
    ASSERT_TRUE(WaitDone(connection));
    // The second script answered, so the reused object holds only the new body.
    EXPECT_EQ(connection.ResponseBody(), "next"_ba);
}

TEST_F(AsyncHttp, AReceiverThatIsGoneHearsNothing)
{
    server.Respond(CScriptedServer::Response("x"));
    CAsyncHttpConnection connection;
    // This receiver is owned here, so it can be destroyed while the exchange runs.
    auto gone = std::make_unique<CHttpProgressRecorder>();
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/x"_s), QString(), 0, gone.get(), -1);
    QSignalSpy signal(&connection, &CHttpConnection::HttpProgress);
    ASSERT_TRUE(Start(connection));
    // Destroyed right after Start, before any posted report could reach it.
    gone.reset();
    // The report still goes out, but no longer to the destroyed receiver.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection.Done() && signal.count() > 0; }, 10000));
}

} // namespace
