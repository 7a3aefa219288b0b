// Times a backup of one album of 200 photos from velmora-service (1600 x 1200 JPEGs) against curl
// fetching the same urls one after the other in one process, and prints median ratios: against
// curl --http1.0, which like the client opens a connection per photo (target 1.5 or less), and
// against plain curl, which keeps one connection open for all of them. Each backup starts with an
// empty folder and an empty download cache, so every photo comes over the network; logging in is not
// timed, fetching the album's photo list is. The backup writes each photo twice, into its folder and
// into the download cache, where curl writes it once: on a busy disk that second file is most of the
// difference. Every contender starts with the disk's write-back done, so none pays for another's files.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

#include "../benchtiming.h"
#include "app/settingsstore.h"
#include "backup/backupengine.h"
#include "backup/backupobserver.h"
#include "community/community.h"
#include "net/netcache.h"
#include "support/velmoraserviceprocess.h"
#include "app/serviceaddress.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kPhotos = 200;

class CSilentObserver : public CBackupObserver {
public:
    void OnHeadline(const QString&) override {}
    void OnPhotoLine(const QString&) override {}
    void OnPhotoBar(int, int) override {}
    void OnTransferLine(const QString&) override {}
    void OnTransferBar(int) override {}
    void OnTransferRunning(bool) override {}
    void OnFinished() override {}
};

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "bench_backup: %s\n", qPrintable(what));
    std::exit(1);
}

