/*
 * Seeds a fresh store with a fixed demo community of four members, their favourites and ten albums
 * of rendered photos. Seed first looks for the member "demo" under the store lock and returns true
 * at once when it exists. Otherwise it flattens every album's photos into one pointer list,
 * renders all pictures on two threads without holding the lock, then locks again and writes
 * members, favourites, albums and photos inside one transaction. Pictures are consumed in the same
 * album-then-photo order as the flattening, so the i-th rendered set belongs to the i-th photo.
 */
#include "demoseeder.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <QDateTime>

#include "database.h"
#include "demopicture.h"
#include "picturediscard.h"
#include "picturefiles.h"
#include "platform/codepage.h"
#include "transaction.h"
#include "velmorastore.h"

using namespace Qt::StringLiterals;

namespace {

// The width and height asked of MakeDemoPicture; the stored photo takes its size from the rendered
// PictureSet instead.
struct DemoPhoto {
    int width;
    int height;
    QString title;
    QString caption;
};

// ageDays places the creation and edit times before the seeding time; hits and downloads are
// stored as given.
struct DemoAlbum {
    QString owner;
    QString title;
    QString description;
    QString keywords;
    int topicId;
    bool isPrivate;
    bool allowOrders;
    qint64 hits;
    qint64 downloads;
    int ageDays;
    QList<DemoPhoto> photos;
};

// Favourites name other members by name, and each must appear in Members, because Seed
// dereferences the lookup without a check.
struct DemoMember {
    QString name;
    QString password;
    bool premium;
    QStringList favorites;
};

// Seed calls this twice: the first pass adds every member, so the second pass can look up any
// favourite.
QList<DemoMember> Members()
{
    return {
        {u"demo"_s, u"demo"_s, false, {u"Jürgen"_s, u"Anna & Ben"_s, u"pro"_s}},
        {u"pro"_s, u"pro"_s, true, {u"demo"_s, u"Jürgen"_s}},
        {u"Jürgen"_s, u"jürgen"_s, false, {u"pro"_s}},
        {u"Anna & Ben"_s, u"anna"_s, true, {}},
    };
}

// freePhotoLimit sizes "Garden Flowers" so that it is exactly full for a free member.
QList<DemoAlbum> Albums(int freePhotoLimit)
{
    QList<DemoPhoto> flowers;
    // Every third photo is portrait 240x320 and the rest are 320x240; with a limit of 5, photo 3
    // is portrait. A limit of zero or less leaves the album empty.
    for (int i = 1; i <= freePhotoLimit; ++i) {
        flowers.append({i % 3 == 0 ? 240 : 320, i % 3 == 0 ? 320 : 240, u"Flower %1"_s.arg(i),
                        u"Blüte Nr. %1"_s.arg(i)});
    }
    return {
        {u"demo"_s,
         u"Été à Nice"_s,
         u"Sunny days by the sea.\nDinner for 12 € a head."_s,
         u"nice, sea, été"_s,
         5,
         false,
         true,
         152,
         12,
         40,
         {{1600, 1200, u"Promenade des Anglais"_s, u"Morning walk\nwith a café au lait"_s},
          {1200, 1600, u"Old town – gelato for 2 €"_s, u"Narrow streets – so many stairs"_s},
          {1024, 768, u"Beach"_s, QString()},
          {768, 1024, u"Lighthouse"_s, u"Cap Ferrat"_s},
          {640, 480, u"Sunset"_s, u"Soleil couchant\nvu de la plage"_s},
          {2000, 800, u"Bay panorama"_s, u"Baie des Anges"_s}}},
        {u"demo"_s, u"Garden Flowers"_s, u"Every photo this album can hold."_s, u"garden, flowers"_s, 10,
         false, false, 38, 2, 25, flowers},
        {u"demo"_s, u"New Album"_s, QString(), QString(), 21, false, false, 0, 0, 2, {}},
        {u"demo"_s,
         u"Müller family"_s,
         u"Only for the family.\nGrüße aus München!"_s,
         u"family"_s,
         1,
         true,
         false,
         9,
         0,
         12,
         {{800, 600, u"Grandma's 80th"_s, u"Happy birthday!\nThe cake cost 25 €."_s},
          {480, 640, u"Little Max"_s, u"Über glücklich"_s}}},
        {u"pro"_s,
         u"Alpine Hikes"_s,
         u"Three summers in the Alps.\nHöhenweg, Grat und Gipfel."_s,
         u"alps, hiking"_s,
         7,
         false,
         true,
         1234567,
         4321,
         300,
         {{1920, 1280, u"Ridge at dawn"_s, u"5:40 in the morning"_s},
          {1280, 1920, u"Waterfall"_s, u"Portrait, 1/250 s"_s},
          {1024, 683, u"Hut"_s, u"Dinner: 18 € with dessert"_s},
          {683, 1024, u"Summit cross"_s, u"2 962 m"_s}}},
        {u"pro"_s,
         u"Street Art"_s,
         u"Walls of Berlin and Lisbon."_s,
         u"graffiti"_s,
         17,
         false,
         false,
         5120,
         77,
         120,
         {{900, 600, u"Kreuzberg"_s, u"Berlin"_s},
          {600, 900, u"Alfama stairs"_s, QString()},
          {1200, 900, u"Tram 28"_s, u"Lisboa"_s}}},
        {u"pro"_s,
         u"Drafts"_s,
         u"Not ready yet."_s,
         QString(),
         21,
         true,
         false,
         0,
         0,
         5,
         {{640, 427, u"Test shot"_s, QString()}}},
        {u"Jürgen"_s,
         u"Über den Wolken für 49 €"_s,
         u"Window seat views.\nFlug LH 123."_s,
         u"clouds, flight"_s,
         11,
         false,
         false,
         88,
         3,
         60,
         {{1024, 768, u"Cloud sea"_s, u"Über den Wolken…"_s},
          {768, 1024, u"Wing"_s, QString()},
          {800, 600, u"Landing"_s, u"Pünktlich!"_s}}},
        {u"Jürgen"_s,
         u"Tagebuch"_s,
         u"Private notes."_s,
         QString(),
         21,
         true,
         false,
         0,
         0,
         30,
         {{400, 300, u"Note"_s, QString()}}},
        {u"Anna & Ben"_s,
         u"Our Wedding"_s,
         u"June 2024 – thank you all!"_s,
         u"wedding"_s,
         13,
         false,
         true,
         640,
         51,
         200,
         {{1200, 800, u"The vows"_s, u"Under the old oak"_s},
          {800, 1200, u"First dance"_s, QString()},
          {1000, 1000, u"Cake"_s, u"Three tiers\n(and a fourth for the kids)"_s}}},
    };
}

// Makes the pictures of every photo; the work is shared by two threads, which halves the start-up.
std::vector<PictureSet> MakePictures(const QList<const DemoPhoto*>& photos)
{
    // One slot per photo, filled by index, so the result order does not depend on which thread
    // rendered which picture.
    std::vector<PictureSet> pictures(static_cast<size_t>(photos.size()));
    std::atomic<qsizetype> next = 0;
    auto work = [&] {
        // next++ is atomic, so each index is claimed by exactly one thread, and each thread stops
        // once it claims an index past the end.
        for (qsizetype i = next++; i < photos.size(); i = next++) {
            const DemoPhoto& photo = *photos[i];
            // The variant is the photo's index in the flattened list, so each photo gets a
            // different landscape.
            const QImage image = MakeDemoPicture(photo.width, photo.height, static_cast<int>(i));
            // Each slot is written by one thread only; the join below makes every write visible
            // before the vector is returned.
            pictures[static_cast<size_t>(i)] =
                CPictureFiles::FromImage(image, CPictureFiles::EncodeJpeg(image, 85));
        }
    };
    std::thread helper(work);
    // The calling thread works alongside the helper rather than just waiting for it.
    work();
    helper.join();
    return pictures;
}

} // namespace

