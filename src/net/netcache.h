#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The download cache: bodies of earlier GET answers kept as files on disk, so that a later GET of the
// same url is answered without a connection. The key is the url's host followed by its path. An index
// file "contents.vmc" in the cache folder carries the table from one run to the next; it is read when
// the cache opens and written when it closes. Two programs may use one folder at once (the desktop
// client and a scheduled albrevo-cli backup): each save merges what the other saved meanwhile, under
// a lock file beside the folder, so that neither drops the other's entries.
class CNetCache {
public:
    using Clock = std::function<QDateTime()>;

    struct Entry {
        QString filePath;
        QDateTime expiry;
    };

    // Opens the cache in a folder (a trailing "/" is added when missing): creates the folder
    // owner-only and loads the index. Without a clock the cache reads the local time.
    explicit CNetCache(const QString& directory, Clock clock = {});
    // Closes the cache: under the lock, merges the index on disk, prunes and writes the index.
    ~CNetCache();
    CNetCache(const CNetCache&) = delete;
    CNetCache& operator=(const CNetCache&) = delete;

    // "KVNetCache/" under the member's private cache location.
    static QString DefaultDirectory();

    void LoadIndex();
    // Merges the entries another program saved meanwhile and writes the index, under the lock.
    void SaveIndex();
    // Fills the body from the entry's file and marks the file as read now. An entry whose file is
    // gone is dropped.
    bool Lookup(const QString& key, QByteArray& body);
    // Keeps a body for a number of days. The first body stored under a key stays.
    bool Store(const QString& key, const QByteArray& body, int days);
    // Drops the entry of a key and deletes its file: for an answer that must not be served again.
    void Forget(const QString& key);
    // Drops expired entries and entries without a file, then sweeps the folder by age and size.
    void Prune();
    // Deletes every file in the folder and empties the table.
    void DeleteAll();

    QString Directory() const { return m_directory; }
    QString IndexPath() const;
    QString LockPath() const;
    const std::map<QString, Entry>& Entries() const { return m_entries; }

    // Files last read longer ago than this are swept at closing.
    static constexpr qint64 kMaxAgeSeconds = 2678400;
    // The sweep deletes every file from the one whose size takes the running total past this.
    static constexpr qint64 kMaxTotalBytes = 15000000;

private:
    QDateTime Now() const;
    bool IsInsideCache(const QString& filePath) const;
    void ReadIndex(std::map<QString, Entry>& entries) const;
    void MergeIndexOnDisk();
    void WriteIndex() const;

    QString m_directory;
    Clock m_clock;
    std::map<QString, Entry> m_entries;
};

// The process-wide cache. The program installs it before start-up; when none was installed, the
// cache in DefaultDirectory() is opened on first use.
CNetCache& NetCache();
// Installs a cache and returns the previous one; destroying that one closes it.
std::unique_ptr<CNetCache> SetNetCache(std::unique_ptr<CNetCache> cache);
