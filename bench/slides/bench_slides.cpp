// The slides pane with an own album of 1,000 photos, measured against an album of 10 seeded the same
// way, and prints median figures:
// - rebuild and first paint: the time per photo at 1,000 over the time per photo at 10 (target 1.5 or
//   less: the work grows linearly with the photos, and no worse);
// - the memory that 1,000 cells with every thumbnail loaded add over an empty album (target under
//   50 MB);
// - every thumbnail of the 1,000 on screen: from selecting the album to the last thumbnail painted,
//   with an empty download cache, against curl fetching the same thumbnail urls one after the other in
//   one process (target 1.0 or less: the chain keeps two transfers in flight).
// The albums belong to the premium demo member and are filled by uploads, as the client adds photos.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include "../benchtiming.h"
#include "app/serviceaddress.h"
#include "app/settingsstore.h"
#include "community/community.h"
#include "net/httpconnection.h"
#include "net/netcache.h"
#include "support/velmoraserviceprocess.h"
#include "ui/panes/paneslidesdlg.h"
#include "ui/panes/slidestripview.h"
#include "ui/panes/slidewnd.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kBig = 1000;
constexpr int kSmall = 10;

[[noreturn]] void Fail(const QString& what)
{
    std::fprintf(stderr, "bench_slides: %s\n", qPrintable(what));
    std::exit(1);
}

// The resident memory of this process, in bytes.
qint64 ResidentBytes()
{
    QFile status(u"/proc/self/status"_s);
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return 0;
}

// A small photo-like picture, so that each upload is quick and each thumbnail is a real JPEG.
void MakePhoto(const QString& path)
{
    QImage image(320, 240, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = ((x * 7919 + y * 104729) ^ (x * y)) & 31;
            line[x] = qRgb((x / 2 + noise) & 255, (y + noise * 2) & 255, ((x + y) / 3 + noise) & 255);
        }
    }
    if (!image.save(path, "JPEG", 85)) {
        Fail(u"cannot write the seed photo"_s);
    }
}

void LogIn(CCommunity& session)
{
    session.SetCredentials(u"pro"_s, u"pro"_s);
    bool loggedIn = false;
    if (!session.login(loggedIn) || !loggedIn) {
        Fail(u"cannot log in"_s);
    }
}

CAlbum FindOwnAlbum(CCommunity& session, const QString& title)
{
    for (const CAlbum& album : session.GetAlbumList(session.UserName())) {
        if (album.title == title) {
            return album;
        }
    }
    Fail(u"no album "_s + title);
}

int SeedAlbum(CCommunity& session, const QString& title, int photos, const QString& photo)
{
    if (!session.createAlbum(title, QString(), QString(), false, false, 5, true) ||
        !session.getAllAlbums(session.UserName(), true)) {
        Fail(u"cannot create the album"_s);
    }
    const int albumId = FindOwnAlbum(session, title).albumId;
    for (int i = 0; i < photos; ++i) {
        if (!session.addPhoto(albumId, u"Photo %1"_s.arg(i + 1), QString(), photo, true)) {
            Fail(u"cannot upload photo %1"_s.arg(i + 1));
        }
        if ((i + 1) % 100 == 0) {
            std::fprintf(stderr, "  %d of %d\n", i + 1, photos);
        }
    }
    return albumId;
}

bool AllThumbnailsLoaded(const CPaneSlidesDlg& slides)
{
    const QList<CSlideWnd*>& cells = slides.Cells();
    return std::all_of(cells.begin(), cells.end(), [](const CSlideWnd* cell) { return cell->HasPicture(); });
}

// Runs the event loop, as the program does, until every cell shows its thumbnail: the check follows
// each transfer's end, after the cell has taken its picture.
void WaitForAllThumbnails(CPaneSlidesDlg& slides)
{
    QEventLoop loop;
    struct Watch : CHttpNotifyReceiver {
        QEventLoop* loop;
        CPaneSlidesDlg* slides;
        void OnHttpProgress(CHttpConnection* connection) override
        {
            if (connection->Done()) {
                QTimer::singleShot(0, loop, [this] {
                    if (AllThumbnailsLoaded(*slides)) {
                        loop->quit();
                    }
                });
            }
        }
    } watch;
    watch.loop = &loop;
    watch.slides = &slides;
    slides.SetProgressReceiver(&watch);
    QTimer::singleShot(600000, &loop, [] { Fail(u"the thumbnails did not all arrive"_s); });
    if (!AllThumbnailsLoaded(slides)) {
        loop.exec();
    }
    slides.SetProgressReceiver(nullptr);
}

