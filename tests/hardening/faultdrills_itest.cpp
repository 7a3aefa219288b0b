// Network faults during every kind of exchange, against velmora-service's fault injection, a real
// proxy that goes away and a relay that cuts an upload short. Whatever the fault, nothing is stored
// or shown as a success when it failed: a blocking command brings the retry choice, an upload is not
// counted, a picture stays empty and the cache holds no partial body, and an update leaves no
// "temp.exe". After each fault the same exchange runs again cleanly, so that the drill also shows the
// client recovering.
#include <zlib.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <tuple>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <QImage>
#include <QTest>

#include "app/proxysettings.h"
#include "app/tempfiles.h"
#include "app/selfupdate.h"
#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "support/membertexts.h"
#include "community/community.h"
#include "net/asynchttpconnection.h"
#include "net/blockinghttpconnection.h"
#include "net/httprequest.h"
#include "net/netcache.h"
#include "net/updatetransport.h"
#include "support/cuttingrelay.h"
#include "support/scriptedserver.h"
#include "support/fakeuserinteraction.h"
#include "support/httpprogressrecorder.h"
#include "support/testenvironment.h"
#include "support/tinyproxy.h"
#include "support/velmoraserviceprocess.h"

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = CUserInteraction::Answer;
using Choice = CUserInteraction::ConnectionChoice;
using Kind = CFakeUserInteraction::Kind;

enum class Fault { DroppedBeforeAnswer, DroppedMidBody, StallPastTimeOut, Reset, Garbage, ProxyGone };
enum class Exchange { BlockingCommand, Upload, PictureFetch, UpdateDownload };

const char* Name(Fault fault)
{
    switch (fault) {
    case Fault::DroppedBeforeAnswer:
        return "DroppedBeforeAnswer";
    case Fault::DroppedMidBody:
        return "DroppedMidBody";
    case Fault::StallPastTimeOut:
        return "StallPastTimeOut";
    case Fault::Reset:
        return "Reset";
    case Fault::Garbage:
        return "Garbage";
    case Fault::ProxyGone:
        return "ProxyGone";
    }
    return "?";
}

const char* Name(Exchange exchange)
{
    switch (exchange) {
    case Exchange::BlockingCommand:
        return "BlockingCommand";
    case Exchange::Upload:
        return "Upload";
    case Exchange::PictureFetch:
        return "PictureFetch";
    case Exchange::UpdateDownload:
        return "UpdateDownload";
    }
    return "?";
}

void PrintTo(Fault fault, std::ostream* out)
{
    *out << Name(fault);
}

void PrintTo(Exchange exchange, std::ostream* out)
{
    *out << Name(exchange);
}

// The time-out the drills give the client; the stalled service would answer only far later.
constexpr auto kTimeOut = 1500ms;
constexpr int kStallMs = 20000;

// The next version of the program: bytes that do not pack much, as a program's do not, so that the
// package stays within the unpacking limit of ten times its size.
QByteArray ProgramBytes()
{
    QByteArray program("\x7f"
                       "ELF");
    quint32 state = 2026;
    while (program.size() < 60000) {
        state = state * 1664525u + 1013904223u;
        program.append(static_cast<char>(state >> 24));
    }
    return program;
}

QByteArray Compressed(const QByteArray& bytes)
{
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    QByteArray packed(static_cast<qsizetype>(length), '\0');
    compress(reinterpret_cast<Bytef*>(packed.data()), &length,
             reinterpret_cast<const Bytef*>(bytes.constData()), static_cast<uLong>(bytes.size()));
    packed.truncate(static_cast<qsizetype>(length));
    return packed;
}

class FaultDrill : public AlbrevoTest, public ::testing::WithParamInterface<std::tuple<Fault, Exchange>> {
protected:
    FaultDrill() : m_packageFolder(MakeFolder(u"package"_s))
    {
        QFile package(m_packageFolder + u"/update.dat"_s);
        EXPECT_TRUE(package.open(QIODevice::WriteOnly));
        package.write(Compressed(ProgramBytes()));
    }

