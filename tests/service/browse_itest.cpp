/*
 * Integration tests of the service's read commands, run through the service held by the
 * ServiceTest fixture. They cover topics, a member's albums with their figures, favourite members
 * and their albums, photos with the pictures their URLs serve, the raw Windows-1252 text on the
 * wire, and the notice and promotion commands. Each answer holds one field per key and record,
 * named KEY_i, so every check goes by field name and record index.
 */
#include "serviceclient.h"

using BrowseTest = ServiceTest;

namespace {

// Every album record must carry all of these fields; ExpectEveryKey looks each one up as KEY_i.
const QStringList kAlbumKeys = {u"ID"_s,           u"HITS"_s,        u"PHOTO_COUNT"_s, u"PHOTOS_AVAILABLE"_s,
                                u"POSITION"_s,     u"DOWNLOADS"_s,   u"DESCRIPTION"_s, u"PRIVATE"_s,
                                u"ALLOW_ORDERS"_s, u"TITLE"_s,       u"TOPIC_NAME"_s,  u"KEYWORDS"_s,
                                u"TOPIC_ID"_s,     u"CREATE_DATE"_s, u"EDIT_DATE"_s,   u"SIZE_K"_s};
const QStringList kPhotoKeys = {u"ID"_s,       u"HEIGHT"_s,    u"WIDTH"_s,    u"CAPTION"_s, u"URL_PHOTO"_s,
                                u"URL_FULL"_s, u"URL_THUMB"_s, u"POSITION"_s, u"SIZE_K"_s,  u"TITLE"_s};

// For record 3 it asks for ID_3, HITS_3 and so on, and names any missing key and record in the
// failure.
void ExpectEveryKey(const ServiceAnswer& answer, const QStringList& keys)
{
    for (int i = 0; i < answer.Records(); ++i) {
        for (const QString& key : keys) {
            EXPECT_TRUE(answer.Has(u"%1_%2"_s.arg(key).arg(i))) << key.toStdString() << " of record " << i;
        }
    }
}

} // namespace

TEST_F(BrowseTest, TopicsHoldGroupsAndSeparators)
{
    const ServiceAnswer topics = Get(kDemo, "getTopics");
    ASSERT_TRUE(topics.success);
    ASSERT_GT(topics.Records(), 5);
    // Find gives the first matching record index or -1, so a result of at least 1 means a
    // separator exists and is not the first topic.
    EXPECT_GE(topics.Find(u"NAME"_s, u"SEPARATOR"_s), 1);
    EXPECT_EQ(topics.Field(u"NAME"_s, 0), u"People: Family"_s);
    for (int i = 0; i < topics.Records(); ++i) {
        const QString name = topics.Field(u"NAME"_s, i);
        // All other topics are named as group, colon and blank, then name.
        EXPECT_TRUE(name == u"SEPARATOR"_s || name.contains(u": "_s)) << name.toStdString();
    }
}

TEST_F(BrowseTest, AFreeMemberSeesHisAlbumsWithTheFiguresWithheld)
{
    const ServiceAnswer albums = Albums(kDemo);
    ASSERT_TRUE(albums.success);
    ASSERT_EQ(albums.Records(), 4);
    ExpectEveryKey(albums, kAlbumKeys);
    for (int i = 0; i < albums.Records(); ++i) {
        // HITS and DOWNLOADS come back as -1 for kDemo, and PHOTOS_AVAILABLE is what remains of a
        // limit of 10 photos per album: an album holding 4 photos leaves 6.
        EXPECT_EQ(albums.Number(u"HITS"_s, i), -1);
        EXPECT_EQ(albums.Number(u"DOWNLOADS"_s, i), -1);
        EXPECT_EQ(albums.Number(u"POSITION"_s, i), i + 1) << "ordered by position";
        EXPECT_EQ(albums.Number(u"PHOTOS_AVAILABLE"_s, i), 10 - albums.Number(u"PHOTO_COUNT"_s, i));
        EXPECT_LE(albums.Number(u"CREATE_DATE"_s, i), albums.Number(u"EDIT_DATE"_s, i));
        EXPECT_GT(albums.Number(u"CREATE_DATE"_s, i), 1600000000);
    }
    // Albums are found by title rather than index, so these checks hold whatever their order; a
    // full album has no places left.
    const int full = albums.Find(u"TITLE"_s, u"Garden Flowers"_s);
    const int empty = albums.Find(u"TITLE"_s, u"New Album"_s);
    const int family = albums.Find(u"TITLE"_s, u"Müller family"_s);
    ASSERT_GE(full, 0);
    ASSERT_GE(empty, 0);
    ASSERT_GE(family, 0);
    EXPECT_EQ(albums.Number(u"PHOTOS_AVAILABLE"_s, full), 0);
    EXPECT_EQ(albums.Number(u"PHOTO_COUNT"_s, empty), 0);
    EXPECT_EQ(albums.Number(u"SIZE_K"_s, empty), 0);
    EXPECT_EQ(albums.Number(u"PRIVATE"_s, family), 1);
    EXPECT_EQ(albums.Field(u"TOPIC_NAME"_s, family), u"Family"_s);
}

