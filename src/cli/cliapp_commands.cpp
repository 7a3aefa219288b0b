// The commands of albrevo-cli, each a thin layer over one or two session operations.
#include <algorithm>

#include <QFileInfo>

#include "app/programpaths.h"
#include "cliapp.h"
#include "clioutput.h"
#include "cliuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// The records of the second list that the first did not have: what a command just created.
template <typename Record, typename Id>
QList<Record> NewRecords(const QList<Record>& before, const QList<Record>& after, Id id)
{
    // Compares by the id the caller extracts, so changed fields of an existing record do not make
    // it new. Example: ids 4 and 7 before, 4, 7 and 9 after give only 9. Order follows the second
    // list; an empty first list returns the whole second list.
    QList<Record> added;
    for (const Record& record : after) {
        if (std::none_of(before.begin(), before.end(),
                         [&](const Record& old) { return id(old) == id(record); })) {
            added.append(record);
        }
    }
    return added;
}

} // namespace

int CCliApp::CmdLogin()
{
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    CTableOutput table({u"USER"_s, u"PREMIUM"_s, u"PROMOTIONS"_s}, m_json);
    // The promotions go into a single cell, joined by "|sep|".
    table.AddRow(
        {m_community.UserName(), m_community.IsPremium(), m_community.Promotions().join(u"|sep|"_s)});
    table.Print();
    return kOk;
}

int CCliApp::CmdTopics()
{
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    if (!m_community.getTopics(true)) {
        // An answer that cannot be read fails without a message of its own.
        PrintError(u"the album topics could not be read"_s);
        return Outcome(false);
    }
    CTableOutput table({u"ID"_s, u"NAME"_s}, m_json);
    for (const CTopic& topic : m_community.Topics()) {
        table.AddRow({topic.topicId, topic.name});
    }
    table.Print();
    return kOk;
}

int CCliApp::CmdFavorites()
{
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    // The table is printed even when fetching fails, with whatever list the session holds, and the
    // exit code reports the failure.
    const bool ok = m_community.getFavoriteUsers(true);
    CTableOutput table({u"ID"_s, u"USERNAME"_s}, m_json);
    for (const CFavoriteUser& user : m_community.FavoriteUsers()) {
        table.AddRow({user.userId, user.userName});
    }
    table.Print();
    return Outcome(ok);
}

