#pragma once

#include <QString>

// The rows the service keeps. Times are seconds since 1970 (UTC); sizes are bytes.

struct MemberRecord {
    qint64 id = 0;
    QString name;
    QString passwordHash;
    bool premium = false;
};

struct AlbumRecord {
    qint64 id = 0;
    qint64 ownerId = 0;
    qint64 position = 0;
    QString title;
    QString description;
    QString keywords;
    qint64 topicId = 0;
    bool isPrivate = false;
    bool allowOrders = false;
    qint64 hits = 0;
    qint64 downloads = 0;
    qint64 created = 0;
    qint64 edited = 0;
    // Derived from the album's photos when read.
    qint64 photoCount = 0;
    qint64 sizeK = 0;
};

struct PhotoRecord {
    qint64 id = 0;
    qint64 albumId = 0;
    qint64 position = 0;
    QString title;
    QString caption;
    qint64 width = 0;
    qint64 height = 0;
    qint64 bytes = 0;
    bool resampled = false;
    qint64 created = 0;
};

// Storage a photo takes, in whole kilobytes, rounded up.
inline qint64 SizeInKilobytes(qint64 bytes)
{
    return (bytes + 1023) / 1024;
}
