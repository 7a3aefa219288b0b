/*
 * Integration tests of the service's write commands: createAlbum sent through the helpers and as a
 * hand-written URL-encoded form, the field checks that refuse bad albums, updateAlbums and
 * updatePhotos, moving photos between albums, and deleting photos and albums with their picture
 * files. The helpers build Fields, ordered name and value pairs, that Post sends for a member. A
 * list update numbers each record's fields with a suffix 0, 1, 2 and so on. Many tests prove that
 * a request with one bad record stores none of its records.
 */
#include "serviceclient.h"

#include <QDir>

using EditTest = ServiceTest;

namespace {

// A createAlbum form the service accepts as it is; cases alter one field with Replace or drop one
// with Without. The description holds a real newline so the tests can check that line breaks are
// kept.
Fields AlbumFields(const QByteArray& title, const QByteArray& topic = "5")
{
    return {{"title", title},        {"description", "First line\nsecond line"},
            {"searchwords", "a, b"}, {"private", "1"},
            {"allowOrders", "0"},    {"topicID", topic}};
}

// Works on a copy and returns it, so one good list can feed every case; only the first field of
// that name changes, and a name that is absent is appended at the end.
Fields Replace(Fields fields, const QByteArray& name, const QByteArray& value)
{
    for (auto& field : fields) {
        if (field.first == name) {
            field.second = value;
            return fields;
        }
    }
    fields.append({name, value});
    return fields;
}

// Removes every field of that name, again on a copy.
Fields Without(Fields fields, const QByteArray& name)
{
    fields.removeIf([&](const auto& field) { return field.first == name; });
    return fields;
}

// The fields updatePhotos sends for photo i.
Fields PhotoFields(int i, qint64 photoId, qint64 albumId, const QByteArray& title, qint64 position,
                   const QByteArray& caption = "")
{
    // The record number goes on each field name so one request can carry many records: i = 2 gives
    // title2, caption2, position2, photoID2 and albumID2.
    const QByteArray n = QByteArray::number(i);
    return {{"title" + n, title},
            {"caption" + n, caption},
            {"position" + n, QByteArray::number(position)},
            {"photoID" + n, QByteArray::number(photoId)},
            {"albumID" + n, QByteArray::number(albumId)}};
}

} // namespace

TEST_F(EditTest, CreatedAlbumsKeepTheirWindows1252TextsAndGoLast)
{
    // The title goes out as Windows-1252 bytes and is compared decoded, so each of its characters
    // must survive storage and listing.
    const QByteArray title = EncodeCp1252(u"Café € – été");
    const ServiceAnswer created = Post(kDemo, "createAlbum", AlbumFields(title));
    ASSERT_TRUE(created.success) << created["Error"].toStdString();

    const ServiceAnswer albums = Albums(kDemo);
    const int index = albums.Find(u"TITLE"_s, u"Café € – été"_s);
    // A new album goes last: it is the final record, and its POSITION is one past that of the
    // album before it.
    ASSERT_EQ(index, albums.Records() - 1);
    EXPECT_EQ(albums.Number(u"ID"_s, index), created["AlbumID"].toLongLong());
    EXPECT_EQ(albums.Field(u"DESCRIPTION"_s, index), u"First line\nsecond line"_s);
    EXPECT_EQ(albums.Field(u"KEYWORDS"_s, index), u"a, b"_s);
    EXPECT_EQ(albums.Number(u"PRIVATE"_s, index), 1);
    EXPECT_EQ(albums.Number(u"ALLOW_ORDERS"_s, index), 0);
    EXPECT_EQ(albums.Number(u"TOPIC_ID"_s, index), 5);
    EXPECT_EQ(albums.Field(u"TOPIC_NAME"_s, index), u"Travel"_s);
    EXPECT_EQ(albums.Number(u"POSITION"_s, index), albums.Number(u"POSITION"_s, index - 1) + 1);
    EXPECT_EQ(albums.Number(u"PHOTO_COUNT"_s, index), 0);
    // An empty album leaves all 10 places free for kDemo.
    EXPECT_EQ(albums.Number(u"PHOTOS_AVAILABLE"_s, index), 10);
}

