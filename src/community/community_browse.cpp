// The operations that read from the service: the login and the four fetches.
#include <algorithm>

#include "app/textformat.h"
#include "app/selfupdate.h"
#include "app/userinteraction.h"
#include "answerrecords.h"
#include "community.h"
#include "net/blockinghttpconnection.h"
#include "net/httprequest.h"
#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

// The topics answer is kept this many days in the download cache.
constexpr int kTopicsCacheDays = 30;

} // namespace

// If the session is already logged in it answers at once, with no request. Otherwise the return
// value only says whether the exchange ran: it is false when the operation is refused or the
// member chose Quit, and true even when the service refused the login. The outcome of the login
// itself comes back in loggedIn.
bool CCommunity::login(bool& loggedIn)
{
    if (m_loggedIn) {
        loggedIn = true;
        return true;
    }
    loggedIn = false;
    if (Refused("login")) {
        return false;
    }
    CBlockingHttpConnection connection;
    // The label is shown as progress to m_notify; SendRequest keeps offering the Connection Error
    // choice until the exchange goes through.
    connection.Prepare(CHttpConnection::kGet, BuildCommandUrl(u"login"_s), u"Verifying user"_s, 0, m_notify,
                       -1);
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
    // The notice and the update offer wait on the member.
    const CWaitScope waiting(*this);
    if (map.contains(u"Message"_s)) {
        UserInteraction().ShowLinkMessage(map.value(u"Message"_s), map.value(answerkeys::UrlMessage),
                                          map.value(answerkeys::Url));
    }
    if (map.contains(u"Update"_s) && m_updateOffer) {
        // A missing or different Required value gives an optional offer; "Required" in any letter
        // case makes it required.
        const bool required = map.value(u"Required"_s).compare(u"required"_s, Qt::CaseInsensitive) == 0;
        m_updateOffer->OfferUpdate(map.value(u"Update"_s), map.value(u"ExeURL"_s), required);
    }
    return true;
}

// Topics are fetched once per session: a non-empty list answers without a request. SendGet reports
// nothing itself, so the error is shown only after the answer was read.
bool CCommunity::getTopics(bool showErrors)
{
    if (!m_topics.isEmpty()) {
        return true;
    }
    if (Refused("getTopics")) {
        return false;
    }
    ResponseMap map;
    const bool success = SendGet(u"getTopics"_s, {}, u"Fetching Topics"_s, kTopicsCacheDays, map, false);
    if (!success) {
        // A refusal must not be answered from the cache for the next thirty days.
        QString host;
        QString path;
        // The cache entry is dropped under the host and path of the command url.
        if (SplitUrl(BuildCommandUrl(u"getTopics"_s), host, path)) {
            NetCache().Forget(host + path);
        }
    }
    // An answer that cannot be read gives false without any report, even when showErrors is set.
    if (!ReadTopics(map, m_topics)) {
        return false;
    }
    if (!success && showErrors) {
        ReportError(map);
    }
    return success;
}

// The list is emptied in place before the request, so after a failure the user's entry stays,
// empty.
bool CCommunity::getAllAlbums(const QString& userName, bool showErrors)
{
    if (Refused("getAllAlbums")) {
        return false;
    }
    CAlbumList& list = GetAlbumList(userName);
    list.clear();
    QString command = u"getAllAlbums"_s;
    // The comparison ignores case, so "anna" is treated as the member "Anna" and gets no
    // favoriteUser parameter.
    if (userName.compare(m_userName, Qt::CaseInsensitive) != 0) {
        command += u"&favoriteUser="_s + userName;
    }
    ResponseMap map;
    if (SendGet(command, {}, u"Fetching Albums"_s, 0, map, false) && ReadAlbums(map, userName, list)) {
        return true;
    }
    if (showErrors) {
        ReportError(map);
    }
    return false;
}

bool CCommunity::getAllPhotos(int albumId, bool showErrors)
{
    // An album ID below 1 fails without a request or a report.
    if (albumId < 1 || Refused("getAllPhotos")) {
        return false;
    }
    // The entry is created before the fetch. After a failure it stays empty, and GetPhotoList then
    // returns it without fetching again.
    CPhotoList& list = PhotoListEntry(albumId);
    list.clear();
    ResponseMap map;
    if (SendGet(u"getAllPhotos"_s, u"albumID=%1"_s.arg(albumId), u"Fetching Photos"_s, 0, map, false) &&
        ReadPhotos(map, albumId, list)) {
        return true;
    }
    if (showErrors) {
        ReportError(map);
    }
    return false;
}

bool CCommunity::getFavoriteUsers(bool showErrors)
{
    if (Refused("getFavoriteUsers")) {
        return false;
    }
    // The list is emptied before the request, and an unreadable answer counts as a failure.
    m_favoriteUsers.clear();
    ResponseMap map;
    bool success = SendGet(u"getFavoriteUsers"_s, {}, u"Fetching Favorite Users"_s, 0, map, false);
    if (success && !ReadFavoriteUsers(map, m_favoriteUsers)) {
        success = false;
    }
    if (!success && showErrors) {
        ReportError(map);
    }
    return success;
}
