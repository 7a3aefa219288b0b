// The session against a real velmora-service over real sockets: every operation, its refusal, and the
// local changes of the data model after each edit.
#include <algorithm>
#include <functional>

#include <gtest/gtest.h>

#include <QFile>

#include "app/tempfiles.h"
#include "community/community.h"
#include "net/blockinghttpconnection.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

namespace {

using Answer = CUserInteraction::Answer;
using Choice = CUserInteraction::ConnectionChoice;
using Kind = CFakeUserInteraction::Kind;

// Members are declared in order, so the fake seam is built before the session and destroyed after
// it.
class CommunityService : public VelmoraServiceTest {
protected:
    // Logs the session in as a demo member.
    void LogIn(const QString& user, const QString& password)
    {
        // login returns whether the exchange finished, and loggedIn tells whether the service
        // accepted the member. Because this is a helper function, a failed ASSERT here only
        // returns from it, not from the test.
        community.SetCredentials(user, password);
        bool loggedIn = false;
        ASSERT_TRUE(community.login(loggedIn));
        ASSERT_TRUE(loggedIn);
    }

    CAlbum OwnAlbum(const QString& title)
    {
        // The list is the member's own, looked up under UserName(). When no album has the title,
        // the result is a default CAlbum, which callers see as albumId 0.
        const CAlbumList& albums = community.GetAlbumList(community.UserName());
        const auto found =
            std::find_if(albums.begin(), albums.end(), [&](const CAlbum& a) { return a.title == title; });
        return found == albums.end() ? CAlbum() : *found;
    }

    QByteArray Fetch(const QString& url)
    {
        CBlockingHttpConnection connection;
        connection.Prepare(CHttpConnection::kGet, url, u"Fetching"_s, 0, nullptr, -1);
        // A failed request gives an empty array, so a comparison against expected bytes fails
        // instead of throwing.
        return connection.Request(false, {}, 0, false, false) ? connection.ResponseBody() : QByteArray();
    }

    CFakeUserInteraction seam;
    CCommunity community;
};

} // namespace

TEST_F(CommunityService, MembersLogInWithTheirMembership)
{
    // The password's letter case does not matter here; the wire test shows the hash is taken of
    // the lower-case form.
    LogIn(u"demo"_s, u"DEMO"_s);
    EXPECT_FALSE(community.IsPremium());
    EXPECT_FALSE(community.Promotions().isEmpty());

    CCommunity pro;
    pro.SetCredentials(u"pro"_s, u"pro"_s);
    bool loggedIn = false;
    ASSERT_TRUE(pro.login(loggedIn));
    EXPECT_TRUE(loggedIn);
    EXPECT_TRUE(pro.IsPremium());

    CCommunity wrong;
    wrong.SetCredentials(u"demo"_s, u"nope"_s);
    // The refusal is expected to come as a link message. login still returns true because the
    // exchange finished, while loggedIn turns false.
    seam.ExpectLinkMessage();
    ASSERT_TRUE(wrong.login(loggedIn));
    EXPECT_FALSE(loggedIn);
    EXPECT_FALSE(wrong.IsLoggedIn());
}

TEST_F(CommunityService, BrowsingFillsTheModel)
{
    LogIn(u"demo"_s, u"demo"_s);
    const CAlbumList& own = community.GetAlbumList(u"demo"_s);
    ASSERT_FALSE(own.isEmpty());
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [](const CAlbum& a) { return a.owner == u"demo"_s; }));
    // The service sends negative figures for a free member, and the model keeps them as they are.
    EXPECT_TRUE(std::all_of(own.begin(), own.end(), [](const CAlbum& a) { return a.views < 0; }))
        << "figures are withheld from a free member";

    // The favourites must be loaded before another member's albums can be listed by name.
    ASSERT_TRUE(community.getFavoriteUsers(true));
    ASSERT_FALSE(community.FavoriteUsers().isEmpty());
    const QString favourite = community.FavoriteUsers().first().userName;
    const CAlbumList& theirs = community.GetAlbumList(favourite);
    ASSERT_FALSE(theirs.isEmpty());
    EXPECT_EQ(theirs.first().owner, favourite);

    ASSERT_TRUE(community.getTopics(true));
    // The topic list keeps its SEPARATOR entries as ordinary topics.
    EXPECT_TRUE(std::any_of(community.Topics().begin(), community.Topics().end(),
                            [](const CTopic& t) { return t.name == u"SEPARATOR"_s; }));

    const CPhotoList* photos = community.GetPhotoList(own.first().albumId, true);
    ASSERT_NE(photos, nullptr);
    ASSERT_FALSE(photos->isEmpty());
    // The thumbnail URL from the photo list must serve real image bytes, checked by their first
    // two bytes.
    EXPECT_TRUE(Fetch(photos->first().thumbnailUrl).startsWith("\xff\xd8"));
}

