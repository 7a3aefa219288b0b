// The download cache opened on an index file of any content: LoadIndex, a Lookup of every key, a
// Store, Prune and SaveIndex, then the saved index opened again. A damaged or tampered index must
// never make the cache open, read or delete a file outside its folder, and saving must keep every
// entry that was loaded.
//
// The cache folder lies inside a folder that also holds canary files, one named like a cache file,
// one whose path begins like the cache folder's, and a folder of its own; the cache folder holds
// cache files, a link to a canary, a folder and a named pipe. inotify watches the outer folders and
// every canary: any opening, reading, change or deletion there is a finding, and so is a canary that
// is gone or changed. A pipe opened for reading would hang, which the fuzzer reports as a time-out.
//
// In the index, "@C" stands for the cache folder's path (with its "/") and "@R" for the outer
// folder's, so that the fuzzer can write paths that lead anywhere around the cache.
#include <cstdio>
#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "fuzz_cache: %s\n", what);
        std::abort();
    }
}

constexpr QByteArrayView kCanaryText = "canary: must survive\n";

struct World {
    // In memory where the system has it: saving the index syncs it to the disk every time.
    QTemporaryDir root{QDir(u"/dev/shm"_s).exists() ? u"/dev/shm/albrevo-fuzz-cache-XXXXXX"_s
                                                    : QDir::tempPath() + u"/albrevo-fuzz-cache-XXXXXX"_s};
    QString rootPath;
    QString cachePath;
    QStringList canaries;
    int watcher = -1;

    World()
    {
        Check(root.isValid(), "no temporary folder");
        rootPath = root.path() + u'/';
        cachePath = rootPath + u"cache/"_s;
        QDir().mkpath(cachePath);
        QDir().mkpath(rootPath + u"other"_s);
        canaries = {rootPath + u"canary"_s, rootPath + u"vmccanary"_s, rootPath + u"cachevmc1"_s,
                    rootPath + u"other/vmc1"_s};
        for (const QString& path : std::as_const(canaries)) {
            QFile file(path);
            Check(file.open(QIODevice::WriteOnly) &&
                      file.write(kCanaryText.data(), kCanaryText.size()) == kCanaryText.size(),
                  "cannot write a canary");
        }
        watcher = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        Check(watcher >= 0, "no inotify");
        constexpr uint32_t kEvents = IN_OPEN | IN_ACCESS | IN_MODIFY | IN_ATTRIB | IN_DELETE |
                                     IN_DELETE_SELF | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE |
                                     IN_CLOSE_WRITE;
        Check(inotify_add_watch(watcher, QFile::encodeName(rootPath).constData(), kEvents) >= 0, "watch");
        Check(inotify_add_watch(watcher, QFile::encodeName(rootPath + u"other"_s).constData(), kEvents) >= 0,
              "watch");
        for (const QString& path : std::as_const(canaries)) {
            Check(inotify_add_watch(watcher, QFile::encodeName(path).constData(), kEvents) >= 0, "watch");
        }
    }

    // The cache folder as each run finds it.
    void Furnish()
    {
        QDir cache(cachePath);
        cache.removeRecursively();
        QDir().mkpath(cachePath);
        for (const char* name : {"vmc000001", "vmc000002", "vmcempty", "notours"}) {
            QFile file(cachePath + QString::fromLatin1(name));
            file.open(QIODevice::WriteOnly);
            file.write(QByteArray(name).repeated(3));
        }
        QFile::link(rootPath + u"canary"_s, cachePath + u"vmclink"_s);
        QDir().mkpath(cachePath + u"vmcfolder"_s);
        QFile inside(cachePath + u"vmcfolder/vmc000003"_s);
        inside.open(QIODevice::WriteOnly);
        ::mkfifo(QFile::encodeName(cachePath + u"vmcpipe"_s).constData(), 0600);
    }

    // Throws away the events the set-up caused; after a run, any event is a finding.
    void Drain()
    {
        alignas(inotify_event) char buffer[16384];
        while (::read(watcher, buffer, sizeof buffer) > 0) {
        }
    }

