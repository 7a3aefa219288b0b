// The operations that change albums and photos on the service, upload photos, report the first
// installation and the promotions shown, and open the web actions in the browser.
#include <algorithm>

#include "app/browser.h"
#include "app/proxysettings.h"
#include "app/tempfiles.h"
#include "community.h"
#include "net/blockinghttpconnection.h"

using namespace Qt::StringLiterals;

namespace {

QString Number(int value)
{
    return QString::number(value);
}

// The order is ascending by position. std::sort is not stable, so records with equal positions may
// change places.
template <typename Record>
void SortByPosition(QList<Record>& list)
{
    std::sort(list.begin(), list.end(),
              [](const Record& a, const Record& b) { return a.position < b.position; });
}

} // namespace

// The flags are sent as "1" or "0". No kept list gets the new album; only the service's answer
// tells whether it was created.
bool CCommunity::createAlbum(const QString& title, const QString& description, const QString& searchWords,
                             bool isPrivate, bool allowOrders, int topicId, bool showErrors)
{
    CBlockingHttpConnection connection;
    PreparePost(u"createAlbum"_s, connection, u"Creating album "_s + title);
    connection.SetFormField(u"title"_s, title);
    connection.SetFormField(u"description"_s, description);
    connection.SetFormField(u"searchwords"_s, searchWords);
    connection.SetFormField(u"private"_s, Number(isPrivate ? 1 : 0));
    connection.SetFormField(u"allowOrders"_s, Number(allowOrders ? 1 : 0));
    connection.SetFormField(u"topicID"_s, Number(topicId));
    ResponseMap map;
    return Send(connection, map, showErrors);
}

bool CCommunity::updateAlbums(const CAlbumList& albums, bool showErrors)
{
    CBlockingHttpConnection connection;
    PreparePost(u"updateAlbums"_s, connection, u"Updating albums"_s);
    // Each album's fields carry its index as a suffix. For example, two albums send albumID0 …
    // searchwords0 and albumID1 … searchwords1.
    for (int i = 0; i < albums.size(); ++i) {
        const CAlbum& album = albums[i];
        const QString n = Number(i);
        connection.SetFormField(u"albumID"_s + n, Number(album.albumId));
        connection.SetFormField(u"title"_s + n, album.title);
        connection.SetFormField(u"position"_s + n, Number(album.position));
        connection.SetFormField(u"topicID"_s + n, Number(album.topicId));
        connection.SetFormField(u"description"_s + n, album.description);
        // A bool goes through Number as the int 1 or 0.
        connection.SetFormField(u"private"_s + n, Number(album.isPrivate));
        connection.SetFormField(u"allowOrders"_s + n, Number(album.allowOrders));
        connection.SetFormField(u"searchwords"_s + n, album.keywords);
    }
    ResponseMap map;
    if (!Send(connection, map, showErrors)) {
        return false;
    }
    // If the own list is not loaded yet, it is fetched here, from the service's already updated
    // state.
    CAlbumList& own = OwnAlbums();
    // Each sent record replaces the own album with the same ID. Sent albums that are not in the
    // own list are ignored. The list is then put back in position order.
    for (const CAlbum& sent : albums) {
        const auto entry =
            std::find_if(own.begin(), own.end(), [&](const CAlbum& a) { return a.albumId == sent.albumId; });
        if (entry != own.end()) {
            *entry = sent;
        }
    }
    SortByPosition(own);
    return true;
}

bool CCommunity::updatePhotos(int albumId, const CPhotoList& photos, bool showErrors)
{
    CBlockingHttpConnection connection;
    PreparePost(u"updatePhotos"_s, connection, u"Updating photos"_s);
    // The photo fields are indexed the same way as in updateAlbums. A changed albumID is what asks
    // the service to move the photo.
    for (int i = 0; i < photos.size(); ++i) {
        const CPhoto& photo = photos[i];
        const QString n = Number(i);
        connection.SetFormField(u"title"_s + n, photo.title);
        connection.SetFormField(u"caption"_s + n, photo.caption);
        connection.SetFormField(u"position"_s + n, Number(photo.position));
        connection.SetFormField(u"photoID"_s + n, Number(photo.photoId));
        connection.SetFormField(u"albumID"_s + n, Number(photo.albumId));
    }
    ResponseMap map;
    if (!Send(connection, map, showErrors)) {
        return false;
    }
    // This may fetch the list when it was not loaded. A failed fetch still leaves the update
    // successful, with nothing kept to adjust.
    CPhotoList* list = GetPhotoList(albumId, true);
    if (!list) {
        return true;
    }
    for (const CPhoto& sent : photos) {
        const auto matches = [&](const CPhoto& p) { return p.photoId == sent.photoId; };
        auto entry = std::find_if(list->begin(), list->end(), matches);
        if (entry == list->end()) {
            continue;
        }
        // The photo stayed in its album, so the sent record simply replaces the kept one.
        if (sent.albumId == entry->albumId) {
            *entry = sent;
            continue;
        }
        // The photo moved: the album it went to is fetched again, and it leaves this list.
        getAllPhotos(sent.albumId, true);
        // The earlier iterator is not reused. The photo is searched for again after the fetch, and
        // nothing is erased if it is no longer in the list.
        entry = std::find_if(list->begin(), list->end(), matches);
        if (entry != list->end()) {
            list->erase(entry);
        }
    }
    SortByPosition(*list);
    return true;
}