TEST_F(CommunityService, AlbumsAreCreatedReorderedAndDeleted)
{
    LogIn(u"demo"_s, u"demo"_s);
    community.GetAlbumList(u"demo"_s);
    // By the checks below, the fourth argument sets the album private and the fifth controls
    // orders.
    ASSERT_TRUE(
        community.createAlbum(u"Zürich €"_s, u"Line one\nline two"_s, u"lake"_s, true, false, 5, true));
    // OwnAlbum gives 0 whether the new album is missing from the local list or present without an
    // id, so this check covers both cases.
    EXPECT_EQ(OwnAlbum(u"Zürich €"_s).albumId, 0) << "a new album waits for the next fetch";
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    const CAlbum created = OwnAlbum(u"Zürich €"_s);
    ASSERT_GT(created.albumId, 0);
    EXPECT_EQ(created.description, u"Line one\nline two"_s);
    EXPECT_EQ(created.isPrivate, 1);
    EXPECT_EQ(created.allowOrders, 0);

    // Swap the first two albums.
    CAlbumList albums = community.GetAlbumList(u"demo"_s);
    ASSERT_GE(albums.size(), 2);
    CAlbum first = albums[0];
    CAlbum second = albums[1];
    std::swap(first.position, second.position);
    // Only the positions change; the local list is then sorted again by position. For example,
    // with positions 1 and 2 swapped, the former second album comes first.
    ASSERT_TRUE(community.updateAlbums({first, second}, true));
    const CAlbumList& sorted = community.GetAlbumList(u"demo"_s);
    EXPECT_EQ(sorted[0].albumId, second.albumId);
    EXPECT_EQ(sorted[1].albumId, first.albumId);
    EXPECT_TRUE(std::is_sorted(sorted.begin(), sorted.end(),
                               [](const CAlbum& a, const CAlbum& b) { return a.position < b.position; }));

    const qsizetype before = sorted.size();
    // A successful delete removes the album from the local list without fetching it again.
    ASSERT_TRUE(community.delAlbum(created.albumId, true));
    EXPECT_EQ(community.GetAlbumList(u"demo"_s).size(), before - 1);

    // An album that is not his: refused, and the list stays.
    seam.AnswerMessage(Answer::Ok);
    // The refusal shows the service's message and then asks the connection-error question; both
    // answers are scripted before the call, in that order.
    seam.AnswerConnectionError(Choice::TryAgain);
    EXPECT_FALSE(community.delAlbum(987654, true));
    EXPECT_EQ(community.GetAlbumList(u"demo"_s).size(), before - 1);
}