TEST_F(EditTest, AnUrlEncodedFormIsDecodedTheUsualWay)
{
    // "+" is a blank and %XX a Windows-1252 byte in a form body, unlike in the command's query.
    const QByteArray body = "v=1&u=demo&p=" + kDemo.Hash() +
                            "&a=createAlbum&c=3895&title=Caf%E9+%26+Co+%80&description=one%0Atwo&searchwords="
                            "&private=0&allowOrders=1&topicID=5";
    // The request is built by hand so the body goes out URL-encoded; Content-Length is taken from
    // the body so the service reads exactly that body.
    const QByteArray request = "POST /client/kv1.fcgi HTTP/1.0\r\nHost: " + service.HostPort().toLatin1() +
                               "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                               QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const ServiceAnswer created = ParseAnswer(service.Send(request));
    ASSERT_TRUE(created.success) << created["Error"].toStdString();

    const ServiceAnswer albums = Albums(kDemo);
    // The title reads back with + turned into blanks and %26 into an ampersand instead of
    // splitting the field, and %0A becomes a newline in the description.
    const int index = albums.Find(u"TITLE"_s, u"Café & Co €"_s);
    ASSERT_GE(index, 0);
    EXPECT_EQ(albums.Number(u"ID"_s, index), created["AlbumID"].toLongLong());
    EXPECT_EQ(albums.Field(u"DESCRIPTION"_s, index), u"one\ntwo"_s);
}

TEST_F(EditTest, RefusesBadAlbumFieldsAndStoresNothing)
{
    const Fields good = AlbumFields("Holiday");
    // Each case breaks one field of the good form, for example by a ||, which separates key from
    // value in answer lines, a NUL byte or a 300-character title, and each must fail with a
    // non-empty Error.
    const struct {
        const char* what;
        Fields fields;
    } cases[] = {
        {"empty title", Replace(good, "title", "")},
        {"blank title", Replace(good, "title", "   ")},
        {"no topic", Replace(good, "topicID", "0")},
        {"separator topic", Replace(good, "topicID", "4")},
        {"unknown topic", Replace(good, "topicID", "999")},
        {"topic not a number", Replace(good, "topicID", "5x")},
        {"private out of range", Replace(good, "private", "2")},
        {"allowOrders empty", Replace(good, "allowOrders", "")},
        {"missing description", Without(good, "description")},
        {"missing title", Without(good, "title")},
        {"separator inside a text", Replace(good, "title", "a||b")},
        {"control character", Replace(good, "description", QByteArray("a\0b", 3))},
        {"overlong title", Replace(good, "title", QByteArray(300, 'x'))},
    };
    // Counting albums before and after shows that no refused case stored an album.
    const int before = Albums(kDemo).Records();
    for (const auto& c : cases) {
        const ServiceAnswer answer = Post(kDemo, "createAlbum", c.fields);
        EXPECT_FALSE(answer.success) << c.what;
        EXPECT_FALSE(answer["Error"].isEmpty()) << c.what;
    }
    EXPECT_EQ(Albums(kDemo).Records(), before);
}

