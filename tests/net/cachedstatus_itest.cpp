// A GET marked for the cache keeps only the resource itself: an answer with an error status is still
// handed to the caller as data, but it is not kept, so that the next fetch asks the server again
// instead of serving the error page for days.
#include <gtest/gtest.h>

#include <QTest>

#include "net/asynchttpconnection.h"
#include "net/blockinghttpconnection.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

class CachedStatus : public AlbrevoTest {
protected:
    CFakeUserInteraction ui;
    CScriptedServer server;
};

TEST_F(CachedStatus, OnlyASuccessStatusIsKept)
{
    struct Case {
        QByteArray statusLine;
        bool kept;
    };
    const Case cases[] = {
        {"HTTP/1.0 200 OK", true},
        {"HTTP/1.1 203 Non-Authoritative Information", true},
        {"HTTP/1.0 404 Not Found", false},
        {"HTTP/1.0 503 Service Unavailable", false},
        {"HTTP/1.0 302 Found", false},
        {"ICY 200 OK", false},
    };
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.statusLine.toStdString());
        server.Respond(CScriptedServer::Response("page or picture", {"Content-Length: 15"}, c.statusLine));
        const QString blockingPath = u"/b"_s + QString::number(++number) + u".jpg"_s;
        const QString asyncPath = u"/a"_s + QString::number(number) + u".jpg"_s;
        QByteArray cached;

        CBlockingHttpConnection blocking;
        blocking.Prepare(CHttpConnection::kGet, server.Url(blockingPath), u"Fetching"_s, 7, nullptr, -1);
        EXPECT_TRUE(blocking.Request(false, {}, 0, false, false));
        EXPECT_EQ(blocking.ResponseBody(), "page or picture"_ba);
        EXPECT_EQ(NetCache().Lookup(server.Host() + blockingPath, cached), c.kept);

        CHttpProgressRecorder recorder;
        CAsyncHttpConnection async;
        async.Prepare(CHttpConnection::kGet, server.Url(asyncPath), u"Fetching"_s, 7, &recorder, -1);
        ASSERT_TRUE(async.Request(false, {}, 0, false, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.DoneReports() > 0; }, 10000));
        EXPECT_TRUE(async.Success());
        EXPECT_EQ(async.ResponseBody(), "page or picture"_ba);
        EXPECT_EQ(NetCache().Lookup(server.Host() + asyncPath, cached), c.kept);
    }
}

} // namespace