TEST_F(CommunityService, PhotosAreUploadedMovedAndDeleted)
{
    LogIn(u"pro"_s, u"pro"_s);
    const CAlbumList albums = community.GetAlbumList(u"pro"_s);
    ASSERT_GE(albums.size(), 2);
    const int from = albums[0].albumId;
    const int to = albums[1].albumId;

    // A copy the client prepared itself lies in its temporary folder.
    const QString prepared = MakeTempFileName();
    // A file in the client's own temporary folder is uploaded as one the client prepared itself.
    ASSERT_TRUE(QFile::copy(TestDataPath(u"testimages/jpeg/testorig.jpg"_s), prepared));
    ASSERT_TRUE(community.addPhoto(from, u"Brücke"_s, u"Abend\nam Fluss"_s, prepared, true));
    ASSERT_TRUE(community.getAllPhotos(from, true));
    const CPhotoList* photos = community.GetPhotoList(from, true);
    const auto uploaded =
        std::find_if(photos->begin(), photos->end(), [](const CPhoto& p) { return p.title == u"Brücke"_s; });
    ASSERT_NE(uploaded, photos->end());
    EXPECT_EQ(uploaded->caption, u"Abend\nam Fluss"_s);
    // The dimensions are those the service measured from the uploaded test image.
    EXPECT_EQ(uploaded->width, 227);
    EXPECT_EQ(uploaded->height, 149);
    QFile original(prepared);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The full-size URL must serve exactly the bytes of the prepared file, so that file is
    // uploaded unchanged.
    EXPECT_EQ(Fetch(uploaded->fullUrl), original.readAll());

    // Moving: the photo leaves this list and the album it went to is fetched again.
    CPhoto moved = *uploaded;
    // Changing albumId is what makes updatePhotos move the photo to another album.
    moved.albumId = to;
    ASSERT_TRUE(community.updatePhotos(from, {moved}, true));
    // FindPhoto returns a default photo with photoId 0 when the photo is not in the list of that
    // album.
    EXPECT_EQ(community.FindPhoto(moved.photoId, from).photoId, 0);
    EXPECT_EQ(community.FindPhoto(moved.photoId, to).photoId, moved.photoId);
    EXPECT_EQ(community.FindPhoto(moved.photoId, to).albumId, to);

    // Deleting from an album whose photos this session never loaded still counts it down.
    CCommunity fresh;
    fresh.SetCredentials(u"pro"_s, u"pro"_s);
    // This session has never listed photos; FindAlbum still gives the album figures before and
    // after the delete.
    const CAlbum target = fresh.FindAlbum(u"pro"_s, to);
    ASSERT_TRUE(fresh.delPhoto(moved.photoId, to, true));
    const CAlbum after = fresh.FindAlbum(u"pro"_s, to);
    EXPECT_EQ(after.photoCount, target.photoCount - 1);
    EXPECT_EQ(after.photosAvailable, target.photosAvailable + 1);
    // The delete changes the counts but not the size figure.
    EXPECT_EQ(after.sizeK, target.sizeK);
}

TEST_F(CommunityService, PhotoEditsAreSortedByPosition)
{
    LogIn(u"demo"_s, u"demo"_s);
    const int albumId = community.GetAlbumList(u"demo"_s).first().albumId;
    CPhotoList photos = *community.GetPhotoList(albumId, true);
    ASSERT_GE(photos.size(), 2);
    CPhoto first = photos.first();
    CPhoto last = photos.last();
    std::swap(first.position, last.position);
    first.title = u"Now last <b>"_s;
    // The local list is sorted again by position after the edit, and titles with markup are stored
    // as plain text.
    ASSERT_TRUE(community.updatePhotos(albumId, {first, last}, true));
    const CPhotoList* sorted = community.GetPhotoList(albumId, true);
    EXPECT_EQ(sorted->first().photoId, last.photoId);
    EXPECT_EQ(sorted->last().photoId, first.photoId);
    EXPECT_EQ(sorted->last().title, u"Now last <b>"_s);

    // What the service keeps agrees.
    ASSERT_TRUE(community.getAllPhotos(albumId, true));
    // Fetching again from the service must give the same title, so the change was stored and not
    // only made locally.
    EXPECT_EQ(community.FindPhoto(first.photoId, albumId).title, u"Now last <b>"_s);
}

