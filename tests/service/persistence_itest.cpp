/*
 * Checks that a member's albums, photos and edits survive a restart of the service over the same
 * data folder, and that a new folder without the demo seed has no members. The fixture test
 * changes data through ServiceTest's helpers, records the answers, restarts and compares.
 */
#include "serviceclient.h"

using PersistenceTest = ServiceTest;

TEST_F(PersistenceTest, ARestartKeepsEverythingAndDoesNotSeedAgain)
{
    // The title is encoded to Windows-1252 so that non-ASCII bytes must survive the restart.
    const qint64 album = CreateAlbum(kDemo, EncodeCp1252(u"Sommer 2025 – München"), "15");
    const QByteArray jpeg = MakeJpeg(320, 240);
    const ServiceAnswer uploaded = Upload(kDemo, album, jpeg, "Kept", "Over\nrestarts");
    ASSERT_TRUE(uploaded.success);
    const qint64 nice = AlbumId(kDemo, u"Été à Nice"_s);
    // The first photo of the seeded album is moved into the new album as its second record, using
    // the fields of record index 0.
    const qint64 moved = Photos(kDemo, nice).Number(u"ID"_s, 0);
    ASSERT_TRUE(Post(kDemo, "updatePhotos",
                     {{"title0", "Moved"},
                      {"caption0", ""},
                      {"position0", "1"},
                      {"photoID0", QByteArray::number(moved)},
                      {"albumID0", QByteArray::number(album)}})
                    .success);
    const ServiceAnswer albumsBefore = Albums(kDemo);
    const ServiceAnswer photosBefore = Photos(kDemo, album);

    // The fixture starts the service with --seed-demo again: the folder is seeded already.
    ASSERT_TRUE(service.Restart()) << service.Error().toStdString();

    const ServiceAnswer albumsAfter = Albums(kDemo);
    // The whole album list must match key for key, so a second seeding would show as extra albums.
    EXPECT_EQ(albumsAfter.values, albumsBefore.values);
    const ServiceAnswer photosAfter = Photos(kDemo, album);
    ASSERT_EQ(photosAfter.Records(), 2);
    EXPECT_EQ(photosAfter.Field(u"TITLE"_s, 0), u"Kept"_s);
    EXPECT_EQ(photosAfter.Field(u"CAPTION"_s, 0), u"Over\nrestarts"_s);
    EXPECT_EQ(photosAfter.Field(u"TITLE"_s, 1), u"Moved"_s);
    // The urls name the new port; the pictures behind them are the same.
    EXPECT_TRUE(photosAfter.Field(u"URL_FULL"_s, 0).startsWith(service.BaseUrl()));
    EXPECT_EQ(Fetch(photosAfter.Field(u"URL_FULL"_s, 0)).body, jpeg);
    // Cutting the base url from the new url, and the scheme, host and port from the old one,
    // leaves the same path in both, so only the port differs.
    EXPECT_EQ(photosAfter.Field(u"URL_FULL"_s, 0).sliced(service.BaseUrl().size()),
              photosBefore.Field(u"URL_FULL"_s, 0).section(u'/', 3).prepend(u'/'));
    EXPECT_EQ(Get(kDemo, "getFavoriteUsers").Records(), 3);
}

TEST(PersistenceOfFreshFolders, AFolderWithoutTheDemoHasNoMembers)
{
    // Unlike the fixture, false here starts a fresh folder without the demo.
    CVelmoraServiceProcess service({false, {}, {}});
    ASSERT_TRUE(service.Start()) << service.Error().toStdString();
    const ServiceAnswer answer =
        ParseAnswer(service.Get("/client/kv1.fcgi?v=1&u=demo&p=" + kDemo.Hash() + "&a=login&c=3895"));
    EXPECT_FALSE(answer.success);
    EXPECT_TRUE(service.Stop());
}