int CCliApp::CmdAlbums()
{
    // Argument errors are reported before login, so a wrong call never contacts the service.
    if (m_positional.size() > 1) {
        return Usage(u"albums takes at most one user name"_s);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    // Without an argument the member's own albums are listed.
    const QString user = m_positional.value(0, m_community.UserName());
    const bool ok = m_community.getAllAlbums(user, true);
    PrintAlbums(m_community.GetAlbumList(user));
    return Outcome(ok);
}

int CCliApp::CmdPhotos()
{
    QString error;
    int albumId = 0;
    if (!NumberArgument(0, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    const CPhotoList* photos = m_community.GetPhotoList(albumId, true);
    // A null list means the photos could not be fetched; Outcome picks exit code 1 or 2.
    if (!photos) {
        return Outcome(false);
    }
    PrintPhotos(*photos);
    return kOk;
}

int CCliApp::CmdCreateAlbum()
{
    int topicId = 0;
    // Checked before login, so a missing option never contacts the service.
    if (!Has(u"title"_s) || !Has(u"topic"_s)) {
        return Usage(u"create-album needs --title and --topic"_s);
    }
    if (!Option(u"topic"_s, topicId)) {
        return Usage(u"--topic is not a number: %1"_s.arg(Option(u"topic"_s)));
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    // The list the session holds now; if it holds none for the user, every album fetched
    // afterwards counts as new and is printed.
    const CAlbumList before = m_community.GetAlbumList(m_community.UserName());
    // Orders are allowed unless --no-orders is given.
    if (!m_community.createAlbum(Option(u"title"_s), Option(u"description"_s), Option(u"keywords"_s),
                                 Has(u"private"_s), !Has(u"no-orders"_s), topicId, true)) {
        return Outcome(false);
    }
    // The new album is not in the session's list until the albums are fetched again.
    const bool ok = m_community.getAllAlbums(m_community.UserName(), true);
    PrintAlbums(NewRecords(before, m_community.GetAlbumList(m_community.UserName()),
                           [](const CAlbum& a) { return a.albumId; }));
    return Outcome(ok);
}

int CCliApp::CmdUpdateAlbum()
{
    QString error;
    int albumId = 0;
    if (!NumberArgument(0, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (Has(u"private"_s) && Has(u"public"_s)) {
        return Usage(u"--private and --public exclude each other"_s);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    CAlbum album = m_community.FindAlbum(m_community.UserName(), albumId);
    // An album id that differs from the one asked for means the album was not found among the
    // member's albums.
    if (album.albumId != albumId) {
        PrintError(u"album %1 is not one of %2's albums"_s.arg(albumId).arg(m_community.UserName()));
        return m_seam.Unreachable() ? kUnreachable : kRefused;
    }
    if (Has(u"title"_s)) {
        album.title = Option(u"title"_s);
    }
    if (Has(u"description"_s)) {
        album.description = Option(u"description"_s);
    }
    if (Has(u"keywords"_s)) {
        album.keywords = Option(u"keywords"_s);
    }
    // Invalid --topic and --position values are only caught here, after the login has already
    // happened.
    if (Has(u"topic"_s) && !Option(u"topic"_s, album.topicId)) {
        return Usage(u"--topic is not a number: %1"_s.arg(Option(u"topic"_s)));
    }
    if (Has(u"position"_s) && !Option(u"position"_s, album.position)) {
        return Usage(u"--position is not a number: %1"_s.arg(Option(u"position"_s)));
    }
    // With neither option the album keeps its current privacy.
    if (Has(u"private"_s) || Has(u"public"_s)) {
        album.isPrivate = Has(u"private"_s) ? 1 : 0;
    }
    if (!m_community.updateAlbums({album}, true)) {
        return Outcome(false);
    }
    // Prints the album as the session holds it after the update.
    PrintAlbums({m_community.FindAlbum(m_community.UserName(), albumId)});
    return kOk;
}

int CCliApp::CmdDeleteAlbum()
{
    QString error;
    int albumId = 0;
    if (!NumberArgument(0, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    return Outcome(m_community.delAlbum(albumId, true));
}

int CCliApp::CmdAddPhoto()
{
    QString error;
    int albumId = 0;
    if (!NumberArgument(0, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (m_positional.size() < 2) {
        return Usage(u"add-photo needs a FILE"_s);
    }
    // A relative FILE is made absolute against the current directory before it is checked and
    // uploaded.
    const QString file = QFileInfo(m_positional[1]).absoluteFilePath();
    if (!QFileInfo(file).isFile() || !QFileInfo(file).isReadable()) {
        return Usage(u"cannot read %1"_s.arg(m_positional[1]));
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    // Without --title the title comes from the file name through GetFileTitle.
    const QString title = Has(u"title"_s) ? Option(u"title"_s) : GetFileTitle(file);
    CPhotoList before;
    // If the album's photos cannot be fetched, the list before stays empty and every photo found
    // after the upload is printed as new.
    if (const CPhotoList* photos = m_community.GetPhotoList(albumId, true)) {
        before = *photos;
    }
    if (!m_community.addPhoto(albumId, title, Option(u"caption"_s), file, true)) {
        return Outcome(false);
    }
    const bool ok = m_community.getAllPhotos(albumId, true);
    // The list refreshed by the fetch above; a null list is treated as empty, so nothing is
    // printed.
    const CPhotoList* after = m_community.GetPhotoList(albumId, false);
    PrintPhotos(NewRecords(before, after ? *after : CPhotoList(), [](const CPhoto& p) { return p.photoId; }));
    return Outcome(ok);
}

int CCliApp::FindPhoto(int photoId, int albumId, CPhoto& photo)
{
    // Loads the album's photos first, so the lookup below searches a current list.
    if (!m_community.GetPhotoList(albumId, true)) {
        return Outcome(false);
    }
    photo = m_community.FindPhoto(photoId, albumId);
    // A photo id that differs from the one asked for means the photo is not in that album.
    if (photo.photoId != photoId) {
        PrintError(u"photo %1 is not in album %2"_s.arg(photoId).arg(albumId));
        return kRefused;
    }
    return kOk;
}

int CCliApp::CmdUpdatePhoto()
{
    QString error;
    int photoId = 0;
    int albumId = 0;
    if (!NumberArgument(0, u"PHOTO_ID"_s, photoId, error) ||
        !NumberArgument(1, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    CPhoto photo;
    if (const int found = FindPhoto(photoId, albumId, photo); found != kOk) {
        return found;
    }
    if (Has(u"title"_s)) {
        photo.title = Option(u"title"_s);
    }
    if (Has(u"caption"_s)) {
        photo.caption = Option(u"caption"_s);
    }
    if (Has(u"position"_s) && !Option(u"position"_s, photo.position)) {
        return Usage(u"--position is not a number: %1"_s.arg(Option(u"position"_s)));
    }
    if (!m_community.updatePhotos(albumId, {photo}, true)) {
        return Outcome(false);
    }
    PrintPhotos({m_community.FindPhoto(photoId, albumId)});
    return kOk;
}

int CCliApp::CmdMovePhoto()
{
    QString error;
    int photoId = 0;
    int from = 0;
    int to = 0;
    if (!NumberArgument(0, u"PHOTO_ID"_s, photoId, error) ||
        !NumberArgument(1, u"FROM_ALBUM"_s, from, error) || !NumberArgument(2, u"TO_ALBUM"_s, to, error)) {
        return Usage(error);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    CPhoto photo;
    if (const int found = FindPhoto(photoId, from, photo); found != kOk) {
        return found;
    }
    // The move is an update sent for the source album with the destination's id in the photo; the
    // result is then looked up under the destination.
    photo.albumId = to;
    if (!m_community.updatePhotos(from, {photo}, true)) {
        return Outcome(false);
    }
    PrintPhotos({m_community.FindPhoto(photoId, to)});
    return kOk;
}

int CCliApp::CmdDeletePhoto()
{
    QString error;
    int photoId = 0;
    int albumId = 0;
    if (!NumberArgument(0, u"PHOTO_ID"_s, photoId, error) ||
        !NumberArgument(1, u"ALBUM_ID"_s, albumId, error)) {
        return Usage(error);
    }
    if (const int loggedIn = LogIn(); loggedIn != kOk) {
        return loggedIn;
    }
    return Outcome(m_community.delPhoto(photoId, albumId, true));
}

int CCliApp::CmdWebUrl()
{
    QString error;
    int id = 0;
    // With no arguments the error stays empty and the generic message is shown; with only the
    // kind, NumberArgument reports the missing ID.
    if (m_positional.isEmpty() || !NumberArgument(1, u"ID"_s, id, error)) {
        return Usage(error.isEmpty() ? u"web-url needs invite|ecard|prints and an ID"_s : error);
    }
    const QString kind = m_positional[0];
    // The url carries the credentials like every command url; nothing is sent to the service.
    if (const int result = TakeCredentials(); result != kOk) {
        return result;
    }
    QString url;
    if (kind == u"invite"_s) {
        url = m_community.InviteFriendsUrl(id);
    } else if (kind == u"ecard"_s) {
        url = m_community.SendPostcardUrl(id);
    } else if (kind == u"prints"_s) {
        url = m_community.OrderPrintsUrl(id);
    } else {
        return Usage(u"web-url knows invite, ecard and prints, not %1"_s.arg(kind));
    }
    // Printed as UTF-8 with a line feed, whatever the terminal's encoding.
    std::fprintf(stdout, "%s\n", url.toUtf8().constData());
    return kOk;
}
