// One process runs 1,000 event-driven picture fetches, half of them aborted in the middle of their
// body, and 200 blocking commands, against velmora-service and a loopback peer. Afterwards nothing is left
// behind: the open file descriptors are back at their count after the warm-up and at most a fixed few over
// their count before the first round, the memory no longer grows, no connection runs, and the cache holds
// exactly the pictures that arrived whole.
#include <unistd.h>

#include <map>
#include <memory>
#include <vector>

#if __has_include(<valgrind/valgrind.h>)
#include <valgrind/valgrind.h>
#endif

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include "app/serviceaddress.h"
#include "community/community.h"
#include "net/asynchttpconnection.h"
#include "net/netcache.h"
#include "support/fakeuserinteraction.h"
#include "support/scriptedserver.h"
#include "support/testenvironment.h"
#include "support/velmoraserviceprocess.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 10;
constexpr int kFetchesPerRound = 100;
constexpr int kCommandsPerRound = 20;
// Fetches running at once, half of them from the service: no more than its queue of connections
// waiting to be accepted holds, since a connection beyond it is only tried again a second later.
constexpr int kBatch = 8;
// Rounds before the counts are taken: Qt and the allocator set up what they keep for good.
constexpr int kWarmUpRounds = 2;
// Descriptors the rounds may leave open for good over the count before the first one. The set-up
// has already logged in, fetched every picture once and started the service, so what Qt opens once
// and keeps (the event dispatcher's wake-up descriptor, the pipes and process descriptor of the
// service) is counted before the first round; what is left is one-off state that the event-driven
// fetches of the first round may set up, such as a helper thread's wake-up descriptor. The client
// leaves none; a leak of one descriptor per fetch or per aborted fetch exceeds this in the first round.
constexpr int kOneOffDescriptors = 2;
// The memory may move by this much after the warm-up; a leak of one connection or one body per
// fetch would pass it within a few rounds.
constexpr qint64 kMemoryToleranceBytes = 4 * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// The resident memory says something only of a plain run: the address sanitizer keeps freed memory
// in quarantine, and valgrind adds its own shadow memory and the code it translates as it goes.
bool MemoryMeasurable()
{
#if __has_include(<valgrind/valgrind.h>)
    if (RUNNING_ON_VALGRIND) {
        return false;
    }
#endif
    return !kAddressSanitizer;
}

int OpenDescriptors()
{
    return static_cast<int>(
        QDir(u"/proc/self/fd"_s).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
}

qint64 ResidentBytes()
{
    QFile statm(u"/proc/self/statm"_s);
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * ::sysconf(_SC_PAGESIZE) : -1;
}

// The owner of a batch of fetches: it counts the ends it is told and aborts the fetches marked for
// it once part of their body has come.
class CFetchOwner : public QObject, public CHttpNotifyReceiver {
    Q_OBJECT
public:
    void OnHttpProgress(CHttpConnection* connection) override
    {
        auto* fetch = static_cast<CAsyncHttpConnection*>(connection);
        if (connection->Done()) {
            ++ends[fetch];
            if (ends.size() == expectedEnds) {
                emit allEnded();
            }
            return;
        }
        if (toAbort.contains(fetch) && connection->Transferred() > 0 && !abortedMidway.contains(fetch)) {
            abortedMidway.insert(fetch, connection->Transferred());
            fetch->Abort();
        }
    }

    QMap<CAsyncHttpConnection*, int> ends;
    qsizetype expectedEnds = 0;
    QSet<CAsyncHttpConnection*> toAbort;
    QMap<CAsyncHttpConnection*, qint64> abortedMidway;

signals:
    void allEnded();
};

class Endurance : public AlbrevoTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.Start()) << service.Error().toStdString();
        SetServiceOverrides(service.HostPort(), service.BaseUrl());
        community.SetCredentials(u"pro"_s, u"pro"_s);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn) && loggedIn);
        for (const CAlbum& album : community.GetAlbumList(u"pro"_s)) {
            const CPhotoList* photos = community.GetPhotoList(album.albumId, false);
            ASSERT_NE(photos, nullptr);
            for (const CPhoto& photo : *photos) {
                pictures.push_back(photo.photoUrl);
            }
        }
        ASSERT_GE(pictures.size(), 2u);
        for (const QString& url : pictures) {
            const RawHttpReply reply = service.Get(url.mid(service.BaseUrl().size()).toUtf8());
            ASSERT_EQ(reply.status, 200);
            ASSERT_GT(reply.body.size(), 2) << "a picture too small to be cut in the middle";
            wholeBodies[url] = reply.body;
        }
    }
    void TearDown() override { EXPECT_TRUE(service.Stop()); }

    // One batch of fetches running at once. Every other one is aborted in the middle of its body:
    // those come from a loopback peer that sends the first half of the picture at once and holds
    // back the rest, so that the abort always finds them there.
    void FetchBatch(int first)
    {
        CScriptedServer halfway;
        CFetchOwner owner;
        owner.expectedEnds = kBatch;
        std::vector<std::unique_ptr<CAsyncHttpConnection>> batch;
        for (int i = 0; i < kBatch; ++i) {
            const int number = first + i;
            const QByteArray& whole = wholeBodies[picture(number)];
            auto connection = std::make_unique<CAsyncHttpConnection>();
            // A query of its own makes every fetch a cache key of its own.
            const QString query = u"?n="_s + QString::number(number);
            if (number % 2 == 1) {
                halfway.Respond(CScriptedServer::Script()
                                    .Send(CScriptedServer::Response(whole.first(whole.size() / 2),
                                                                    {"Content-Type: image/jpeg"}))
                                    .Pause(std::chrono::seconds(20))
                                    .Send(whole.sliced(whole.size() / 2)));
                connection->Prepare(CHttpConnection::kGet, halfway.Url(u"/picture.jpg"_s + query),
                                    u"Picture"_s, 7, &owner, number);
                owner.toAbort.insert(connection.get());
            } else {
                connection->Prepare(CHttpConnection::kGet, picture(number) + query, u"Picture"_s, 7, &owner,
                                    number);
            }
            ASSERT_TRUE(connection->Request(false, {}, 0, false, false));
            batch.push_back(std::move(connection));
        }
        // The event loop runs until the last end is told, so that every report is handled at once.
        QSignalSpy ended(&owner, &CFetchOwner::allEnded);
        ASSERT_TRUE(owner.ends.size() == kBatch || ended.wait(60000))
            << "fetches never ended: " << kBatch - owner.ends.size();
        // Reports that might still be posted have their chance to arrive twice.
        QCoreApplication::processEvents();
        for (const auto& connection : batch) {
            const QString url = picture(connection->Tag());
            const QString key = connection->Host() + connection->Path();
            EXPECT_EQ(owner.ends.value(connection.get()), 1) << "an end told more than once";
            EXPECT_FALSE(connection->Running());
            if (owner.toAbort.contains(connection.get())) {
                EXPECT_TRUE(owner.abortedMidway.contains(connection.get())) << "an abort came too late";
                EXPECT_FALSE(connection->Success());
                EXPECT_LT(connection->ResponseBody().size(), wholeBodies[url].size());
                uncachedKeys.push_back(key);
            } else {
                EXPECT_TRUE(connection->Success());
                EXPECT_EQ(connection->ResponseBody(), wholeBodies[url]);
                cachedKeys[key] = url;
            }
        }
        batch.clear();
        // The sockets of the batch go with the next turn of the event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString picture(int number) const { return pictures[size_t(number) % pictures.size()]; }

    void RunCommands(int round)
    {
        const CAlbumList albums = community.GetAlbumList(u"pro"_s);
        for (int i = 0; i < kCommandsPerRound; ++i) {
            switch (i % 3) {
            case 0:
                EXPECT_TRUE(community.getAllAlbums(u"pro"_s, false));
                break;
            case 1:
                EXPECT_TRUE(community.getAllPhotos(albums[(round + i) % albums.size()].albumId, false));
                break;
            default:
                EXPECT_TRUE(community.getFavoriteUsers(false));
                break;
            }
        }
    }

    CVelmoraServiceProcess service;
    CFakeUserInteraction seam;
    CCommunity community;
    std::vector<QString> pictures;
    std::map<QString, QByteArray> wholeBodies;
    std::map<QString, QString> cachedKeys;
    std::vector<QString> uncachedKeys;
};

} // namespace

