#pragma once

#include <map>
#include <memory>

#include <QString>
#include <QStringList>

#include "album.h"
#include "answerformat.h"
#include "favoriteuser.h"
#include "photo.h"
#include "topic.h"

class CHttpConnection;
class CHttpNotifyReceiver;
class CUpdateOffer;

// The client's one session with the community service. Every service command is one of its
// operations, named after the command; most take a flag that asks the session to show the service's
// errors itself, and return whether the command succeeded. The session also keeps what the service
// told it: topics, the albums of the member and of his favourite users, the photos of the albums
// opened, and the favourite users. The lists live as long as the session; a list is refilled in place,
// so a reference to it stays valid.
class CCommunity {
public:
    static constexpr const char16_t* kProtocolVersion = u"1";

    CCommunity();
    virtual ~CCommunity();
    CCommunity(const CCommunity&) = delete;
    CCommunity& operator=(const CCommunity&) = delete;

    // The endpoints on the service host of this run.
    static QString CommandEndpoint();
    static QString UploadEndpoint();

    // Called before every login attempt. Keeps the user name as typed and the password's hash only.
    void SetCredentials(const QString& userName, const QString& password);
    // The receiver of the progress reports of every session request (the main frame).
    void SetNotifyWindow(CHttpNotifyReceiver* notify) { m_notify = notify; }
    // Who handles an update that a login answer offers; none means the offer is ignored.
    void SetUpdateOffer(CUpdateOffer* offer) { m_updateOffer = offer; }

    // The GET url of a command. Nothing is escaped: the user name and the parameters go in as they are.
    QString BuildCommandUrl(const QString& command, const QString& parameters = {}) const;
    // Readies a connection for a POST command and sets the five identification fields.
    void PreparePost(const QString& command, CHttpConnection& connection, const QString& label) const;
    // Runs the exchange, offering the Connection Error choice until it goes through. False only when
    // the member chose Quit (the main window has then been asked to close).
    bool SendRequest(CHttpConnection& connection, bool showProgressWindow, bool showUploadProgress);
    // Parses the connection's answer into the map; true when the service reported success.
    bool ParseResponse(const CHttpConnection& connection, ResponseMap& map, bool showErrors);
    // Shows the failure an answer describes: its link message, or its text followed by the
    // Connection Error choice. Nothing is shown once the member chose Quit.
    void ReportError(const ResponseMap& map);

    // The member chose Quit in the Connection Error dialog: the program is closing, and from then on
    // every operation fails at once, without a message and without a request.
    void Quit() { m_quit = true; }
    bool HasQuit() const { return m_quit; }
    // Whether an operation is waiting, on the service or on the member's answer to one of its
    // dialogs. Timers, picture reports and queued notifications run inside those waits; an operation
    // they start meanwhile is refused (it returns false and sends nothing), and the refusal is logged
    // as a critical message of the category "albrevo.session".
    bool IsWaiting() const { return m_waiting > 0; }

    QString UserName() const { return m_userName; }
    QString PasswordHash() const { return m_passwordHash; }
    bool IsLoggedIn() const { return m_loggedIn; }
    bool IsPremium() const { return m_premium; }
    const QStringList& Promotions() const { return m_promotions; }
    const CTopicList& Topics() const { return m_topics; }
    const CFavoriteUserList& FavoriteUsers() const { return m_favoriteUsers; }

    // The user's album list, fetched on first use (the entry stays even when that fetch fails).
    CAlbumList& GetAlbumList(const QString& userName);
    // The album's photo list, fetched when not loaded yet; none for album IDs below 1 or a failed fetch.
    CPhotoList* GetPhotoList(int albumId, bool showErrors);
    // Copies; empty records when there is no such album or photo. FindPhoto never fetches.
    CAlbum FindAlbum(const QString& userName, int albumId);
    CPhoto FindPhoto(int photoId, int albumId) const;
    // Sorts the member's own album list by album ID (the backup's order).
    void SortOwnAlbumsById();

    // Login and browsing.
    bool login(bool& loggedIn);
    bool getTopics(bool showErrors);
    bool getAllAlbums(const QString& userName, bool showErrors);
    bool getAllPhotos(int albumId, bool showErrors);
    bool getFavoriteUsers(bool showErrors);

    // Editing.
    bool createAlbum(const QString& title, const QString& description, const QString& searchWords,
                     bool isPrivate, bool allowOrders, int topicId, bool showErrors);
    bool updateAlbums(const CAlbumList& albums, bool showErrors);
    bool updatePhotos(int albumId, const CPhotoList& photos, bool showErrors);
    bool delAlbum(int albumId, bool showErrors);
    bool delPhoto(int photoId, int albumId, bool showErrors);
    bool addPhoto(int albumId, const QString& title, const QString& caption, const QString& jpegPath,
                  bool showErrors);
    void newInstall();
    // Starts "promoInfo" on the caller's connection; the receiver reads the answer itself. It never
    // asks the member anything: an exchange that cannot start ends, and the receiver is told.
    void promoInfo(CHttpConnection& connection, int promoId, int secondsTotal, CHttpNotifyReceiver* receiver);

    // Web actions: the command url is opened in the member's browser, which carries the action on.
    void inviteFriends(int albumId);
    void sendPostcard(int photoId);
    void orderPrints(int albumId);
    QString InviteFriendsUrl(int albumId) const;
    QString SendPostcardUrl(int photoId) const;
    QString OrderPrintsUrl(int albumId) const;

private:
    // Marks the session as waiting for its lifetime.
    class CWaitScope {
    public:
        explicit CWaitScope(CCommunity& community) : m_community(community) { ++m_community.m_waiting; }
        ~CWaitScope() { --m_community.m_waiting; }
        CWaitScope(const CWaitScope&) = delete;
        CWaitScope& operator=(const CWaitScope&) = delete;

    private:
        CCommunity& m_community;
    };

    // Whether an operation must not start: after Quit (silently), or while another one waits (logged).
    bool Refused(const char* operation) const;

    // Sends a prepared connection and parses its answer into the map; true when the service reported
    // success. A failure is reported when asked, unless the member cancelled the exchange.
    bool Send(CHttpConnection& connection, ResponseMap& map, bool showErrors,
              bool showUploadProgress = false);
    // The same for one GET command.
    bool SendGet(const QString& command, const QString& parameters, const QString& label, int cacheDays,
                 ResponseMap& map, bool showErrors);
    CAlbumList& OwnAlbums() { return GetAlbumList(m_userName); }
    CPhotoList& PhotoListEntry(int albumId);

    QStringList m_promotions;
    bool m_premium = false;
    QString m_userName;
    QString m_passwordHash;
    bool m_loggedIn = false;
    CHttpNotifyReceiver* m_notify = nullptr;
    CUpdateOffer* m_updateOffer = nullptr;
    CTopicList m_topics;
    std::map<QString, std::unique_ptr<CAlbumList>> m_albumLists;
    CFavoriteUserList m_favoriteUsers;
    std::map<int, std::unique_ptr<CPhotoList>> m_photoLists;
    int m_waiting = 0;
    bool m_quit = false;
};