TEST_F(EditTest, UpdateAlbumsReordersAndRefusesOtherMembersAlbumsWhole)
{
    const ServiceAnswer albums = Albums(kDemo);
    // Builds record i of an updateAlbums form from the album at index in the listing taken before,
    // carrying every field over and changing only title and position. Texts are encoded back to
    // Windows-1252 because Field returns decoded strings.
    auto fields = [&](int i, int index, qint64 position, const QByteArray& title) {
        const QByteArray n = QByteArray::number(i);
        return Fields{{"albumID" + n, albums.Field(u"ID"_s, index).toLatin1()},
                      {"title" + n, title},
                      {"position" + n, QByteArray::number(position)},
                      {"topicID" + n, albums.Field(u"TOPIC_ID"_s, index).toLatin1()},
                      {"description" + n, EncodeCp1252(albums.Field(u"DESCRIPTION"_s, index))},
                      {"private" + n, albums.Field(u"PRIVATE"_s, index).toLatin1()},
                      {"allowOrders" + n, albums.Field(u"ALLOW_ORDERS"_s, index).toLatin1()},
                      {"searchwords" + n, EncodeCp1252(albums.Field(u"KEYWORDS"_s, index))}};
    };
    // Swap the first two albums and rename the second.
    const ServiceAnswer swapped =
        Post(kDemo, "updateAlbums",
             fields(0, 0, 2, EncodeCp1252(albums.Field(u"TITLE"_s, 0))) + fields(1, 1, 1, "Flowers"));
    ASSERT_TRUE(swapped.success) << swapped["Error"].toStdString();
    const ServiceAnswer after = Albums(kDemo);
    // Positions 2 and 1 swap the first two albums, so the renamed one lists first and the other
    // one follows.
    EXPECT_EQ(after.Field(u"TITLE"_s, 0), u"Flowers"_s);
    EXPECT_EQ(after.Field(u"TITLE"_s, 1), u"Été à Nice"_s);
    // The renamed album, formerly at index 1, must not show an EDIT_DATE earlier than before.
    EXPECT_GE(after.Number(u"EDIT_DATE"_s, 0), albums.Number(u"EDIT_DATE"_s, 1));

    // The second record names an album of "pro": the first one must not be stored either.
    Fields foreign = fields(1, 0, 9, "Taken");
    // foreign[0] is the albumID field, first in the lambda's list, and now names kPro's album.
    foreign[0].second = QByteArray::number(AlbumId(kPro, u"Alpine Hikes"_s));
    const ServiceAnswer refused = Post(kDemo, "updateAlbums", fields(0, 2, 1, "Renamed") + foreign);
    EXPECT_FALSE(refused.success);
    // Nothing of the request is stored: no own album got the new title, and kPro's album keeps its
    // title.
    EXPECT_EQ(AlbumId(kDemo, u"Renamed"_s), -1);
    EXPECT_GT(AlbumId(kPro, u"Alpine Hikes"_s), 0);

    // No records at all is a success that changes nothing.
    EXPECT_TRUE(Post(kDemo, "updateAlbums", {}).success);
}

TEST_F(EditTest, MovingAPhotoChangesBothAlbumsAndPutsItLast)
{
    const qint64 nice = AlbumId(kDemo, u"Été à Nice"_s);
    const qint64 empty = AlbumId(kDemo, u"New Album"_s);
    const ServiceAnswer photos = Photos(kDemo, nice);
    // The photo at index 1 is moved; its SIZE_K is kept to check the sizes of both albums.
    const qint64 photoId = photos.Number(u"ID"_s, 1);
    const qint64 photoSize = photos.Number(u"SIZE_K"_s, 1);
    const ServiceAnswer before = Albums(kDemo);

    const ServiceAnswer moved =
        Post(kDemo, "updatePhotos",
             PhotoFields(0, photoId, empty, EncodeCp1252(u"Altstadt – Nizza"), 2, "Zwei\nZeilen"));
    ASSERT_TRUE(moved.success) << moved["Error"].toStdString();

    const ServiceAnswer after = Albums(kDemo);
    // Albums are located by ID because their indexes may differ between the two listings.
    const int from = after.Find(u"ID"_s, QString::number(nice));
    const int to = after.Find(u"ID"_s, QString::number(empty));
    const int fromBefore = before.Find(u"ID"_s, QString::number(nice));
    // The source album loses one photo and its kilobytes and gains one free place; the target
    // holds exactly that photo and size.
    EXPECT_EQ(after.Number(u"PHOTO_COUNT"_s, from), before.Number(u"PHOTO_COUNT"_s, fromBefore) - 1);
    EXPECT_EQ(after.Number(u"PHOTOS_AVAILABLE"_s, from),
              before.Number(u"PHOTOS_AVAILABLE"_s, fromBefore) + 1);
    EXPECT_EQ(after.Number(u"SIZE_K"_s, from), before.Number(u"SIZE_K"_s, fromBefore) - photoSize);
    EXPECT_EQ(after.Number(u"PHOTO_COUNT"_s, to), 1);
    EXPECT_EQ(after.Number(u"SIZE_K"_s, to), photoSize);

    const ServiceAnswer target = Photos(kDemo, empty);
    ASSERT_EQ(target.Records(), 1);
    EXPECT_EQ(target.Number(u"ID"_s, 0), photoId);
    EXPECT_EQ(target.Field(u"TITLE"_s, 0), u"Altstadt – Nizza"_s);
    EXPECT_EQ(target.Field(u"CAPTION"_s, 0), u"Zwei\nZeilen"_s);
    // The moved photo is no longer listed in its old album.
    EXPECT_EQ(Photos(kDemo, nice).Find(u"ID"_s, QString::number(photoId)), -1);

    // Moving a second one in: it goes after the first.
    const qint64 second = photos.Number(u"ID"_s, 0);
    // Position 1 is asked for, yet the moved photo goes after the one already there, so a move
    // puts the photo last whatever position is sent.
    ASSERT_TRUE(Post(kDemo, "updatePhotos", PhotoFields(0, second, empty, "Second", 1)).success);
    const ServiceAnswer two = Photos(kDemo, empty);
    EXPECT_EQ(two.Number(u"ID"_s, 1), second);
    EXPECT_GT(two.Number(u"POSITION"_s, 1), two.Number(u"POSITION"_s, 0));
}

