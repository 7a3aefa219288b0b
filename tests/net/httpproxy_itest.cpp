/*
 * Runs real exchanges through a local tinyproxy to the scripted server and checks both sides. The
 * proxy's log must show an absolute request target with HTTP/1.0, and the server must receive the
 * forwarded request. GETs are tried with both the blocking and the event-driven connection. A
 * multipart POST is compared byte for byte with a body built separately. Each test is skipped when
 * tinyproxy is not installed.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTest>

#include "net/asynchttpconnection.h"
#include "net/blockinghttpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"
#include "support/tinyproxy.h"

using namespace Qt::StringLiterals;

namespace {

// Exchanges through a real HTTP proxy (tinyproxy) to the scripted server.
class ThroughTinyproxy : public AlbrevoTest {
protected:
    // Hands the proxy a fresh folder under the test root.
    ThroughTinyproxy() : proxy(MakeFolder(u"proxy"_s)) {}

    void SetUp() override
    {
        if (!CTinyproxy::Installed()) {
            GTEST_SKIP() << "tinyproxy is not installed";
        }
        // A proxy that did not start fails the test with its reported problem text.
        ASSERT_TRUE(proxy.Started()) << proxy.Problem().toStdString();
    }

    // The request line the proxy logged for a request it was sent.
    bool ProxyWasAsked(const QString& requestLine) const
    {
        // Polls for up to five seconds rather than checking once, matching the request line
        // between the "): " before it and the newline after it.
        return QTest::qWaitFor([&] { return proxy.Log().contains(u"): "_s + requestLine + u"\n"_s); }, 5000);
    }

    CFakeUserInteraction ui;
    CScriptedServer server;
    CTinyproxy proxy;
};

TEST_F(ThroughTinyproxy, BlockingGetUsesTheAbsoluteTarget)
{
    server.Respond(CScriptedServer::Response("through the proxy", {"Content-Length: 17"}));
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/pics/a.jpg"_s), u"Fetching"_s, 0, nullptr, -1);

    EXPECT_TRUE(connection.Request(true, u"127.0.0.1"_s, proxy.Port(), false, false));

    EXPECT_EQ(connection.ResponseBody(), "through the proxy"_ba);
    EXPECT_TRUE(ProxyWasAsked(u"GET "_s + server.Url(u"/pics/a.jpg"_s) + u" HTTP/1.0"_s))
        << proxy.Log().toStdString();
    ASSERT_TRUE(server.WaitForConnections(1));
    const QByteArray forwarded = server.Received(0);
    // The proxy forwards in origin form: the server sees only the path, with the URL's host in the
    // Host header and the client's User-Agent line kept.
    EXPECT_TRUE(forwarded.startsWith("GET /pics/a.jpg HTTP/1.")) << forwarded.toStdString();
    EXPECT_TRUE(forwarded.contains("\r\nHost: " + server.Host().toUtf8() + "\r\n"))
        << forwarded.toStdString();
    EXPECT_TRUE(forwarded.contains("\r\nUser-Agent: VelmoraNetClient/1.0\r\n")) << forwarded.toStdString();
}

TEST_F(ThroughTinyproxy, EventDrivenGetUsesTheAbsoluteTarget)
{
    server.Respond(CScriptedServer::Response("async answer"));
    CAsyncHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, server.Url(u"/thumb.jpg"_s), u"Fetching"_s, 0, nullptr, -1);

    ASSERT_TRUE(connection.Request(true, u"127.0.0.1"_s, proxy.Port(), false, false));
    // Request only starts the exchange, so the answer is awaited by polling Done() for up to ten
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return connection.Done(); }, 10000));

    EXPECT_TRUE(connection.Success());
    EXPECT_EQ(connection.ResponseBody(), "async answer"_ba);
    EXPECT_TRUE(ProxyWasAsked(u"GET "_s + server.Url(u"/thumb.jpg"_s) + u" HTTP/1.0"_s))
        << proxy.Log().toStdString();
}

TEST_F(ThroughTinyproxy, MultipartPostArrivesIntact)
{
    QByteArray photo;
    // 70000 bytes of a pattern that varies along the file, so a lost, doubled or reordered stretch
    // would change the comparison.
    for (int i = 0; i < 70000; ++i) {
        photo.append(static_cast<char>((i * 31) ^ (i >> 8)));
    }
    const QString photoPath = WriteTestFile(Root() + u"/files"_s, u"up.jpg"_s, photo);
    server.Respond(CScriptedServer::Response("Status=OK"));
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kPost, server.Url(u"/client/clientUpload.cgi"_s), u"Uploading"_s, 0,
                       nullptr, -1);
    connection.SetFormField(u"v"_s, u"1.0"_s);
    connection.SetFormField(u"title"_s, u"Sunset"_s);
    connection.AddFilePart(photoPath, u"photo"_s, CHttpConnection::ImageJpeg);

    EXPECT_TRUE(connection.Request(true, u"127.0.0.1"_s, proxy.Port(), false, false));

    EXPECT_EQ(connection.ResponseBody(), "Status=OK"_ba);
    EXPECT_TRUE(ProxyWasAsked(u"POST "_s + server.Url(u"/client/clientUpload.cgi"_s) + u" HTTP/1.0"_s))
        << proxy.Log().toStdString();
    QByteArray body;
    // Code 2 is image/jpeg, matching the part the connection sent. The body built here must equal
    // the tail of what the server received.
    ASSERT_TRUE(BuildMultipartBody({{u"v"_s, u"1.0"_s}, {u"title"_s, u"Sunset"_s}},
                                   {{photoPath, u"photo"_s, 2}}, body));
    ASSERT_TRUE(server.WaitForConnections(1));
    const QByteArray forwarded = server.Received(0);
    EXPECT_TRUE(forwarded.startsWith("POST /client/clientUpload.cgi HTTP/1."));
    EXPECT_TRUE(forwarded.contains("\r\nContent-Type: multipart/form-data; boundary=7d012231wpdif078e\r\n"));
    // The body must follow the blank line that ends the forwarded header, with nothing after it.
    EXPECT_TRUE(forwarded.endsWith("\r\n\r\n" + body));
}

} // namespace
