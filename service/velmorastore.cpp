/*
 * Keeps the service's data in a SQLite file under the data folder: members, their ordered
 * favorites, albums, photos, an event log and a meta row holding the instance id. The schema is
 * created or checked in the constructor, and every other method runs one prepared statement, or
 * two for deletion. Rows are read back through helpers whose column positions must match the
 * SELECT lists kept in the constants.
 */
#include "velmorastore.h"

#include <QDateTime>
#include <QDir>
#include <QRandomGenerator>

#include "database.h"
#include "platform/codepage.h"
#include "statement.h"
#include "transaction.h"

namespace {

// Every statement uses IF NOT EXISTS, so the schema can run on each start against an existing file
// without losing data.
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS members(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    name TEXT NOT NULL,
    name_key TEXT NOT NULL UNIQUE,
    password_hash TEXT NOT NULL,
    premium INTEGER NOT NULL,
    created INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS favorites(
    member_id INTEGER NOT NULL REFERENCES members(id),
    favorite_id INTEGER NOT NULL REFERENCES members(id),
    position INTEGER NOT NULL,
    PRIMARY KEY(member_id, favorite_id));
CREATE TABLE IF NOT EXISTS albums(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    owner_id INTEGER NOT NULL REFERENCES members(id),
    position INTEGER NOT NULL,
    title TEXT NOT NULL,
    description TEXT NOT NULL,
    keywords TEXT NOT NULL,
    topic_id INTEGER NOT NULL,
    private INTEGER NOT NULL,
    allow_orders INTEGER NOT NULL,
    hits INTEGER NOT NULL,
    downloads INTEGER NOT NULL,
    created INTEGER NOT NULL,
    edited INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS albums_owner ON albums(owner_id);
CREATE TABLE IF NOT EXISTS photos(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    album_id INTEGER NOT NULL REFERENCES albums(id),
    position INTEGER NOT NULL,
    title TEXT NOT NULL,
    caption TEXT NOT NULL,
    width INTEGER NOT NULL,
    height INTEGER NOT NULL,
    bytes INTEGER NOT NULL,
    resampled INTEGER NOT NULL,
    created INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS photos_album ON photos(album_id);
CREATE TABLE IF NOT EXISTS events(
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    member_id INTEGER NOT NULL,
    kind TEXT NOT NULL,
    detail TEXT NOT NULL,
    time INTEGER NOT NULL);
)sql";

// The two subqueries add a photo count and a size in KiB with each photo rounded up on its own: 1
// byte gives 1, 1024 gives 1 and 1025 gives 2. COALESCE turns an empty album into 0.
constexpr const char* kAlbumColumns =
    "SELECT a.id, a.owner_id, a.position, a.title, a.description, a.keywords, a.topic_id, a.private, "
    "a.allow_orders, a.hits, a.downloads, a.created, a.edited, "
    "(SELECT COUNT(*) FROM photos p WHERE p.album_id = a.id), "
    "(SELECT COALESCE(SUM((p.bytes + 1023) / 1024), 0) FROM photos p WHERE p.album_id = a.id) "
    "FROM albums a ";

// The column order matches the indices read by ReadPhoto.
constexpr const char* kPhotoColumns = "SELECT id, album_id, position, title, caption, width, height, bytes, "
                                      "resampled, created FROM photos ";

qint64 Now()
{
    return QDateTime::currentSecsSinceEpoch();
}

// Reads the four columns the member queries select: id, name, password hash and premium.
MemberRecord ReadMember(const CStatement& row)
{
    MemberRecord member;
    member.id = row.Int(0);
    member.name = row.Text(1);
    member.passwordHash = row.Text(2);
    member.premium = row.Int(3) != 0;
    return member;
}

// Indices 13 and 14 are the derived count and size from kAlbumColumns; they are not stored
// columns.
AlbumRecord ReadAlbum(const CStatement& row)
{
    AlbumRecord album;
    album.id = row.Int(0);
    album.ownerId = row.Int(1);
    album.position = row.Int(2);
    album.title = row.Text(3);
    album.description = row.Text(4);
    album.keywords = row.Text(5);
    album.topicId = row.Int(6);
    album.isPrivate = row.Int(7) != 0;
    album.allowOrders = row.Int(8) != 0;
    album.hits = row.Int(9);
    album.downloads = row.Int(10);
    album.created = row.Int(11);
    album.edited = row.Int(12);
    album.photoCount = row.Int(13);
    album.sizeK = row.Int(14);
    return album;
}

PhotoRecord ReadPhoto(const CStatement& row)
{
    PhotoRecord photo;
    photo.id = row.Int(0);
    photo.albumId = row.Int(1);
    photo.position = row.Int(2);
    photo.title = row.Text(3);
    photo.caption = row.Text(4);
    photo.width = row.Int(5);
    photo.height = row.Int(6);
    photo.bytes = row.Int(7);
    photo.resampled = row.Int(8) != 0;
    photo.created = row.Int(9);
    return photo;
}

} // namespace

// The name goes through code page 1252 and is lowercased there, so names that differ only in case
// share one key; FindMember looks members up by this key, and the UNIQUE name_key column holds one
// member per key.
QString MemberNameKey(const QString& name)
{
    return DecodeCp1252(LowerCp1252(EncodeCp1252(name)));
}

CVelmoraStore::CVelmoraStore(const QString& dataFolder)
{
    // A folder that cannot be made raises CDatabaseError before the database is opened.
    if (!QDir().mkpath(dataFolder)) {
        throw CDatabaseError("cannot create the data folder " + dataFolder.toStdString());
    }
    m_database = std::make_unique<CDatabase>(dataFolder + QStringLiteral("/velmora.sqlite"));
    CreateSchema();
}

CVelmoraStore::~CVelmoraStore() = default;

void CVelmoraStore::CreateSchema()
{
    // Schema creation and the instance lookup or insert commit together.
    CTransaction transaction(*m_database);
    m_database->Exec(kSchema);
    CStatement read = m_database->Prepare("SELECT value FROM meta WHERE key = 'instance'");
    if (read.Next()) {
        m_instance = read.Text(0);
    } else {
        // The instance id is the low 48 bits of a random number in hex, so at most 12 digits, with
        // no leading zeros; once stored, it is read back on every later start.
        m_instance = QString::number(QRandomGenerator::system()->generate64() & 0xFFFFFFFFFFFFull, 16);
        m_database->Prepare("INSERT INTO meta(key, value) VALUES('instance', ?)").Bind(1, m_instance).Run();
    }
    transaction.Commit();
}

std::optional<MemberRecord> CVelmoraStore::FindMember(const QString& name)
{
    CStatement query =
        m_database->Prepare("SELECT id, name, password_hash, premium FROM members WHERE name_key = ?");
    query.Bind(1, MemberNameKey(name));
    if (query.Next()) {
        return ReadMember(query);
    }
    return std::nullopt;
}

std::optional<MemberRecord> CVelmoraStore::MemberById(qint64 id)
{
    CStatement query =
        m_database->Prepare("SELECT id, name, password_hash, premium FROM members WHERE id = ?");
    query.Bind(1, id);
    if (query.Next()) {
        return ReadMember(query);
    }
    return std::nullopt;
}

qint64 CVelmoraStore::AddMember(const QString& name, const QString& passwordHash, bool premium)
{
    // A name whose key is already taken fails the UNIQUE constraint on name_key.
    m_database
        ->Prepare(
            "INSERT INTO members(name, name_key, password_hash, premium, created) VALUES(?, ?, ?, ?, ?)")
        .Bind(1, name)
        .Bind(2, MemberNameKey(name))
        .Bind(3, passwordHash)
        .Bind(4, premium ? 1 : 0)
        .Bind(5, Now())
        .Run();
    return m_database->LastInsertId();
}

void CVelmoraStore::AddFavorite(qint64 memberId, qint64 favoriteId)
{
    // A pair already present is ignored and keeps its first position; a new favorite goes one past
    // the member's highest position, or to 1 for the first.
    m_database
        ->Prepare("INSERT OR IGNORE INTO favorites(member_id, favorite_id, position) VALUES(?, ?, "
                  "(SELECT COALESCE(MAX(position), 0) + 1 FROM favorites WHERE member_id = ?))")
        .Bind(1, memberId)
        .Bind(2, favoriteId)
        .Bind(3, memberId)
        .Run();
}

QList<MemberRecord> CVelmoraStore::Favorites(qint64 memberId)
{
    CStatement query = m_database->Prepare("SELECT m.id, m.name, m.password_hash, m.premium FROM favorites f "
                                           "JOIN members m ON m.id = f.favorite_id "
                                           "WHERE f.member_id = ? ORDER BY f.position, m.id");
    query.Bind(1, memberId);
    QList<MemberRecord> members;
    while (query.Next()) {
        members.append(ReadMember(query));
    }
    return members;
}

QList<AlbumRecord> CVelmoraStore::Albums(qint64 ownerId, bool withPrivate)
{
    // Binding 1 to the second parameter makes the OR true and includes private albums; binding 0
    // keeps only albums with private = 0.
    const QByteArray sql = QByteArray(kAlbumColumns) + "WHERE a.owner_id = ? AND (? OR a.private = 0) "
                                                       "ORDER BY a.position, a.id";
    CStatement query = m_database->Prepare(sql.constData());
    query.Bind(1, ownerId).Bind(2, withPrivate ? 1 : 0);
    QList<AlbumRecord> albums;
    while (query.Next()) {
        albums.append(ReadAlbum(query));
    }
    return albums;
}

std::optional<AlbumRecord> CVelmoraStore::Album(qint64 albumId)
{
    const QByteArray sql = QByteArray(kAlbumColumns) + "WHERE a.id = ?";
    CStatement query = m_database->Prepare(sql.constData());
    query.Bind(1, albumId);
    if (query.Next()) {
        return ReadAlbum(query);
    }
    return std::nullopt;
}

// The photo count and size on the record are derived by queries, so they are not stored here.
qint64 CVelmoraStore::AddAlbum(const AlbumRecord& album)
{
    m_database
        ->Prepare(
            "INSERT INTO albums(owner_id, position, title, description, keywords, topic_id, private, "
            "allow_orders, hits, downloads, created, edited) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, album.ownerId)
        .Bind(2, album.position)
        .Bind(3, album.title)
        .Bind(4, album.description)
        .Bind(5, album.keywords)
        .Bind(6, album.topicId)
        .Bind(7, album.isPrivate ? 1 : 0)
        .Bind(8, album.allowOrders ? 1 : 0)
        .Bind(9, album.hits)
        .Bind(10, album.downloads)
        .Bind(11, album.created)
        .Bind(12, album.edited)
        .Run();
    return m_database->LastInsertId();
}

void CVelmoraStore::UpdateAlbum(const AlbumRecord& album)
{
    // Owner, hits, downloads and creation time are not changed by an update.
    m_database
        ->Prepare("UPDATE albums SET position = ?, title = ?, description = ?, keywords = ?, topic_id = ?, "
                  "private = ?, allow_orders = ?, edited = ? WHERE id = ?")
        .Bind(1, album.position)
        .Bind(2, album.title)
        .Bind(3, album.description)
        .Bind(4, album.keywords)
        .Bind(5, album.topicId)
        .Bind(6, album.isPrivate ? 1 : 0)
        .Bind(7, album.allowOrders ? 1 : 0)
        .Bind(8, album.edited)
        .Bind(9, album.id)
        .Run();
}

void CVelmoraStore::DeleteAlbum(qint64 albumId)
{
    // Photos go first, so no photo row is left pointing at a missing album.
    m_database->Prepare("DELETE FROM photos WHERE album_id = ?").Bind(1, albumId).Run();
    m_database->Prepare("DELETE FROM albums WHERE id = ?").Bind(1, albumId).Run();
}

qint64 CVelmoraStore::NextAlbumPosition(qint64 ownerId)
{
    CStatement query =
        m_database->Prepare("SELECT COALESCE(MAX(position), 0) + 1 FROM albums WHERE owner_id = ?");
    query.Bind(1, ownerId);
    // The aggregate always yields one row, so the result of Next is not checked; positions 1, 2
    // and 5 give 6, and an owner with no albums gets 1.
    query.Next();
    return query.Int(0);
}

void CVelmoraStore::TouchAlbum(qint64 albumId, qint64 when)
{
    m_database->Prepare("UPDATE albums SET edited = ? WHERE id = ?").Bind(1, when).Bind(2, albumId).Run();
}

void CVelmoraStore::CountAlbumView(qint64 albumId, bool download)
{
    // An id that matches no album updates no row and raises no error.
    m_database
        ->Prepare(download ? "UPDATE albums SET downloads = downloads + 1 WHERE id = ?"
                           : "UPDATE albums SET hits = hits + 1 WHERE id = ?")
        .Bind(1, albumId)
        .Run();
}

QList<PhotoRecord> CVelmoraStore::Photos(qint64 albumId)
{
    const QByteArray sql = QByteArray(kPhotoColumns) + "WHERE album_id = ? ORDER BY position, id";
    CStatement query = m_database->Prepare(sql.constData());
    query.Bind(1, albumId);
    QList<PhotoRecord> photos;
    while (query.Next()) {
        photos.append(ReadPhoto(query));
    }
    return photos;
}

std::optional<PhotoRecord> CVelmoraStore::Photo(qint64 photoId)
{
    const QByteArray sql = QByteArray(kPhotoColumns) + "WHERE id = ?";
    CStatement query = m_database->Prepare(sql.constData());
    query.Bind(1, photoId);
    if (query.Next()) {
        return ReadPhoto(query);
    }
    return std::nullopt;
}

qint64 CVelmoraStore::AddPhoto(const PhotoRecord& photo)
{
    m_database
        ->Prepare("INSERT INTO photos(album_id, position, title, caption, width, height, bytes, resampled, "
                  "created) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?)")
        .Bind(1, photo.albumId)
        .Bind(2, photo.position)
        .Bind(3, photo.title)
        .Bind(4, photo.caption)
        .Bind(5, photo.width)
        .Bind(6, photo.height)
        .Bind(7, photo.bytes)
        .Bind(8, photo.resampled ? 1 : 0)
        .Bind(9, photo.created)
        .Run();
    return m_database->LastInsertId();
}

void CVelmoraStore::UpdatePhoto(const PhotoRecord& photo)
{
    // An update can move a photo to another album; width, height, size and the resampled flag stay
    // as they were.
    m_database->Prepare("UPDATE photos SET album_id = ?, position = ?, title = ?, caption = ? WHERE id = ?")
        .Bind(1, photo.albumId)
        .Bind(2, photo.position)
        .Bind(3, photo.title)
        .Bind(4, photo.caption)
        .Bind(5, photo.id)
        .Run();
}

void CVelmoraStore::DeletePhoto(qint64 photoId)
{
    m_database->Prepare("DELETE FROM photos WHERE id = ?").Bind(1, photoId).Run();
}

// Works like NextAlbumPosition, per album: 1 for an empty album, otherwise the highest position
// plus one.
qint64 CVelmoraStore::NextPhotoPosition(qint64 albumId)
{
    CStatement query =
        m_database->Prepare("SELECT COALESCE(MAX(position), 0) + 1 FROM photos WHERE album_id = ?");
    query.Bind(1, albumId);
    query.Next();
    return query.Int(0);
}

void CVelmoraStore::AddEvent(qint64 memberId, const QString& kind, const QString& detail)
{
    // Each event is stamped with the current time in seconds since the epoch.
    m_database->Prepare("INSERT INTO events(member_id, kind, detail, time) VALUES(?, ?, ?, ?)")
        .Bind(1, memberId)
        .Bind(2, kind)
        .Bind(3, detail)
        .Bind(4, Now())
        .Run();
}

qint64 CVelmoraStore::CountEvents(const QString& kind)
{
    // Counts events of one kind across all members.
    CStatement query = m_database->Prepare("SELECT COUNT(*) FROM events WHERE kind = ?");
    query.Bind(1, kind);
    query.Next();
    return query.Int(0);
}
