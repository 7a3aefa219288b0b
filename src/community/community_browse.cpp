// The operations that read from the service: the login and the four fetches.
#include <algorithm>

#include "app/helpers.h"
#include "app/selfupdate.h"
#include "app/userinteraction.h"
#include "community.h"
#include "net/blockinghttpconnection.h"
#include "net/httprequest.h"
#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

// The topics answer is kept this many days in the download cache.
constexpr int kTopicsCacheDays = 30;

CAlbum ReadAlbum(ResponseMap& map, int index, const QString& owner)
{
    CAlbum album;
    album.albumId = GetIndexedNumber(map, u"ID"_s, index);
    album.views = GetIndexedNumber(map, u"HITS"_s, index);
    album.photoCount = GetIndexedNumber(map, u"PHOTO_COUNT"_s, index);
    album.photosAvailable = GetIndexedNumber(map, u"PHOTOS_AVAILABLE"_s, index);
    album.position = GetIndexedNumber(map, u"POSITION"_s, index);
    album.downloads = GetIndexedNumber(map, u"DOWNLOADS"_s, index);
    album.description = GetIndexedValue(map, u"DESCRIPTION"_s, index);
    album.isPrivate = GetIndexedNumber(map, u"PRIVATE"_s, index);
    album.allowOrders = GetIndexedNumber(map, u"ALLOW_ORDERS"_s, index);
    album.title = GetIndexedValue(map, u"TITLE"_s, index);
    album.topicName = GetIndexedValue(map, u"TOPIC_NAME"_s, index);
    album.keywords = GetIndexedValue(map, u"KEYWORDS"_s, index);
    album.topicId = GetIndexedNumber(map, u"TOPIC_ID"_s, index);
    album.created = CLocalDateTime::FromSecondsSince1970(GetIndexedNumber(map, u"CREATE_DATE"_s, index));
    album.edited = CLocalDateTime::FromSecondsSince1970(GetIndexedNumber(map, u"EDIT_DATE"_s, index));
    album.sizeK = GetIndexedNumber(map, u"SIZE_K"_s, index);
    album.owner = owner;
    return album;
}

CPhoto ReadPhoto(ResponseMap& map, int index, int albumId)
{
    CPhoto photo;
    photo.photoId = GetIndexedNumber(map, u"ID"_s, index);
    photo.albumId = albumId;
    photo.height = GetIndexedNumber(map, u"HEIGHT"_s, index);
    photo.width = GetIndexedNumber(map, u"WIDTH"_s, index);
    photo.caption = GetIndexedValue(map, u"CAPTION"_s, index);
    photo.photoUrl = GetIndexedValue(map, u"URL_PHOTO"_s, index);
    photo.fullUrl = GetIndexedValue(map, u"URL_FULL"_s, index);
    photo.thumbnailUrl = GetIndexedValue(map, u"URL_THUMB"_s, index);
    photo.position = GetIndexedNumber(map, u"POSITION"_s, index);
    photo.sizeK = GetIndexedNumber(map, u"SIZE_K"_s, index);
    photo.title = GetIndexedValue(map, u"TITLE"_s, index);
    return photo;
}

// Whether record number index exists: its ID is present and not empty.
bool HasRecord(ResponseMap& map, int index)
{
    return !GetIndexedValue(map, u"ID"_s, index).isEmpty();
}

} // namespace

bool CCommunity::login(bool& loggedIn)
{
    if (m_loggedIn) {
        loggedIn = true;
        return true;
    }
    loggedIn = false;
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, BuildCommandUrl(u"login"_s), u"Verifying user"_s, 0, m_notify, -1);
    if (!SendRequest(connection, false, false)) {
        return false;
    }
    ResponseMap map;
    if (ParseResponse(connection, map, true)) {
        loggedIn = true;
        m_loggedIn = true;
    }
    // A refused login still carries the membership, promotions, notices and update offers.
    if (map.contains(u"Premium"_s)) {
        m_premium = map.value(u"Premium"_s) == u"1"_s;
    }
    if (map.contains(u"Promos"_s)) {
        m_promotions = SplitString(map.value(u"Promos"_s), u"|sep|"_s);
    }
    if (map.contains(u"Message"_s)) {
        UserInteraction().ShowLinkMessage(map.value(u"Message"_s), map.value(answerkeys::UrlMessage),
                                          map.value(answerkeys::Url));
    }
    if (map.contains(u"Update"_s) && m_updateOffer) {
        const bool required = map.value(u"Required"_s).compare(u"required"_s, Qt::CaseInsensitive) == 0;
        m_updateOffer->OfferUpdate(map.value(u"Update"_s), map.value(u"ExeURL"_s), required);
    }
    return true;
}