TEST_F(Endurance, ManyFetchesAndCommandsLeaveNothingBehind)
{
    // A leak that ends within the warm-up would hide behind the count taken after it.
    const int descriptorsAtStart = OpenDescriptors();
    int descriptorsAfterWarmUp = 0;
    qint64 memoryAfterWarmUp = 0;
    qint64 mostMemory = 0;
    for (int round = 0; round < kRounds; ++round) {
        for (int first = 0; first < kFetchesPerRound; first += kBatch) {
            FetchBatch(round * kFetchesPerRound + first);
            ASSERT_FALSE(HasFatalFailure());
        }
        RunCommands(round);
        if (round + 1 == kWarmUpRounds) {
            descriptorsAfterWarmUp = OpenDescriptors();
            memoryAfterWarmUp = ResidentBytes();
        } else if (round + 1 > kWarmUpRounds) {
            mostMemory = std::max(mostMemory, ResidentBytes());
            EXPECT_EQ(OpenDescriptors(), descriptorsAfterWarmUp) << "after round " << round + 1;
        }
    }
    EXPECT_TRUE(seam.shown.empty()) << "a command failed on the way";
    EXPECT_LE(OpenDescriptors(), descriptorsAtStart + kOneOffDescriptors)
        << "descriptors left over from the rounds, " << descriptorsAtStart << " before the first";

    std::printf("endurance: %d descriptors before the rounds, %d after the warm-up; memory after the warm-up "
                "%lld KiB, at most %lld KiB later\n",
                descriptorsAtStart, descriptorsAfterWarmUp, static_cast<long long>(memoryAfterWarmUp / 1024),
                static_cast<long long>(mostMemory / 1024));
    if (MemoryMeasurable()) {
        EXPECT_LE(mostMemory - memoryAfterWarmUp, kMemoryToleranceBytes) << "the memory keeps growing";
    }

    // The cache holds every picture that arrived whole, as it arrived, and nothing of the aborted ones.
    EXPECT_EQ(NetCache().Entries().size(), cachedKeys.size());
    for (const auto& [key, url] : cachedKeys) {
        QByteArray cached;
        ASSERT_TRUE(NetCache().Lookup(key, cached)) << key.toStdString();
        EXPECT_EQ(cached, wholeBodies[url]);
    }
    for (const QString& key : uncachedKeys) {
        EXPECT_FALSE(NetCache().Entries().contains(key)) << "a partial body was kept: " << key.toStdString();
    }
    const QStringList files = QDir(NetCache().Directory()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(files.size(), static_cast<qsizetype>(cachedKeys.size())) << "cache files without an entry";
}

#include "endurance_itest.moc"