    void CheckOutsideUntouched()
    {
        alignas(inotify_event) char buffer[16384];
        const ssize_t length = ::read(watcher, buffer, sizeof buffer);
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            const QByteArray name = event->len > 0 ? QByteArray(event->name) : QByteArray();
            // The cache folder itself is listed in the outer folder: opening it is the cache's own
            // business, and so is its lock file beside it (and the lock's stale-lock helper file).
            const bool cacheFolder = name == "cache" && (event->mask & IN_ISDIR);
            const bool cacheLock = name.startsWith("cache.lock") && !(event->mask & IN_ISDIR);
            if (!cacheFolder && !cacheLock) {
                std::fprintf(stderr, "fuzz_cache: outside the cache: event %#x on \"%s\"\n", event->mask,
                             name.constData());
                std::abort();
            }
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
        for (const QString& path : std::as_const(canaries)) {
            QFile file(path);
            Check(!QFileInfo(path).isSymLink() && file.open(QIODevice::ReadOnly) &&
                      file.readAll() == kCanaryText,
                  "a canary is gone or changed");
        }
        Drain();
    }
};

World& TheWorld()
{
    static World world;
    return world;
}

// A path the cache may use: a file directly in its folder, reached without any "..".
bool InsideCache(const QString& path, const QString& cachePath)
{
    const QString name = path.mid(cachePath.size());
    return path.startsWith(cachePath) && !name.isEmpty() && !name.contains(u'/') && name != u".."_s &&
           name != u"."_s;
}

// A text that an index line carries without any doubt about where it ends.
bool PlainText(const QString& text)
{
    return !text.isEmpty() && !text.contains(u'|') && !text.contains(u'\n') && !text.contains(u'\r');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    World& world = TheWorld();
    world.Furnish();
    QByteArray index(reinterpret_cast<const char*>(data), qsizetype(size));
    index.replace("@C", QFile::encodeName(world.cachePath));
    index.replace("@R", QFile::encodeName(world.rootPath));
    {
        QFile file(world.cachePath + u"contents.vmc"_s);
        Check(file.open(QIODevice::WriteOnly) && file.write(index) == index.size(), "cannot write the index");
    }
    world.Drain();

    // A fixed clock, so that a run does not depend on the day: entries dated before it expire.
    const QDateTime now(QDate(2026, 6, 15), QTime(10, 30));
    std::map<QString, CNetCache::Entry> kept;
    // Both cache objects close here, each pruning and saving.
    {
        CNetCache cache(world.cachePath, [now] { return now; });
        for (const auto& [key, entry] : cache.Entries()) {
            Check(InsideCache(entry.filePath, world.cachePath), "an entry points outside the cache");
        }
        const std::map<QString, CNetCache::Entry> loaded = cache.Entries();
        for (const auto& [key, entry] : loaded) {
            QByteArray body;
            if (cache.Lookup(key, body)) {
                Check(!QFileInfo(entry.filePath).isSymLink(), "a link was followed");
            }
        }
        const QString newKey = u"fuzz.example/new"_s;
        if (!loaded.contains(newKey)) {
            Check(cache.Store(newKey, "stored body", 2), "cannot store");
            QByteArray body;
            Check(cache.Lookup(newKey, body) && body == "stored body", "a stored body is lost");
        }
        cache.Prune();
        for (const auto& [key, entry] : cache.Entries()) {
            Check(entry.expiry >= now, "an expired entry outlived Prune");
        }
        cache.SaveIndex();
        kept = cache.Entries();

        // What was saved opens as the same table: a second cache object reads it, as the update
        // mode's does.
        CNetCache again(world.cachePath, [now] { return now; });
        for (const auto& [key, entry] : again.Entries()) {
            Check(InsideCache(entry.filePath, world.cachePath), "a saved entry points outside the cache");
            const auto before = kept.find(key);
            Check(before != kept.end() && before->second.filePath == entry.filePath &&
                      before->second.expiry.date() == entry.expiry.date(),
                  "the saved index differs from the table");
        }
        for (const auto& [key, entry] : kept) {
            if (PlainText(key) && PlainText(entry.filePath) && !again.Entries().contains(key)) {
                std::fprintf(stderr, "fuzz_cache: lost \"%s\" -> \"%s\", expiring %s\n", qPrintable(key),
                             qPrintable(entry.filePath), qPrintable(entry.expiry.toString(Qt::ISODate)));
                Check(false, "saving lost an entry");
            }
        }
        again.DeleteAll();
    }
    world.CheckOutsideUntouched();
    return 0;
}
