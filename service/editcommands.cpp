/*
 * Handlers for the commands that create, change, move and delete a member's albums and photos,
 * each driven by one CommandCall that carries the request fields, the member, the store, the
 * options and the request time. Inputs are read through the Require helpers, and every id passes
 * OwnAlbum or OwnPhoto before it is used. Deletions append the photo ids to removedPictures, and
 * AddPhoto appends its new id to writtenPictures; files are written here only by AddPhoto.
 */
#include "editcommands.h"

#include "commandcall.h"
#include "database.h"
#include "topics.h"
#include "velmorastore.h"

using namespace Qt::StringLiterals;

namespace {

// Builds the field name of the index-th row of a list form; Indexed("title", 3) gives "title3".
QByteArray Indexed(const char* name, int index)
{
    return QByteArray(name) + QByteArray::number(index);
}

// Only a number that IsAlbumTopic accepts gets through.
qint64 RequireTopic(const CRequestFields& fields, const QByteArray& name)
{
    const qint32 topicId = RequireNumber(fields, name);
    if (!IsAlbumTopic(topicId)) {
        Refuse(u"You must choose a topic for this album."_s);
    }
    return topicId;
}

// A title of only spaces is refused, yet the accepted title is stored untrimmed.
QString RequireTitle(const CRequestFields& fields, const QByteArray& name)
{
    const QString title = RequireText(fields, name, kMaxTitleLength);
    if (title.trimmed().isEmpty()) {
        Refuse(u"You must give your album a title."_s);
    }
    return title;
}

// Refuses to put one more photo into a full album; a free member is shown the way to more room.
void RequireRoom(const CommandCall& call, const AlbumRecord& album)
{
    // The limit depends on whether the member is premium; an album is full once photoCount reaches
    // the limit.
    const qint64 limit = PhotoLimit(call.options, call.member.premium);
    if (album.photoCount < limit) {
        return;
    }
    // A premium member gets the plain message with no link to an upgrade page.
    if (call.member.premium) {
        Refuse(u"The album \"%1\" is full: an album holds at most %2 photos."_s.arg(album.title).arg(limit));
    }
    Refuse(u"The album \"%1\" is full: a free member's album holds at most %2 photos."_s.arg(album.title)
               .arg(limit),
           call.baseUrl + u"/r/Premium/kvphotolimit"_s, u"Find out more about Velmora Unlimited!"_s);
}

} // namespace

CAnswer CEditCommands::CreateAlbum(CommandCall& call)
{
    AlbumRecord album;
    album.ownerId = call.member.id;
    album.title = RequireTitle(call.fields, "title");
    album.description = RequireText(call.fields, "description", kMaxTextLength);
    album.keywords = RequireText(call.fields, "searchwords", kMaxTextLength);
    album.isPrivate = RequireFlag(call.fields, "private");
    album.allowOrders = RequireFlag(call.fields, "allowOrders");
    album.topicId = RequireTopic(call.fields, "topicID");
    album.position = call.store.NextAlbumPosition(call.member.id);
    album.created = call.now;
    album.edited = call.now;
    const qint64 id = call.store.AddAlbum(album);
    return CAnswer::Success().Set(u"AlbumID"_s, id);
}

CAnswer CEditCommands::UpdateAlbums(CommandCall& call)
{
    // Rows are read from index 0 up to the first missing albumID field, so a gap ends the list:
    // albumID0, albumID1, albumID3 handles only rows 0 and 1.
    for (int i = 0; call.fields.Has(Indexed("albumID", i)); ++i) {
        AlbumRecord album = OwnAlbum(call, RequireNumber(call.fields, Indexed("albumID", i)));
        const AlbumRecord before = album;
        album.title = RequireTitle(call.fields, Indexed("title", i));
        // The position is stored as sent; the other albums are not renumbered around it.
        album.position = RequireNumber(call.fields, Indexed("position", i));
        album.topicId = RequireTopic(call.fields, Indexed("topicID", i));
        album.description = RequireText(call.fields, Indexed("description", i), kMaxTextLength);
        album.isPrivate = RequireFlag(call.fields, Indexed("private", i));
        album.allowOrders = RequireFlag(call.fields, Indexed("allowOrders", i));
        album.keywords = RequireText(call.fields, Indexed("searchwords", i), kMaxTextLength);
        // The album is stored and its edit time set only when a field differs, so resending
        // unchanged rows leaves the edit time alone.
        const bool changed = album.title != before.title || album.position != before.position ||
                             album.topicId != before.topicId || album.description != before.description ||
                             album.isPrivate != before.isPrivate || album.allowOrders != before.allowOrders ||
                             album.keywords != before.keywords;
        if (changed) {
            album.edited = call.now;
            call.store.UpdateAlbum(album);
        }
    }
    return CAnswer::Success();
}