bool CCommunity::delAlbum(int albumId, bool showErrors)
{
    ResponseMap map;
    // Unlike the POST commands, showErrors goes straight to SendGet, which reports the failure
    // itself.
    if (!SendGet(u"delAlbum"_s, u"albumID=%1"_s.arg(albumId), u"Deleting Album"_s, 0, map, showErrors)) {
        return false;
    }
    // Only the own album list drops the album. A photo list loaded for that album stays in the
    // session.
    CAlbumList& own = OwnAlbums();
    const auto entry =
        std::find_if(own.begin(), own.end(), [&](const CAlbum& a) { return a.albumId == albumId; });
    if (entry != own.end()) {
        own.erase(entry);
    }
    return true;
}

bool CCommunity::delPhoto(int photoId, int albumId, bool showErrors)
{
    ResponseMap map;
    if (!SendGet(u"delPhoto"_s, u"photoID=%1&albumID=%2"_s.arg(photoId).arg(albumId), u"Deleting Photo"_s, 0,
                 map, showErrors)) {
        return false;
    }
    // The size stays 0 when the album's photo list is not loaded or lacks the photo, and then the
    // album's size is left as it was.
    int removedSize = 0;
    // Only an already loaded list is touched; find never fetches.
    const auto loaded = m_photoLists.find(albumId);
    if (loaded != m_photoLists.end()) {
        CPhotoList& list = *loaded->second;
        const auto entry =
            std::find_if(list.begin(), list.end(), [&](const CPhoto& p) { return p.photoId == photoId; });
        if (entry != list.end()) {
            removedSize = entry->sizeK;
            list.erase(entry);
        }
    }
    CAlbumList& own = OwnAlbums();
    const auto album =
        std::find_if(own.begin(), own.end(), [&](const CAlbum& a) { return a.albumId == albumId; });
    if (album != own.end()) {
        // For example, an album with photoCount 5, photosAvailable 15 and sizeK 2000 that loses a
        // 300 K photo becomes 4, 16 and 1700.
        album->photoCount -= 1;
        album->photosAvailable += 1;
        album->sizeK -= removedSize;
    }
    return true;
}

bool CCommunity::addPhoto(int albumId, const QString& title, const QString& caption, const QString& jpegPath,
                          bool showErrors)
{
    CBlockingHttpConnection connection;
    PreparePost(u"addPhoto"_s, connection, u"Uploading "_s + title);
    connection.SetFormField(u"title"_s, title);
    connection.SetFormField(u"caption"_s, caption);
    connection.SetFormField(u"albumID"_s, Number(albumId));
    // A file the client prepared itself lies in its temporary folder: it was resampled.
    connection.SetFormField(u"resampled"_s, Number(jpegPath.startsWith(GetTempFolder()) ? 1 : 0));
    connection.AddFilePart(jpegPath, u"jpegFile"_s, CHttpConnection::ImageJpeg);
    // The only request with the upload progress window; an upload the member cancelled fails silently.
    ResponseMap map;
    // No kept photo list gets the uploaded photo.
    return Send(connection, map, showErrors, true);
}

void CCommunity::newInstall()
{
    CBlockingHttpConnection connection;
    // There is no label and no progress receiver, and the result is ignored. SendRequest still
    // offers the Connection Error choice if the exchange fails.
    connection.Prepare(CHttpConnection::kGet, BuildCommandUrl(u"newInstall"_s), QString(), 0, nullptr, -1);
    SendRequest(connection, false, false);
}

void CCommunity::promoInfo(CHttpConnection& connection, int promoId, int secondsTotal,
                           CHttpNotifyReceiver* receiver)
{
    const QString url =
        BuildCommandUrl(u"promoInfo"_s, u"promoID=%1&secondsTotal=%2"_s.arg(promoId).arg(secondsTotal));
    // Passing connection.Tag() back keeps the tag the caller gave the connection, so its receiver
    // can tell this exchange apart.
    connection.Prepare(CHttpConnection::kGet, url, QString(), 0, receiver, connection.Tag());
    // A promotion is never worth a question: it is asked for again every minute, also while the
    // member works in a dialog or the backup runs, so an exchange that cannot start just ends (the
    // receiver is told of that end) and the Connection Error choice is never offered for it.
    QString proxyHost;
    int proxyPort = 0;
    // The proxy settings are read again on every call.
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    connection.Request(useProxy, proxyHost, proxyPort, false, false);
}

// The ID goes into the url unchecked and unescaped, as BuildCommandUrl does with every parameter.
QString CCommunity::InviteFriendsUrl(int albumId) const
{
    return BuildCommandUrl(u"inviteFriends"_s, u"albumID=%1"_s.arg(albumId));
}

QString CCommunity::SendPostcardUrl(int photoId) const
{
    return BuildCommandUrl(u"sendPostcard"_s, u"photoID=%1"_s.arg(photoId));
}

QString CCommunity::OrderPrintsUrl(int albumId) const
{
    return BuildCommandUrl(u"orderPrints"_s, u"albumID=%1"_s.arg(albumId));
}

// The session sends nothing itself: the browser makes the request, with the member's name in the
// url.
void CCommunity::inviteFriends(int albumId)
{
    OpenUrlInBrowser(InviteFriendsUrl(albumId));
}

void CCommunity::sendPostcard(int photoId)
{
    OpenUrlInBrowser(SendPostcardUrl(photoId));
}

void CCommunity::orderPrints(int albumId)
{
    OpenUrlInBrowser(OrderPrintsUrl(albumId));
}