bool CCommunity::getTopics(bool showErrors)
{
    if (!m_topics.isEmpty()) {
        return true;
    }
    ResponseMap map;
    const bool success = SendGet(u"getTopics"_s, {}, u"Fetching Topics"_s, kTopicsCacheDays, map, false);
    if (!success) {
        // A refusal must not be answered from the cache for the next thirty days.
        QString host;
        QString path;
        if (SplitUrl(BuildCommandUrl(u"getTopics"_s), host, path)) {
            NetCache().Forget(host + path);
        }
    }
    try {
        for (int index = 0; HasRecord(map, index); ++index) {
            CTopic topic;
            topic.topicId = GetIndexedNumber(map, u"ID"_s, index);
            topic.name = GetIndexedValue(map, u"NAME"_s, index);
            m_topics.append(topic);
        }
    } catch (const CParseError&) {
        return false;
    }
    if (!success && showErrors) {
        ReportError(map);
    }
    return success;
}

bool CCommunity::getAllAlbums(const QString& userName, bool showErrors)
{
    CAlbumList& list = GetAlbumList(userName);
    list.clear();
    QString command = u"getAllAlbums"_s;
    if (userName.compare(m_userName, Qt::CaseInsensitive) != 0) {
        command += u"&favoriteUser="_s + userName;
    }
    ResponseMap map;
    if (SendGet(command, {}, u"Fetching Albums"_s, 0, map, false)) {
        try {
            for (int index = 0; HasRecord(map, index); ++index) {
                list.append(ReadAlbum(map, index, userName));
            }
            return true;
        } catch (const CParseError&) {
        }
    }
    if (showErrors) {
        ReportError(map);
    }
    return false;
}

bool CCommunity::getAllPhotos(int albumId, bool showErrors)
{
    if (albumId < 1) {
        return false;
    }
    CPhotoList& list = PhotoListEntry(albumId);
    list.clear();
    ResponseMap map;
    if (SendGet(u"getAllPhotos"_s, u"albumID=%1"_s.arg(albumId), u"Fetching Photos"_s, 0, map, false)) {
        try {
            for (int index = 0; HasRecord(map, index); ++index) {
                const CPhoto photo = ReadPhoto(map, index, albumId);
                bool replaced = false;
                for (CPhoto& entry : list) {
                    if (entry.photoId == photo.photoId) {
                        entry = photo;
                        replaced = true;
                    }
                }
                if (!replaced) {
                    list.append(photo);
                }
            }
            return true;
        } catch (const CParseError&) {
        }
    }
    if (showErrors) {
        ReportError(map);
    }
    return false;
}

bool CCommunity::getFavoriteUsers(bool showErrors)
{
    m_favoriteUsers.clear();
    ResponseMap map;
    bool success = SendGet(u"getFavoriteUsers"_s, {}, u"Fetching Favorite Users"_s, 0, map, false);
    if (success) {
        for (int index = 0; HasRecord(map, index); ++index) {
            CFavoriteUser user;
            user.userId = GetIndexedNumber(map, u"ID"_s, index);
            try {
                user.userName = GetIndexedValue(map, u"USERNAME"_s, index);
            } catch (const CParseError&) {
                // The half-read user stays in the list with his number and no name.
                m_favoriteUsers.append(user);
                success = false;
                break;
            }
            m_favoriteUsers.append(user);
        }
    }
    if (!success && showErrors) {
        ReportError(map);
    }
    return success;
}