    void SetUp() override
    {
        if (fault() == Fault::ProxyGone && !CTinyproxy::Installed()) {
            GTEST_SKIP() << "tinyproxy is not installed";
        }
        service = std::make_unique<CVelmoraServiceProcess>(CVelmoraServiceProcess::Options{
            true,
            {u"--update-text"_s, u"Update?"_s, u"--update-package"_s, m_packageFolder + u"/update.dat"_s},
            {}});
        ASSERT_TRUE(service->Start()) << service->Error().toStdString();
        SetServiceOverrides(service->HostPort(), service->BaseUrl());
        CHttpConnection::SetDefaultTimeout(kTimeOut);
        community.SetCredentials(u"pro"_s, u"pro"_s);
    }
    void TearDown() override
    {
        EXPECT_TRUE(!service || service->Stop()) << "the service did not end cleanly";
    }

    Fault fault() const { return std::get<0>(GetParam()); }

    // Arms the fault for the next request of that kind; the proxy is made to go away.
    void Arm(const QString& match)
    {
        FaultPlan request;
        request.match = match;
        switch (fault()) {
        case Fault::DroppedBeforeAnswer:
            request.kind = FaultPlan::Kind::Drop;
            break;
        case Fault::DroppedMidBody:
            request.kind = FaultPlan::Kind::Truncate;
            break;
        case Fault::StallPastTimeOut:
            request.kind = FaultPlan::Kind::Stall;
            request.milliseconds = kStallMs;
            break;
        case Fault::Reset:
            request.kind = FaultPlan::Kind::Reset;
            break;
        case Fault::Garbage:
            request.kind = FaultPlan::Kind::Garbage;
            break;
        case Fault::ProxyGone:
            ProxyGoesAway();
            return;
        }
        ASSERT_TRUE(service->InjectFault(request)) << service->Error().toStdString();
    }

    // The member's proxy works, then stops: its port refuses every connection.
    void ProxyGoesAway()
    {
        auto proxy = std::make_unique<CTinyproxy>(MakeFolder(u"proxy"_s));
        ASSERT_TRUE(proxy->Started()) << proxy->Problem().toStdString();
        Settings().Write(settings::ProxyUse, 1);
        Settings().Write(settings::ProxyServer, u"127.0.0.1"_s);
        Settings().Write(settings::ProxyPort, QString::number(proxy->Port()));
        CBlockingHttpConnection probe;
        probe.Prepare(CHttpConnection::kGet, service->BaseUrl() + u"/"_s, u"Probe"_s, 0, nullptr, -1);
        ASSERT_TRUE(probe.Request(true, u"127.0.0.1"_s, proxy->Port(), false, false))
            << "the proxy never worked";
        proxy.reset();
    }

    // Everything as it was before the fault: no fault armed, no proxy.
    void Disarm()
    {
        ASSERT_TRUE(service->ClearFaults());
        Settings().Write(settings::ProxyUse, 0);
    }

    // The member, in the Options dialog, turns the proxy that went away off.
    void ExpectTheMemberToTurnTheProxyOff()
    {
        seam.AnswerConnectionError(Choice::ProxySettings);
        seam.AnswerProxySettings(true);
        seam.onProxySettings = [] { Settings().Write(settings::ProxyUse, 0); };
    }

    int PhotoCount(int albumId)
    {
        CCommunity observer;
        observer.SetCredentials(u"pro"_s, u"pro"_s);
        EXPECT_TRUE(observer.getAllPhotos(albumId, false));
        const CPhotoList* photos = observer.GetPhotoList(albumId, false);
        return photos != nullptr ? static_cast<int>(photos->size()) : -1;
    }