// The pane leaves the album it shows for the empty one, its cells deleted.
void ShowEmpty(CPaneSlidesDlg& slides, CAlbum& shown, const CAlbum& empty)
{
    shown = empty;
    slides.OnAlbumSelected(&shown);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 3;
    QTemporaryDir work;
    SetSettings(std::make_unique<CSettingsStore>(work.path() + u"/settings.conf"_s));
    SetNetCache(std::make_unique<CNetCache>(work.path() + u"/cache/"_s));

    CVelmoraServiceProcess service(CVelmoraServiceProcess::Options{true, {}, work.path() + u"/service"_s});
    if (!service.Start()) {
        Fail(service.Error());
    }
    SetServiceOverrides(service.HostPort(), service.BaseUrl());

    const QString seedPhoto = work.path() + u"/seed.jpg"_s;
    MakePhoto(seedPhoto);
    CCommunity session;
    LogIn(session);
    std::fprintf(stderr, "seeding %d + %d photos...\n", kBig, kSmall);
    const int bigId = SeedAlbum(session, u"Thousand"_s, kBig, seedPhoto);
    const int smallId = SeedAlbum(session, u"Ten"_s, kSmall, seedPhoto);
    if (!session.createAlbum(u"Empty"_s, QString(), QString(), false, false, 5, true) ||
        !session.getAllAlbums(session.UserName(), true)) {
        Fail(u"cannot create the empty album"_s);
    }
    const CAlbum big = FindOwnAlbum(session, u"Thousand"_s);
    const CAlbum small = FindOwnAlbum(session, u"Ten"_s);
    const CAlbum empty = FindOwnAlbum(session, u"Empty"_s);
    // Lists fetched before any timing: showing an album then asks the service nothing.
    const CPhotoList* bigPhotos = session.GetPhotoList(bigId, true);
    if (bigPhotos == nullptr || bigPhotos->size() != kBig || session.GetPhotoList(smallId, true) == nullptr ||
        session.GetPhotoList(empty.albumId, true) == nullptr) {
        Fail(u"the albums do not hold their photos"_s);
    }
    QStringList urls;
    for (const CPhoto& photo : *bigPhotos) {
        urls.append(photo.thumbnailUrl);
    }

    // Every cell on screen at once: 40 a row, 25 rows.
    CPaneSlidesDlg slides(session);
    slides.resize(40 * CSlideWnd::kWidth + 80, 25 * CSlideWnd::kHeight + 120);
    slides.show();
    CAlbum shown;
    ShowEmpty(slides, shown, empty);

    std::vector<double> rebuildRatio;
    std::vector<double> thumbnailsRatio;
    std::vector<double> thumbnailsHttp10Ratio;
    std::vector<double> memory;
    std::vector<double> oursMs;
    std::vector<double> curlMs;
    for (int run = 0; run < runs; ++run) {
        // Every thumbnail over the network: from the selection to the last one painted.
        ShowEmpty(slides, shown, empty);
        NetCache().DeleteAll();
        const qint64 before = ResidentBytes();
        const double ours = Seconds([&] {
            shown = big;
            slides.OnAlbumSelected(&shown);
            WaitForAllThumbnails(slides);
            slides.View()->viewport()->repaint();
        });
        // Only the first run meets a heap that never held the cells: later ones reuse what the earlier
        // cells freed.
        if (run == 0) {
            memory.push_back(double(ResidentBytes() - before) / (1024.0 * 1024.0));
        }

        QFile config(work.path() + u"/curl.cfg"_s);
        config.open(QIODevice::WriteOnly | QIODevice::Truncate);
        const QString curlFolder = work.path() + u"/curl"_s;
        QDir().mkpath(curlFolder);
        for (qsizetype i = 0; i < urls.size(); ++i) {
            config.write("url = \"" + urls[i].toUtf8() + "\"\noutput = \"" + curlFolder.toUtf8() + '/' +
                         QByteArray::number(i) + ".jpg\"\n");
        }
        config.close();
        const auto curl = [&](bool http10) {
            QStringList arguments = {u"--silent"_s, u"--fail"_s,   u"--parallel-max"_s,
                                     u"1"_s,        u"--config"_s, config.fileName()};
            if (http10) {
                arguments.prepend(u"--http1.0"_s);
            }
            return Seconds([&] {
                if (QProcess::execute(u"curl"_s, arguments) != 0) {
                    Fail(u"curl failed"_s);
                }
            });
        };
        const double keepAlive = curl(false);
        const double http10 = curl(true);
        QDir(curlFolder).removeRecursively();
        // Rebuild and first paint, the thumbnails answered by the cache (filled just before).
        const auto rebuild = [&](const CAlbum& album) {
            ShowEmpty(slides, shown, empty);
            const double seconds = Seconds([&] {
                shown = album;
                slides.OnAlbumSelected(&shown);
                slides.View()->viewport()->repaint();
            });
            return seconds / double(album.photoCount > 0 ? album.photoCount : 1);
        };
        const double perSmall = rebuild(small);
        const double perBig = rebuild(big);
        rebuildRatio.push_back(perBig / perSmall);

        thumbnailsRatio.push_back(ours / keepAlive);
        thumbnailsHttp10Ratio.push_back(ours / http10);
        oursMs.push_back(ours * 1000);
        curlMs.push_back(keepAlive * 1000);
        std::printf("run %d: rebuild+paint %.3f ms/photo at %d, %.3f ms/photo at %d; all thumbnails %.0f ms, "
                    "curl %.0f ms, curl --http1.0 %.0f ms%s\n",
                    run + 1, perBig * 1000, kBig, perSmall * 1000, kSmall, ours * 1000, keepAlive * 1000,
                    http10 * 1000,
                    run == 0 ? qPrintable(u"; memory %1 MB"_s.arg(memory.front(), 0, 'f', 1)) : "");
        std::fflush(stdout);
    }
    std::printf("medians over %d runs:\n", runs);
    std::printf("rebuild and first paint, time per photo at %d / at %d:    %.2f  (target 1.5 or less)\n",
                kBig, kSmall, Median(rebuildRatio));
    std::printf("memory added by %d cells with their thumbnails:          %.1f MB  (target under 50)\n", kBig,
                memory.front());
    std::printf("all thumbnails on screen / curl (one connection):        %.2f  (target 1.0 or less; %.0f ms "
                "against %.0f ms)\n",
                Median(thumbnailsRatio), Median(oursMs), Median(curlMs));
    std::printf("all thumbnails on screen / curl --http1.0 (as the client): %.2f\n",
                Median(thumbnailsHttp10Ratio));

    ShowEmpty(slides, shown, empty);
    SetServiceOverrides({}, {});
    service.Stop();
    return 0;
}