TEST_F(EditTest, UpdatePhotosKeepsEditsWithinTheMembersOwnAlbums)
{
    const qint64 nice = AlbumId(kDemo, u"Été à Nice"_s);
    const qint64 full = AlbumId(kDemo, u"Garden Flowers"_s);
    const qint64 foreignAlbum = AlbumId(kPro, u"Street Art"_s);
    const qint64 photoId = Photos(kDemo, nice).Number(u"ID"_s, 0);
    const qint64 foreignPhoto = Photos(kPro, foreignAlbum).Number(u"ID"_s, 0);

    // Reordering within the album.
    ASSERT_TRUE(Post(kDemo, "updatePhotos", PhotoFields(0, photoId, nice, "Last now", 99)).success);
    const ServiceAnswer reordered = Photos(kDemo, nice);
    // Position 99 is more than the album's photo count, and the call still succeeds with the photo
    // placed last.
    EXPECT_EQ(reordered.Number(u"ID"_s, reordered.Records() - 1), photoId);

    // Each case must fail whole; the last one pairs a valid edit with kPro's photo, and the title
    // check below shows the valid record was not stored either.
    const struct {
        const char* what;
        Fields fields;
    } refused[] = {
        {"into a full album", PhotoFields(0, photoId, full, "x", 1)},
        {"into another member's album", PhotoFields(0, photoId, foreignAlbum, "x", 1)},
        {"another member's photo", PhotoFields(0, foreignPhoto, foreignAlbum, "Mine now", 1)},
        {"another member's photo into an own album", PhotoFields(0, foreignPhoto, nice, "Mine now", 1)},
        {"a photo that does not exist", PhotoFields(0, 999999, nice, "x", 1)},
        {"a position that is no number",
         PhotoFields(0, photoId, nice, "x", 0) + Fields{{"position0", "first"}}},
        {"a good edit followed by a bad one",
         PhotoFields(0, photoId, nice, "Changed", 1) + PhotoFields(1, foreignPhoto, nice, "x", 1)},
    };
    for (const auto& c : refused) {
        const ServiceAnswer answer = Post(kDemo, "updatePhotos", c.fields);
        EXPECT_FALSE(answer.success) << c.what;
        EXPECT_FALSE(answer["Error"].isEmpty()) << c.what;
    }
    // After all refusals the own photo keeps the title set before them, the full album still holds
    // ten photos, and kPro's photo keeps its place and title.
    const ServiceAnswer unchanged = Photos(kDemo, nice);
    EXPECT_EQ(unchanged.Field(u"TITLE"_s, unchanged.Find(u"ID"_s, QString::number(photoId))), u"Last now"_s);
    EXPECT_EQ(Photos(kDemo, full).Records(), 10);
    EXPECT_EQ(Photos(kPro, foreignAlbum).Field(u"ID"_s, 0), QString::number(foreignPhoto));
    EXPECT_NE(Photos(kPro, foreignAlbum).Field(u"TITLE"_s, 0), u"Mine now"_s);
}

