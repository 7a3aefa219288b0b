/*
 * Integration tests of the service's public web pages and of the web actions a member opens from
 * the client, run with the default settings. Each request is a plain GET. The tests check the
 * status, that the page is HTML, and text showing what the action did. Albums and photos of other
 * members, private albums, bad credentials and bad IDs must be turned away with a Sorry page.
 */
#include "serviceclient.h"

using WebTest = ServiceTest;

TEST_F(WebTest, TheSitesPagesAnswer)
{
    // Both spellings of favoriteusers must be accepted.
    const QByteArray pages[] = {"/",
                                "/go?support",
                                "/go?signup",
                                "/go?password",
                                "/go?albrevo",
                                "/go?favoriteusers",
                                "/go?favoriteUsers",
                                "/go?terms",
                                "/r/Premium/kvclient",
                                "/r/Premium/kvphotolimit"};
    for (const QByteArray& page : pages) {
        const RawHttpReply reply = service.Get(page);
        EXPECT_EQ(reply.status, 200) << page.toStdString();
        // Each page must be HTML with a heading, not only answer 200.
        EXPECT_TRUE(reply.Header("Content-Type").startsWith("text/html")) << page.toStdString();
        EXPECT_TRUE(reply.body.contains("<h1>")) << page.toStdString();
    }
    // An unknown go target and an unknown path both answer 404.
    EXPECT_EQ(service.Get("/go?nothing").status, 404);
    EXPECT_EQ(service.Get("/no/such/page").status, 404);
}

TEST_F(WebTest, WebActionsSayWhatWasDone)
{
    const qint64 album = AlbumId(kDemo, u"Été à Nice"_s);
    const QByteArray albumId = QByteArray::number(album);
    // The album's first photo is the one the postcard uses.
    const QByteArray photoId = Photos(kDemo, album).Field(u"ID"_s, 0).toLatin1();

    const RawHttpReply invite = service.Get(Target(kDemo, "inviteFriends", "albumID=" + albumId));
    EXPECT_EQ(invite.status, 200);
    EXPECT_TRUE(invite.Header("Content-Type").startsWith("text/html"));
    EXPECT_TRUE(QString::fromUtf8(invite.body).contains(u"Été à Nice"_s)) << invite.body.toStdString();
    // The address it hands out shows the album to visitors.
    const qsizetype at = invite.body.indexOf("/albums/");
    ASSERT_GT(at, 0);
    const RawHttpReply albumPage = service.Get("/albums/" + albumId);
    EXPECT_EQ(albumPage.status, 200);
    EXPECT_TRUE(albumPage.body.contains("thumb.jpg"));

    const RawHttpReply card = service.Get(Target(kDemo, "sendPostcard", "photoID=" + photoId));
    EXPECT_EQ(card.status, 200);
    EXPECT_TRUE(card.body.contains("eCard"));
    EXPECT_TRUE(card.body.contains("photo.jpg"));

    const RawHttpReply prints = service.Get(Target(kDemo, "orderPrints", "albumID=" + albumId));
    EXPECT_EQ(prints.status, 200);
    // The prints page states how many photos the album holds.
    EXPECT_TRUE(prints.body.contains("6 photo(s)"));

    // Prints of a favourite's album only where its owner allows orders.
    const QByteArray streetArt = QByteArray::number(AlbumId(kPro, u"Street Art"_s));
    const QByteArray alps = QByteArray::number(AlbumId(kPro, u"Alpine Hikes"_s));
    // Both albums belong to the other member: Alpine Hikes may be ordered from, Street Art answers
    // 403.
    EXPECT_EQ(service.Get(Target(kDemo, "orderPrints", "albumID=" + alps)).status, 200);
    EXPECT_EQ(service.Get(Target(kDemo, "orderPrints", "albumID=" + streetArt)).status, 403);
}

TEST_F(WebTest, WebActionsRefuseWhatIsNotTheMembers)
{
    const QByteArray foreign = QByteArray::number(AlbumId(kPro, u"Street Art"_s));
    const QByteArray drafts = QByteArray::number(AlbumId(kPro, u"Drafts"_s));
    // A photo of the other member's Drafts album, which also has no public page (404 below).
    const QByteArray privatePhoto = Photos(kPro, AlbumId(kPro, u"Drafts"_s)).Field(u"ID"_s, 0).toLatin1();
    const QByteArray targets[] = {
        Target(kDemo, "inviteFriends", "albumID=" + foreign),
        Target(kDemo, "sendPostcard", "photoID=" + privatePhoto),
        Target(kDemo, "orderPrints", "albumID=" + drafts),
        Target(Member{u"demo"_s, u"wrong"_s}, "inviteFriends", "albumID=1"),
        Target(kDemo, "inviteFriends", "albumID=none"),
    };
    for (const QByteArray& target : targets) {
        const RawHttpReply reply = service.Get(target);
        EXPECT_EQ(reply.status, 403) << target.toStdString();
        EXPECT_TRUE(reply.body.contains("Sorry")) << target.toStdString();
    }
    EXPECT_EQ(service.Get("/albums/" + drafts).status, 404);
    // A member's text is escaped on the pages.
    const qint64 album = CreateAlbum(kDemo, "<script>alert(1)</script>");
    const RawHttpReply invite =
        service.Get(Target(kDemo, "inviteFriends", "albumID=" + QByteArray::number(album)));
    EXPECT_FALSE(invite.body.contains("<script>"));
    EXPECT_TRUE(invite.body.contains("&lt;script&gt;"));
}