bool CDemoSeeder::Seed(CVelmoraStore& store, const CPictureFiles& pictures, int freePhotoLimit,
                       QString* error)
{
    {
        // The lock is scoped to this check, so it is not held during the slow picture rendering.
        std::lock_guard lock(store.Lock());
        if (store.FindMember(u"demo"_s)) {
            return true;
        }
    }
    const QList<DemoAlbum> albums = Albums(freePhotoLimit);
    // Pointers into albums, which stays alive and unchanged until Seed returns.
    QList<const DemoPhoto*> photos;
    for (const DemoAlbum& album : albums) {
        for (const DemoPhoto& photo : album.photos) {
            photos.append(&photo);
        }
    }
    const std::vector<PictureSet> made = MakePictures(photos);

    // From here until return the store lock is held for all the writes.
    std::lock_guard lock(store.Lock());
    QList<qint64> written;
    // Seeding removes no pictures, so this list stays empty.
    const QList<qint64> deleted;
    try {
        CTransaction transaction(store.Database());
        CPictureDiscard discard(pictures, written, deleted);
        for (const DemoMember& member : Members()) {
            store.AddMember(member.name, PasswordHash(member.password), member.premium);
        }
        for (const DemoMember& member : Members()) {
            for (const QString& favorite : member.favorites) {
                store.AddFavorite(store.FindMember(member.name)->id, store.FindMember(favorite)->id);
            }
        }
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Index into made; it advances in the same order in which the photos were flattened.
        size_t picture = 0;
        for (const DemoAlbum& demo : albums) {
            AlbumRecord album;
            album.ownerId = store.FindMember(demo.owner)->id;
            album.position = store.NextAlbumPosition(album.ownerId);
            album.title = demo.title;
            album.description = demo.description;
            album.keywords = demo.keywords;
            album.topicId = demo.topicId;
            album.isPrivate = demo.isPrivate;
            album.allowOrders = demo.allowOrders;
            album.hits = demo.hits;
            album.downloads = demo.downloads;
            // With ageDays 40, created is now minus 3,456,000 seconds and edited is now minus
            // 1,728,000, halfway between creation and now.
            album.created = now - qint64(demo.ageDays) * 86400;
            album.edited = now - qint64(demo.ageDays) * 86400 / 2;
            album.id = store.AddAlbum(album);
            for (const DemoPhoto& demoPhoto : demo.photos) {
                const PictureSet& set = made[picture++];
                PhotoRecord photo;
                photo.albumId = album.id;
                photo.position = store.NextPhotoPosition(album.id);
                photo.title = demoPhoto.title;
                photo.caption = demoPhoto.caption;
                photo.width = set.width;
                photo.height = set.height;
                // The byte count is the size of the full-size picture only.
                photo.bytes = set.full.size();
                photo.created = album.created;
                photo.id = store.AddPhoto(photo);
                // The id is listed before the files are written, so a failed write is covered by
                // the discard list as well.
                written.append(photo.id);
                if (!pictures.Write(photo.id, set)) {
                    // Throwing skips Commit and Stored and ends in the catch below.
                    throw CDatabaseError("cannot write the demo pictures");
                }
            }
        }
        // The transaction is committed before the discard is told that the pictures are stored.
        transaction.Commit();
        discard.Stored();
        return true;
    } catch (const std::exception& failure) {
        *error = QString::fromUtf8(failure.what());
        return false;
    }
}
