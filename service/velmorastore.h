#pragma once

#include <memory>
#include <mutex>
#include <optional>

#include <QList>
#include <QString>

#include "storerecords.h"

class CDatabase;

// Members, favourites, albums, photos and the log of notices, in one SQLite database inside the data
// folder. Callers hold Lock() and a CTransaction around every command, so each command sees and
// leaves a consistent state.
class CVelmoraStore {
public:
    explicit CVelmoraStore(const QString& dataFolder);
    ~CVelmoraStore();

    std::mutex& Lock() { return m_lock; }
    CDatabase& Database() { return *m_database; }

    // A random text made when the database was created; it is part of every picture url, so a client
    // never confuses the pictures of a data folder made afresh with those of an older one.
    QString Instance() const { return m_instance; }

    // Members are found by name without regard to letter case, as Windows-1252 lower-cases it.
    std::optional<MemberRecord> FindMember(const QString& name);
    std::optional<MemberRecord> MemberById(qint64 id);
    qint64 AddMember(const QString& name, const QString& passwordHash, bool premium);
    void AddFavorite(qint64 memberId, qint64 favoriteId);
    QList<MemberRecord> Favorites(qint64 memberId);

    QList<AlbumRecord> Albums(qint64 ownerId, bool withPrivate);
    std::optional<AlbumRecord> Album(qint64 albumId);
    qint64 AddAlbum(const AlbumRecord& album);
    void UpdateAlbum(const AlbumRecord& album);
    void DeleteAlbum(qint64 albumId);
    qint64 NextAlbumPosition(qint64 ownerId);
    void TouchAlbum(qint64 albumId, qint64 when);
    void CountAlbumView(qint64 albumId, bool download);

    QList<PhotoRecord> Photos(qint64 albumId);
    std::optional<PhotoRecord> Photo(qint64 photoId);
    qint64 AddPhoto(const PhotoRecord& photo);
    void UpdatePhoto(const PhotoRecord& photo);
    void DeletePhoto(qint64 photoId);
    qint64 NextPhotoPosition(qint64 albumId);

    // Notices the client sends without expecting anything back (first installs, promotions seen,
    // web actions), kept so that they can be looked at later.
    void AddEvent(qint64 memberId, const QString& kind, const QString& detail);
    qint64 CountEvents(const QString& kind);

private:
    void CreateSchema();

    std::mutex m_lock;
    std::unique_ptr<CDatabase> m_database;
    QString m_instance;
};

// The key under which a member name is compared: lower-cased the Windows-1252 way.
QString MemberNameKey(const QString& name);