CAnswer CEditCommands::UpdatePhotos(CommandCall& call)
{
    for (int i = 0; call.fields.Has(Indexed("photoID", i)); ++i) {
        PhotoRecord photo = OwnPhoto(call, RequireNumber(call.fields, Indexed("photoID", i)));
        const PhotoRecord before = photo;
        photo.title = RequireText(call.fields, Indexed("title", i), kMaxTitleLength);
        photo.caption = RequireText(call.fields, Indexed("caption", i), kMaxTextLength);
        photo.position = RequireNumber(call.fields, Indexed("position", i));
        // The target album must also belong to the member, even when the photo stays where it is.
        const AlbumRecord target = OwnAlbum(call, RequireNumber(call.fields, Indexed("albumID", i)));
        // The room check applies only to a move; editing a photo in a full album is still allowed.
        if (target.id != before.albumId) {
            // A moved photo goes to the end of its new album: its old position means nothing there.
            RequireRoom(call, target);
            photo.albumId = target.id;
            photo.position = call.store.NextPhotoPosition(target.id);
            // The album the photo leaves is touched here; the new album is touched below.
            call.store.TouchAlbum(before.albumId, call.now);
        }
        // After a move, albumId always differs, so a moved photo is always stored.
        if (photo.albumId != before.albumId || photo.title != before.title ||
            photo.caption != before.caption || photo.position != before.position) {
            call.store.UpdatePhoto(photo);
            call.store.TouchAlbum(photo.albumId, call.now);
        }
    }
    return CAnswer::Success();
}

CAnswer CEditCommands::DelAlbum(CommandCall& call)
{
    const AlbumRecord album = OwnAlbum(call, RequireNumber(call.fields, "albumID"));
    // The photo ids are collected before the album is deleted, for the caller to remove their
    // files.
    for (const PhotoRecord& photo : call.store.Photos(album.id)) {
        call.removedPictures.append(photo.id);
    }
    call.store.DeleteAlbum(album.id);
    return CAnswer::Success();
}

CAnswer CEditCommands::DelPhoto(CommandCall& call)
{
    const PhotoRecord photo = OwnPhoto(call, RequireNumber(call.fields, "photoID"));
    const qint32 albumId = RequireNumber(call.fields, "albumID");
    // Refuses a photo id paired with an album it is not in, even if both belong to the member.
    if (photo.albumId != albumId) {
        Refuse(u"The photo %1 is not in the album %2."_s.arg(photo.id).arg(albumId));
    }
    call.store.DeletePhoto(photo.id);
    call.store.TouchAlbum(photo.albumId, call.now);
    call.removedPictures.append(photo.id);
    return CAnswer::Success();
}

CAnswer CEditCommands::AddPhoto(CommandCall& call)
{
    PhotoRecord photo;
    photo.title = RequireText(call.fields, "title", kMaxTitleLength);
    photo.caption = RequireText(call.fields, "caption", kMaxTextLength);
    const AlbumRecord album = OwnAlbum(call, RequireNumber(call.fields, "albumID"));
    photo.resampled = RequireFlag(call.fields, "resampled");
    // The upload is checked only after the album, so an album that is not the member's is refused
    // first.
    if (!call.upload) {
        Refuse(u"No photo was sent: the file part \"jpegFile\" is missing."_s);
    }
    // Room is checked before anything is written to the store.
    RequireRoom(call, album);
    photo.albumId = album.id;
    photo.position = call.store.NextPhotoPosition(album.id);
    photo.width = call.upload->width;
    photo.height = call.upload->height;
    photo.bytes = call.upload->full.size();
    photo.created = call.now;
    photo.id = call.store.AddPhoto(photo);
    // Listed before they are written, so that no failure on the way leaves them behind.
    call.writtenPictures.append(photo.id);
    if (!call.pictures.Write(photo.id, *call.upload)) {
        // A failed file write becomes a database error, which aborts the command after the id has
        // been listed above.
        throw CDatabaseError("cannot write the picture files of photo " + std::to_string(photo.id));
    }
    call.store.TouchAlbum(album.id, call.now);
    return CAnswer::Success().Set(u"PhotoID"_s, photo.id);
}