TEST_F(EditTest, AListUpdateOfHundredsOfRecordsIsTakenWhole)
{
    // 300 records of five fields each: far more form parts than an HTTP library takes by default.
    // They go over the album's ten photos thirty times; the last pass turns their order round.
    const qint64 garden = AlbumId(kDemo, u"Garden Flowers"_s);
    const ServiceAnswer before = Photos(kDemo, garden);
    ASSERT_EQ(before.Records(), 10);
    Fields fields;
    // Record i edits photo i % 10 with position 10 - photo, so photo 0 gets 10 and photo 9 gets 1,
    // reversing the order; i / 10 numbers the passes 0 to 29, and record 295, for example, is
    // photo 5 in pass 29 with position 5.
    for (int i = 0; i < 300; ++i) {
        const int photo = i % 10;
        fields +=
            PhotoFields(i, before.Number(u"ID"_s, photo), garden,
                        "Pass " + QByteArray::number(i / 10) + " #" + QByteArray::number(photo), 10 - photo);
    }
    const ServiceAnswer updated = Post(kDemo, "updatePhotos", fields);
    // On failure the first 300 bytes of the reply are printed.
    ASSERT_TRUE(updated.success) << updated.reply.bytes.left(300).toStdString();
    const ServiceAnswer after = Photos(kDemo, garden);
    ASSERT_EQ(after.Records(), 10);
    for (int i = 0; i < 10; ++i) {
        // Later records for the same photo override earlier ones, so each title comes from pass
        // 29, and listing index i holds the photo that was at 9 - i.
        EXPECT_EQ(after.Field(u"ID"_s, i), before.Field(u"ID"_s, 9 - i));
        EXPECT_EQ(after.Field(u"TITLE"_s, i), u"Pass 29 #%1"_s.arg(9 - i));
    }
}

TEST_F(EditTest, DeletingPhotosAndAlbumsRemovesTheirPictures)
{
    const qint64 nice = AlbumId(kDemo, u"Été à Nice"_s);
    const ServiceAnswer photos = Photos(kDemo, nice);
    const qint64 photoId = photos.Number(u"ID"_s, 0);
    // The thumbnail URL is kept to check that deleting the photo removes its picture.
    const QString thumb = photos.Field(u"URL_THUMB"_s, 0);
    ASSERT_EQ(Fetch(thumb).status, 200);

    const QByteArray foreignPhoto = Photos(kPro, AlbumId(kPro, u"Street Art"_s)).Field(u"ID"_s, 0).toLatin1();
    const qint64 foreignAlbum = AlbumId(kPro, u"Street Art"_s);
    // Deleting kPro's photo, deleting an own photo through an album it is not in, a non-numeric
    // photo ID and deleting kPro's album all fail, and kPro's album still holds its 3 photos.
    EXPECT_FALSE(
        Get(kDemo, "delPhoto", "photoID=" + foreignPhoto + "&albumID=" + QByteArray::number(foreignAlbum))
            .success);
    EXPECT_FALSE(Get(kDemo, "delPhoto",
                     "photoID=" + QByteArray::number(photoId) +
                         "&albumID=" + QByteArray::number(AlbumId(kDemo, u"New Album"_s)))
                     .success)
        << "a photo is deleted only from the album it is in";
    EXPECT_FALSE(Get(kDemo, "delPhoto", "photoID=abc&albumID=1").success);
    EXPECT_FALSE(Get(kDemo, "delAlbum", "albumID=" + QByteArray::number(foreignAlbum)).success);
    EXPECT_EQ(Photos(kPro, foreignAlbum).Records(), 3);

    ASSERT_TRUE(Get(kDemo, "delPhoto",
                    "photoID=" + QByteArray::number(photoId) + "&albumID=" + QByteArray::number(nice))
                    .success);
    // After the delete its thumbnail answers 404 and the album lists one photo fewer.
    EXPECT_EQ(Fetch(thumb).status, 404);
    EXPECT_EQ(Photos(kDemo, nice).Records(), photos.Records() - 1);

    // Files in the data folder's pictures directory are counted to check that deleting the album
    // removes its photos' files.
    const int filesBefore = QDir(service.DataFolder() + u"/pictures"_s).entryList(QDir::Files).size();
    ASSERT_TRUE(Get(kDemo, "delAlbum", "albumID=" + QByteArray::number(nice)).success);
    EXPECT_EQ(AlbumId(kDemo, u"Été à Nice"_s), -1);
    EXPECT_FALSE(Photos(kDemo, nice).success);
    // Three files go for each photo still in the album: with 5 left, 15 files disappear.
    EXPECT_EQ(QDir(service.DataFolder() + u"/pictures"_s).entryList(QDir::Files).size(),
              filesBefore - 3 * (photos.Records() - 1));
}