// A photo-like picture: smooth gradients with fine detail, so that its JPEG has a photo's size.
QByteArray MakePhoto(const QString& path)
{
    QImage image(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = ((x * 7919 + y * 104729) ^ (x * y)) & 31;
            line[x] = qRgb((x / 7 + noise) & 255, (y / 5 + noise * 2) & 255, ((x + y) / 9 + noise) & 255);
        }
    }
    if (!image.save(path, "JPEG", 85)) {
        Fail(u"cannot write the seed photo"_s);
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void LogIn(CCommunity& session)
{
    session.SetCredentials(u"pro"_s, u"pro"_s);
    bool loggedIn = false;
    if (!session.login(loggedIn) || !loggedIn) {
        Fail(u"cannot log in"_s);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 5;
    QTemporaryDir work;
    SetSettings(std::make_unique<CSettingsStore>(work.path() + u"/settings.conf"_s));
    SetNetCache(std::make_unique<CNetCache>(work.path() + u"/cache/"_s));

    CVelmoraServiceProcess service(CVelmoraServiceProcess::Options{true, {}, work.path() + u"/service"_s});
    if (!service.Start()) {
        Fail(service.Error());
    }
    SetServiceOverrides(service.HostPort(), service.BaseUrl());

    // The album: 200 uploads of one photo-sized JPEG.
    const QString seedPhoto = work.path() + u"/seed.jpg"_s;
    const qsizetype photoBytes = MakePhoto(seedPhoto).size();
    int albumId = 0;
    {
        CCommunity session;
        LogIn(session);
        session.GetAlbumList(u"pro"_s);
        if (!session.createAlbum(u"Benchmark"_s, QString(), QString(), false, false, 5, true) ||
            !session.getAllAlbums(u"pro"_s, true)) {
            Fail(u"cannot create the album"_s);
        }
        for (const CAlbum& album : session.GetAlbumList(u"pro"_s)) {
            if (album.title == u"Benchmark"_s) {
                albumId = album.albumId;
            }
        }
        std::fprintf(stderr, "seeding %d photos of %lld bytes...\n", kPhotos,
                     static_cast<long long>(photoBytes));
        for (int i = 0; i < kPhotos; ++i) {
            if (!session.addPhoto(albumId, u"Photo %1"_s.arg(i + 1), QString(), seedPhoto, true)) {
                Fail(u"cannot upload photo %1"_s.arg(i + 1));
            }
        }
    }

    // curl's side: the same urls, one process, one after the other.
    QStringList urls;
    {
        CCommunity session;
        LogIn(session);
        const CPhotoList* photos = session.GetPhotoList(albumId, true);
        if (photos == nullptr || photos->size() != kPhotos) {
            Fail(u"the album does not hold its photos"_s);
        }
        for (const CPhoto& photo : *photos) {
            urls.append(photo.fullUrl);
        }
    }

    // Three contenders per run, in an order that rotates, so that none always meets a warm or a cold
    // service: the backup; curl keeping one connection open for every url; curl speaking HTTP/1.0 as
    // the client does, with a connection per url.
    struct Contender {
        const char* name;
        std::vector<double> seconds;
    };
    std::vector<Contender> contenders = {{"backup", {}}, {"curl", {}}, {"curl --http1.0", {}}};
    std::vector<double> ratioKeepAlive;
    std::vector<double> ratioHttp10;
    CSilentObserver observer;
    for (int run = 0; run < runs; ++run) {
        const QString ourFolder = work.path() + u"/ours"_s;
        const QString curlFolder = work.path() + u"/curl"_s;
        QFile config(work.path() + u"/curl.cfg"_s);
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (qsizetype i = 0; i < urls.size(); ++i) {
            config.write("url = \"" + urls[i].toUtf8() + "\"\noutput = \"" + curlFolder.toUtf8() + '/' +
                         QByteArray::number(i) + ".jpg\"\n");
        }
        config.close();

        auto timeOurs = [&] {
            NetCache().DeleteAll();
            CCommunity session;
            LogIn(session);
            CBackupEngine engine(session, observer);
            engine.SetOnlyAlbum(albumId);
            engine.SetOpenReport(false);
            engine.SetAskOnFailure(false);
            // Each contender starts without the files of another waiting to be written out.
            ::sync();
            const double seconds = Seconds([&] { engine.Run(ourFolder); });
            if (!engine.Skipped().isEmpty()) {
                Fail(u"the backup skipped photos"_s);
            }
            return seconds;
        };
        auto timeCurl = [&](bool http10) {
            QDir().mkpath(curlFolder);
            QStringList arguments = {u"--silent"_s, u"--fail"_s,   u"--parallel-max"_s,
                                     u"1"_s,        u"--config"_s, config.fileName()};
            if (http10) {
                arguments.prepend(u"--http1.0"_s);
            }
            ::sync();
            return Seconds([&] {
                if (QProcess::execute(u"curl"_s, arguments) != 0) {
                    Fail(u"curl failed"_s);
                }
            });
        };
        double times[3] = {};
        for (int step = 0; step < 3; ++step) {
            const int who = (run + step) % 3;
            times[who] = who == 0 ? timeOurs() : timeCurl(who == 2);
            QDir(ourFolder).removeRecursively();
            QDir(curlFolder).removeRecursively();
        }
        for (int who = 0; who < 3; ++who) {
            contenders[size_t(who)].seconds.push_back(times[who]);
        }
        ratioKeepAlive.push_back(times[0] / times[1]);
        ratioHttp10.push_back(times[0] / times[2]);
        std::printf("run %2d: backup %7.1f ms  curl %7.1f ms  curl --http1.0 %7.1f ms\n", run + 1,
                    times[0] * 1000, times[1] * 1000, times[2] * 1000);
    }
    std::printf("%d photos of %lld bytes, %d runs; medians:", kPhotos, static_cast<long long>(photoBytes),
                runs);
    for (const Contender& contender : contenders) {
        std::printf("  %s %.1f ms", contender.name, Median(contender.seconds) * 1000);
    }
    std::printf(
        "\nmedian ratio backup / curl --http1.0 (a connection per photo, as here): %.2f  (target 1.5 or "
        "less)\n",
        Median(ratioHttp10));
    std::printf("median ratio backup / curl (one connection kept open):                 %.2f\n",
                Median(ratioKeepAlive));

    SetServiceOverrides({}, {});
    service.Stop();
    return 0;
}