    // A blocking command: the retry choice appears for every fault of the connection and the repeated
    // command brings the whole list; a garbled answer shows "Unknown response: " and the choice, and
    // stores nothing.
    void RunBlockingCommand()
    {
        ASSERT_TRUE(community.getAllAlbums(u"pro"_s, false));
        const CAlbumList whole = community.GetAlbumList(u"pro"_s);
        ASSERT_GE(whole.size(), 2);

        Arm(u"getAllAlbums"_s);
        if (fault() == Fault::Garbage) {
            seam.AnswerMessage(Answer::Ok);
            seam.AnswerConnectionError(Choice::TryAgain);
            EXPECT_FALSE(community.getAllAlbums(u"pro"_s, true));
            EXPECT_TRUE(community.GetAlbumList(u"pro"_s).isEmpty()) << "a garbled answer stored albums";
            EXPECT_EQ(seam.Kinds(), (std::vector<Kind>{Kind::Message, Kind::ConnectionError}));
            ASSERT_FALSE(seam.shown.empty());
            EXPECT_TRUE(seam.ShownAt(0).text.startsWith(u"Unknown response: "_s));
            EXPECT_TRUE(community.getAllAlbums(u"pro"_s, true)) << "the next command fails too";
        } else {
            if (fault() == Fault::ProxyGone) {
                ExpectTheMemberToTurnTheProxyOff();
            } else {
                seam.AnswerConnectionError(Choice::TryAgain);
            }
            EXPECT_TRUE(community.getAllAlbums(u"pro"_s, true));
            ASSERT_FALSE(seam.shown.empty());
            EXPECT_EQ(seam.ShownAt(0).kind, Kind::ConnectionError) << "no retry choice";
            EXPECT_EQ(seam.Kinds().size(), fault() == Fault::ProxyGone ? 2u : 1u);
        }
        EXPECT_EQ(community.GetAlbumList(u"pro"_s), whole) << "the list differs from a clean fetch";
        EXPECT_EQ(seam.closeRequests, 0);
    }

    // An upload whose answer does not come is not counted: the member quits at the retry choice, and
    // the service holds the album as it was.
    void RunUpload()
    {
        const CAlbumList albums = community.GetAlbumList(u"pro"_s);
        ASSERT_FALSE(albums.isEmpty());
        const int albumId = albums.first().albumId;
        const int before = PhotoCount(albumId);
        ASSERT_GE(before, 0);
        const QString jpeg = MakeTempFileName();
        ASSERT_TRUE(QFile::copy(TestDataPath(u"testimages/jpeg/monkey12.jpg"_s), jpeg));

        std::unique_ptr<CCuttingRelay> relay;
        if (fault() == Fault::DroppedMidBody) {
            // Lost in the middle of the photo on its way: the service receives half of it.
            relay = std::make_unique<CCuttingRelay>(service->Port(), QFileInfo(jpeg).size() / 2);
            ASSERT_TRUE(relay->Listening());
            SetServiceOverrides(relay->Host(), service->BaseUrl());
        } else {
            Arm(u"upload"_s);
        }
        const bool answered = fault() == Fault::Garbage;
        if (answered) {
            // An answer that is no answer is shown, then the Connection Error choice follows.
            seam.AnswerMessage(Answer::Ok);
        }
        seam.AnswerConnectionError(Choice::Quit);
        EXPECT_FALSE(community.addPhoto(albumId, u"Drill"_s, u"caption"_s, jpeg, true));
        ASSERT_FALSE(seam.shown.empty());
        EXPECT_EQ(seam.Kinds().back(), Kind::ConnectionError);
        // After Quit the program is closing: the lost upload is not reported a second time.
        EXPECT_EQ(
            std::any_of(seam.shown.begin(), seam.shown.end(),
                        [](const auto& shown) { return shown.text.startsWith(u"Unknown response: "_s); }),
            answered);
        EXPECT_EQ(seam.closeRequests, 1);
        if (relay) {
            EXPECT_EQ(relay->Cuts(), 1);
            SetServiceOverrides(service->HostPort(), service->BaseUrl());
        }
        Disarm();
        EXPECT_EQ(PhotoCount(albumId), before) << "the service counted the failed upload";
    }