TEST_F(BrowseTest, APremiumMemberSeesTheFigures)
{
    const ServiceAnswer albums = Albums(kPro);
    const int alps = albums.Find(u"TITLE"_s, u"Alpine Hikes"_s);
    ASSERT_GE(alps, 0);
    // For kPro the real figures are sent and the limit is 1000, so 4 photos leave 996.
    EXPECT_EQ(albums.Number(u"HITS"_s, alps), 1234567);
    EXPECT_EQ(albums.Number(u"DOWNLOADS"_s, alps), 4321);
    EXPECT_EQ(albums.Number(u"PHOTOS_AVAILABLE"_s, alps), 1000 - 4);
}

TEST_F(BrowseTest, AFavouriteMembersPrivateAlbumsStayHidden)
{
    const ServiceAnswer favorites = Get(kDemo, "getFavoriteUsers");
    ASSERT_TRUE(favorites.success);
    ASSERT_EQ(favorites.Records(), 3);
    EXPECT_EQ(favorites.Field(u"USERNAME"_s, 0), u"Jürgen"_s);
    EXPECT_EQ(favorites.Field(u"USERNAME"_s, 1), u"Anna & Ben"_s);
    EXPECT_EQ(favorites.Field(u"USERNAME"_s, 2), u"pro"_s);

    // The name travels in Windows-1252, as the client writes it.
    const ServiceAnswer albums = Get(kDemo, "getAllAlbums&favoriteUser=" + EncodeCp1252(u"jürgen"));
    ASSERT_TRUE(albums.success) << albums["Error"].toStdString();
    // Only one album is listed and its figures stay withheld from kDemo.
    EXPECT_EQ(albums.Records(), 1);
    EXPECT_EQ(albums.Field(u"TITLE"_s, 0), u"Über den Wolken für 49 €"_s);
    EXPECT_EQ(albums.Number(u"HITS"_s, 0), -1);

    const ServiceAnswer proAlbums = Get(kDemo, "getAllAlbums&favoriteUser=pro");
    // kPro's Drafts album is left out of the listing, and even with its ID known kDemo cannot list
    // its photos while kPro can.
    EXPECT_EQ(proAlbums.Find(u"TITLE"_s, u"Drafts"_s), -1);
    const qint64 drafts = AlbumId(kPro, u"Drafts"_s);
    ASSERT_GT(drafts, 0);
    EXPECT_FALSE(Photos(kDemo, drafts).success);
    EXPECT_TRUE(Photos(kPro, drafts).success);

    const ServiceAnswer nobody = Get(kDemo, "getAllAlbums&favoriteUser=nobody");
    // An unknown favourite fails, with an Error that names it.
    EXPECT_FALSE(nobody.success);
    EXPECT_TRUE(nobody["Error"].contains(u"nobody"_s));
}

