#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "net/asynchttpconnection.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Script = CScriptedServer::Script;

namespace {

class AsyncHttp : public AlbrevoTest {
protected:
    void PrepareGet(CAsyncHttpConnection& connection, const QString& path, int cacheLifetime = 0)
    {
        connection.Prepare(CHttpConnection::kGet, server.Url(path), u"Fetching"_s, cacheLifetime, &recorder,
                           -1);
    }
    static bool Start(CAsyncHttpConnection& connection)
    {
        return connection.Request(false, QString(), 0, false, false);
    }
    // Runs the event loop until the connection reported its end.
    bool WaitDone(const CAsyncHttpConnection& connection) const
    {
        return QTest::qWaitFor([&] { return DoneReported(connection); }, 10000);
    }
    bool DoneReported(const CAsyncHttpConnection& connection) const
    {
        for (const CHttpProgressRecorder::Report& report : recorder.reports) {
            if (report.connection == &connection && report.done) {
                return true;
            }
        }
        return false;
    }

    CFakeUserInteraction ui;
    CScriptedServer server;
    CHttpProgressRecorder recorder;
};

TEST_F(AsyncHttp, AGetRunsOnEventsAndReportsItsEndOnce)
{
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
    EXPECT_EQ(signal.count(), static_cast<qsizetype>(recorder.reports.size()));
    EXPECT_EQ(server.Received(0), "GET /a.jpg HTTP/1.0\r\nUser-Agent: VelmoraNetClient/1.0\r\nHost: " +
                                      server.Host().toUtf8() + "\r\n\r\n");
    QByteArray cached;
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

    EXPECT_EQ(server.MostAtOnce(), 2);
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
    server.Respond(Script().Send("HTTP/1.0 200 OK\r\n\r\nstart").Pause(20s).Send("never"));
    CAsyncHttpConnection connection;
    PrepareGet(connection, u"/slow"_s, 60);
    ASSERT_TRUE(Start(connection));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.ResponseBody() == "start"_ba; }, 10000));

    connection.Abort();

    EXPECT_TRUE(connection.Done());
    EXPECT_FALSE(connection.Success());
    EXPECT_FALSE(connection.Running());
    ASSERT_TRUE(WaitDone(connection));
    EXPECT_EQ(recorder.DoneReports(), 1);
    QByteArray cached;
    EXPECT_FALSE(NetCache().Lookup(server.Host() + u"/slow"_s, cached));

    // Nothing runs any more: a second Abort is not reported.
    const size_t reports = recorder.reports.size();
    connection.Abort();
    QTest::qWait(50);
    EXPECT_EQ(recorder.reports.size(), reports);
}

TEST_F(AsyncHttp, FailuresAreReportedAsTheEnd)
{
    struct Case {
        const char* what;
        QString url;
        Script script;
    };
    const Case cases[] = {
        {"connect refused", u"http://127.0.0.1:"_s + QString::number(UnusedLoopbackPort()) + u"/x"_s, {}},
        {"unresolvable host", u"http://no-such-host.invalid/x"_s, {}},
        {"silent peer", server.Url(u"/silent"_s), Script().Pause(20s)},
        {"reset in the body", server.Url(u"/reset"_s),
         Script().Send("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\n01234").Pause(50ms).Reset()},
        {"closed inside the header", server.Url(u"/short"_s), Script().Send("HTTP/1.0 200")},
    };
    for (const Case& c : cases) {
        if (c.url.startsWith(server.Url(QString()))) {
            server.Respond(c.script);
        }
        recorder.reports.clear();
        CAsyncHttpConnection connection;
        connection.SetTimeout(300ms);
        connection.Prepare(CHttpConnection::kGet, c.url, u"Fetching"_s, 60, &recorder, -1);
        Start(connection);
        ASSERT_TRUE(WaitDone(connection)) << c.what;
        EXPECT_FALSE(connection.Success()) << c.what;
        EXPECT_EQ(recorder.DoneReports(), 1) << c.what;
        EXPECT_EQ(recorder.reports.back().status, u"Ready"_s) << c.what;
    }
}

TEST_F(AsyncHttp, ACacheHitIsAnsweredAtOnceAndStillReported)
{
    const QString host = u"127.0.0.1:"_s + QString::number(UnusedLoopbackPort());
    ASSERT_TRUE(NetCache().Store(host + u"/t.jpg"_s, "cached picture"_ba, 5));
    CAsyncHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, u"http://"_s + host + u"/t.jpg"_s, u"Fetching"_s, 60, &recorder,
                       3);

    EXPECT_TRUE(Start(connection));
    EXPECT_TRUE(connection.Done());
    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "cached picture"_ba);
    EXPECT_TRUE(recorder.reports.empty());
    ASSERT_TRUE(WaitDone(connection));
    EXPECT_EQ(recorder.reports.size(), 1u);
    EXPECT_EQ(connection.Tag(), 3);
}

TEST_F(AsyncHttp, PreparingAgainFromTheReportStartsTheNextExchange)
{
    // The promotion banner's pattern: on the end of one exchange, start the next on the same object.
    server.Respond(CScriptedServer::Response("url=x\nimg=" + server.Url(u"/img.gif"_s).toUtf8()));
    server.Respond(CScriptedServer::Response("GIF89a"));
    CAsyncHttpConnection connection;
    recorder.onReport = [&](const CHttpProgressRecorder::Report& report) {
        if (report.done && report.success && connection.Tag() == 1) {
            connection.Prepare(CHttpConnection::kGet, server.Url(u"/img.gif"_s), QString(), 0, &recorder, 2);
            connection.Request(false, QString(), 0, false, false);
        }
    };
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/promo"_s), QString(), 0, &recorder, 1);
    ASSERT_TRUE(Start(connection));
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.Tag() == 2 && connection.Done(); }, 10000));
    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "GIF89a"_ba);
}

TEST_F(AsyncHttp, AReceiverThatIsGoneHearsNothing)
{
    server.Respond(CScriptedServer::Response("x"));
    CAsyncHttpConnection connection;
    auto gone = std::make_unique<CHttpProgressRecorder>();
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/x"_s), QString(), 0, gone.get(), -1);
    QSignalSpy signal(&connection, &CHttpConnection::HttpProgress);
    ASSERT_TRUE(Start(connection));
    gone.reset();
    // The report still goes out, but no longer to the destroyed receiver.
    EXPECT_TRUE(QTest::qWaitFor([&] { return connection.Done() && signal.count() > 0; }, 10000));
}

} // namespace