    // An event-driven picture fetch ends without success and is told once; the picture stays empty
    // and the cache keeps nothing of it.
    void RunPictureFetch()
    {
        // A picture fetched to be kept in the cache for a week.
        ASSERT_TRUE(community.getAllPhotos(community.GetAlbumList(u"pro"_s).first().albumId, false));
        const CPhotoList* photos =
            community.GetPhotoList(community.GetAlbumList(u"pro"_s).first().albumId, false);
        ASSERT_TRUE(photos != nullptr && !photos->isEmpty());
        const QString url = photos->first().thumbnailUrl;
        const RawHttpReply clean = service->Get(url.mid(service->BaseUrl().size()).toUtf8());
        ASSERT_EQ(clean.status, 200);
        QString host;
        QString path;
        ASSERT_TRUE(SplitUrl(url, host, path));

        Arm(u"picture"_s);
        CHttpProgressRecorder recorder;
        CAsyncHttpConnection connection;
        QString proxyHost;
        int proxyPort = 0;
        const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
        connection.Prepare(CHttpConnection::kGet, url, u"Fetching"_s, 7, &recorder, -1);
        connection.Request(useProxy, proxyHost, proxyPort, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.DoneReports() > 0; }, 20000))
            << "the end was never told";
        // The connection is closed once its end is told: a second end could only be a report
        // already posted.
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(recorder.DoneReports(), 1);
        EXPECT_FALSE(connection.Running());
        // The owner draws a picture only from a finished exchange whose bytes read as one.
        const QImage picture = connection.Success() ? QImage::fromData(connection.ResponseBody()) : QImage();
        EXPECT_TRUE(picture.isNull()) << "a failed fetch drew a picture";
        QByteArray cached;
        if (fault() == Fault::Garbage) {
            // The connection cannot tell garbage from a picture: the whole of what came is all the
            // cache may hold.
            EXPECT_TRUE(connection.Success());
            if (NetCache().Lookup(host + path, cached)) {
                EXPECT_EQ(cached, connection.ResponseBody());
            }
            NetCache().Forget(host + path);
        } else {
            EXPECT_FALSE(connection.Success());
            EXPECT_FALSE(NetCache().Lookup(host + path, cached)) << "the cache kept a partial body";
        }

        Disarm();
        recorder.reports.clear();
        connection.Prepare(CHttpConnection::kGet, url, u"Fetching"_s, 7, &recorder, -1);
        ASSERT_TRUE(connection.Request(false, {}, 0, false, false));
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.DoneReports() > 0; }, 20000));
        EXPECT_TRUE(connection.Success());
        EXPECT_EQ(connection.ResponseBody(), clean.body);
        EXPECT_FALSE(QImage::fromData(connection.ResponseBody()).isNull());
        ASSERT_TRUE(NetCache().Lookup(host + path, cached));
        EXPECT_EQ(cached, clean.body);
    }

    // The download fails, the member is told, and no "temp.exe" is left to start.
    void RunUpdateDownload()
    {
        const QString programFolder = MakeFolder(u"program"_s);
        platform().programPath = programFolder + u"/albrevo"_s;
        CNetUpdateTransport transport;
        CSelfUpdate update(transport);
        const QString url = service->BaseUrl() + u"/update/update.dat"_s;

        Arm(u"update"_s);
        seam.AnswerMessage(Answer::Ok);
        EXPECT_FALSE(update.DownloadAndRunUpdate(url));
        EXPECT_EQ(seam.Kinds(), std::vector<Kind>{Kind::Message});
        ASSERT_FALSE(seam.shown.empty());
        EXPECT_EQ(seam.ShownAt(0).text, kUpdateFailedText);
        EXPECT_FALSE(QFile::exists(programFolder + u"/temp.exe"_s)) << "a failed download left temp.exe";
        EXPECT_TRUE(platform().startedProcesses.isEmpty());
        EXPECT_EQ(seam.closeRequests, 0);
        EXPECT_GT(seam.waitCursorShows, 0);

        Disarm();
        EXPECT_TRUE(update.DownloadAndRunUpdate(url));
        QFile unpacked(programFolder + u"/temp.exe"_s);
        ASSERT_TRUE(unpacked.open(QIODevice::ReadOnly));
        EXPECT_EQ(unpacked.readAll(), ProgramBytes());
        EXPECT_EQ(platform().startedProcesses.size(), 1);
    }

    std::unique_ptr<CVelmoraServiceProcess> service;
    CFakeUserInteraction seam;
    CCommunity community;