TEST_F(BrowseTest, PhotosCarryTheirSizesAndPictureUrlsThatServeJpegs)
{
    const qint64 album = AlbumId(kDemo, u"Été à Nice"_s);
    const ServiceAnswer photos = Photos(kDemo, album);
    ASSERT_TRUE(photos.success);
    ASSERT_EQ(photos.Records(), 6);
    ExpectEveryKey(photos, kPhotoKeys);
    bool portrait = false;
    for (int i = 0; i < photos.Records(); ++i) {
        const int width = static_cast<int>(photos.Number(u"WIDTH"_s, i));
        const int height = static_cast<int>(photos.Number(u"HEIGHT"_s, i));
        portrait = portrait || height > width;
        // Each full picture must be a JPEG whose pixel size equals the record's WIDTH and HEIGHT.
        const RawHttpReply full = Fetch(photos.Field(u"URL_FULL"_s, i));
        ASSERT_EQ(full.status, 200);
        EXPECT_EQ(full.Header("Content-Type"), "image/jpeg");
        EXPECT_EQ(ReadImage(full.body).size(), QSize(width, height));
        // SIZE_K rounds the byte count up to whole kilobytes: 1024 bytes give 1, 1025 give (1025 +
        // 1023) / 1024 = 2.
        EXPECT_EQ(photos.Number(u"SIZE_K"_s, i), (full.body.size() + 1023) / 1024);
        const QImage screen = ReadImage(Fetch(photos.Field(u"URL_PHOTO"_s, i)).body);
        const QImage thumb = ReadImage(Fetch(photos.Field(u"URL_THUMB"_s, i)).body);
        // The screen picture fits 640x480 with its aspect kept but is never enlarged: 800x1200
        // gives 320x480, while 300x200 stays 300x200 because boundedTo caps each side at the
        // original.
        EXPECT_EQ(screen.size(),
                  QSize(width, height).scaled(640, 480, Qt::KeepAspectRatio).boundedTo({width, height}));
        // The thumbnail fits 100x75 and fills the box along at least one side.
        EXPECT_TRUE(thumb.width() <= 100 && thumb.height() <= 75 &&
                    (thumb.width() == 100 || thumb.height() == 75))
            << thumb.width() << "x" << thumb.height();
    }
    // At least one portrait photo makes the scaling checks cover both orientations.
    EXPECT_TRUE(portrait);
    // A picture path that matches no photo answers 404.
    EXPECT_EQ(Fetch(service.BaseUrl() + u"/pictures/nothing/1/thumb.jpg"_s).status, 404);
}

TEST_F(BrowseTest, TextsTravelInWindows1252WithLineBreaksAsBr)
{
    const RawHttpReply reply = service.Get(Target(kDemo, "getAllAlbums"));
    // The raw body is checked as bytes: each record line is KEY_i||value ending in a newline, and
    // accented letters and the euro sign travel as single Windows-1252 bytes.
    EXPECT_TRUE(reply.body.contains("TITLE_0||\xC9t\xE9 \xE0 Nice\n")) << reply.body.toStdString();
    // A line break inside a text is sent as <br>, keeping the record on one line, while the parsed
    // caption below reads back with a newline.
    EXPECT_TRUE(reply.body.contains("Sunny days by the sea.<br>Dinner for 12 \x80 a head.\n"));
    const ServiceAnswer photos = Photos(kDemo, AlbumId(kDemo, u"Müller family"_s));
    EXPECT_EQ(photos.Field(u"CAPTION"_s, 0), u"Happy birthday!\nThe cake cost 25 €."_s);
    EXPECT_EQ(photos.Field(u"CAPTION"_s, 1), u"Über glücklich"_s);
    // Titles too carry letters and the euro sign beyond ASCII.
    const RawHttpReply nice = service.Get(Target(kDemo, "getAllPhotos", "albumID=") +
                                          QByteArray::number(AlbumId(kDemo, u"Été à Nice"_s)));
    EXPECT_TRUE(nice.body.contains("TITLE_1||Old town \x96 gelato for 2 \x80\n")) << nice.body.toStdString();
    // The favourite's name is sent here with its capital letter, as Windows-1252 bytes.
    const RawHttpReply favorite =
        service.Get(Target(kDemo, "getAllAlbums", "favoriteUser=" + EncodeCp1252(u"Jürgen")));
    EXPECT_TRUE(favorite.body.contains("TITLE_0||\xDC"
                                       "ber den Wolken f\xFCr 49 \x80\n"))
        << favorite.body.toStdString();
}

TEST_F(BrowseTest, NoticesAndThePromotionAreAnswered)
{
    EXPECT_TRUE(Get(kDemo, "newInstall").success);
    const ServiceAnswer promo = Get(kDemo, "promoInfo", "promoID=1&secondsTotal=120");
    ASSERT_TRUE(promo.success);
    // The promotion answer points into the service's own URL space, and its img field leads to a
    // 190x35 banner.
    EXPECT_TRUE(promo["url"].startsWith(service.BaseUrl()));
    const RawHttpReply banner = Fetch(promo["img"]);
    EXPECT_EQ(ReadImage(banner.body).size(), QSize(190, 35));
    // A promoID that is not a number, or a missing secondsTotal, makes the command fail.
    EXPECT_FALSE(Get(kDemo, "promoInfo", "promoID=x&secondsTotal=1").success);
    EXPECT_FALSE(Get(kDemo, "promoInfo", "promoID=1").success);
}