TEST_F(CommunityService, AFullAlbumRefusesAPhotoWithALinkToMoreRoom)
{
    LogIn(u"demo"_s, u"demo"_s);
    const CAlbumList& albums = community.GetAlbumList(u"demo"_s);
    const auto full =
        std::find_if(albums.begin(), albums.end(), [](const CAlbum& a) { return a.photosAvailable <= 0; });
    ASSERT_NE(full, albums.end());
    seam.ExpectLinkMessage();
    EXPECT_FALSE(community.addPhoto(full->albumId, u"One too many"_s, {},
                                    TestDataPath(u"testimages/jpeg/testimgint.jpg"_s), true));
    // The link of the first message shown must point to the page for more room.
    EXPECT_TRUE(seam.ShownAt(0).linkTarget.endsWith(u"/r/Premium/kvphotolimit"_s));
}

TEST_F(CommunityService, RefusedEditsChangeNothing)
{
    CCommunity pro;
    pro.SetCredentials(u"pro"_s, u"pro"_s);
    // The pro session never calls login; its first fetch works with the credentials alone.
    ASSERT_FALSE(pro.GetAlbumList(u"pro"_s).isEmpty());
    const CAlbum hisAlbum = pro.GetAlbumList(u"pro"_s).first();
    const CPhotoList* hisPhotos = pro.GetPhotoList(hisAlbum.albumId, true);
    ASSERT_NE(hisPhotos, nullptr);
    ASSERT_FALSE(hisPhotos->isEmpty());
    const CPhoto hisPhoto = hisPhotos->first();

    LogIn(u"demo"_s, u"demo"_s);
    const qsizetype ownAlbums = community.GetAlbumList(u"demo"_s).size();
    ASSERT_GT(ownAlbums, 0);
    CAlbum renamed = hisAlbum;
    renamed.title = u"Taken over"_s;
    CPhoto moved = hisPhoto;
    moved.title = u"Taken over"_s;
    moved.albumId = community.GetAlbumList(u"demo"_s).first().albumId;
    // Every edit passes false for showing errors, so a refusal must come back only as false, with
    // nothing shown.
    struct Case {
        const char* name;
        std::function<bool()> edit;
    };
    // What is not his, and a text the service cannot store.
    const Case cases[] = {
        {"an album with || in its title",
         [&] { return community.createAlbum(u"a||b"_s, {}, {}, false, true, 5, false); }},
        {"his album changed", [&] { return community.updateAlbums({renamed}, false); }},
        {"his photo changed and moved",
         [&] { return community.updatePhotos(hisAlbum.albumId, {moved}, false); }},
        {"his photo deleted", [&] { return community.delPhoto(hisPhoto.photoId, hisAlbum.albumId, false); }},
        {"his album deleted", [&] { return community.delAlbum(hisAlbum.albumId, false); }},
        {"a photo into his album",
         [&] {
             return community.addPhoto(hisAlbum.albumId, u"x"_s, {},
                                       TestDataPath(u"testimages/jpeg/testimgint.jpg"_s), false);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.edit()) << c.name;
    }
    EXPECT_TRUE(seam.shown.empty()) << "errors were not to be shown";

    // Nothing changed, for him or for the member.
    ASSERT_TRUE(community.getAllAlbums(u"demo"_s, true));
    // After a fresh fetch from the service, the member's album count is still the same.
    EXPECT_EQ(community.GetAlbumList(u"demo"_s).size(), ownAlbums);
    // A new session reads the other member's data as the service now holds it, not from lists
    // cached by the earlier session.
    CCommunity again;
    again.SetCredentials(u"pro"_s, u"pro"_s);
    const CAlbum albumNow = again.FindAlbum(u"pro"_s, hisAlbum.albumId);
    EXPECT_EQ(albumNow.title, hisAlbum.title);
    EXPECT_EQ(albumNow.photoCount, hisAlbum.photoCount);
    ASSERT_NE(again.GetPhotoList(hisAlbum.albumId, true), nullptr);
    const CPhoto photoNow = again.FindPhoto(hisPhoto.photoId, hisAlbum.albumId);
    EXPECT_EQ(photoNow.photoId, hisPhoto.photoId);
    EXPECT_EQ(photoNow.title, hisPhoto.title);
}