private:
    QString m_packageFolder;
};

} // namespace

TEST_P(FaultDrill, EndsWithoutFalseSuccess)
{
    switch (std::get<1>(GetParam())) {
    case Exchange::BlockingCommand:
        RunBlockingCommand();
        break;
    case Exchange::Upload:
        RunUpload();
        break;
    case Exchange::PictureFetch:
        RunPictureFetch();
        break;
    case Exchange::UpdateDownload:
        RunUpdateDownload();
        break;
    }
    EXPECT_TRUE(seam.AllAnswersUsed());
}

INSTANTIATE_TEST_SUITE_P(EveryFaultDuringEveryExchange, FaultDrill,
                         ::testing::Combine(::testing::Values(Fault::DroppedBeforeAnswer,
                                                              Fault::DroppedMidBody, Fault::StallPastTimeOut,
                                                              Fault::Reset, Fault::Garbage, Fault::ProxyGone),
                                            ::testing::Values(Exchange::BlockingCommand, Exchange::Upload,
                                                              Exchange::PictureFetch,
                                                              Exchange::UpdateDownload)),
                         [](const ::testing::TestParamInfo<FaultDrill::ParamType>& info) {
                             return std::string(Name(std::get<1>(info.param))) + "_" +
                                    Name(std::get<0>(info.param));
                         });

namespace {

// Peers that do what the service's faults cannot: answers without a declared length cut by a reset,
// bytes that are no HTTP at all, an answer that ends inside its header. Both kinds of connection end
// without success, and neither keeps a body in the cache.
class WireFaultDrill : public AlbrevoTest {
protected:
    CFakeUserInteraction seam;
    CScriptedServer server;
};

} // namespace

TEST_F(WireFaultDrill, BrokenAnswersWithoutALengthAreNotTakenForWhole)
{
    using Script = CScriptedServer::Script;
    struct Case {
        const char* name;
        Script script;
    };
    const QByteArray head = "HTTP/1.0 200 OK\r\nContent-Type: image/jpeg\r\n\r\n";
    const Case cases[] = {
        {"reset in the body", Script().Send(head + QByteArray(3000, 'j')).Pause(100ms).Reset()},
        {"reset right after the header", Script().Send(head).Pause(100ms).Reset()},
        {"no HTTP at all", Script().Send(QByteArray("\x1f\x8b garbage ||\n", 14).repeated(50))},
        {"ends inside the header", Script().Send("HTTP/1.0 200 OK\r\nContent-Type: ima")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.Respond(c.script);
        const QString path = u"/pictures/"_s + QString::fromLatin1(c.name).replace(u' ', u'-') + u".jpg"_s;
        QByteArray cached;

        CBlockingHttpConnection blocking;
        blocking.Prepare(CHttpConnection::kGet, server.Url(path), u"Fetching"_s, 7, nullptr, -1);
        EXPECT_FALSE(blocking.Request(false, {}, 0, false, false));
        EXPECT_FALSE(NetCache().Lookup(server.Host() + path, cached));

        CHttpProgressRecorder recorder;
        CAsyncHttpConnection async;
        async.Prepare(CHttpConnection::kGet, server.Url(path), u"Fetching"_s, 7, &recorder, -1);
        async.Request(false, {}, 0, false, false);
        ASSERT_TRUE(QTest::qWaitFor([&] { return recorder.DoneReports() > 0; }, 10000));
        EXPECT_FALSE(async.Success());
        EXPECT_FALSE(NetCache().Lookup(server.Host() + path, cached)) << "the cache kept a broken body";
    }
}
