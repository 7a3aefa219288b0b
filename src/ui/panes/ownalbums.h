#pragma once

#include <QString>

#include "community/album.h"
#include "community/community.h"

// Whether albums listed for a user are the member's own, so that they may be edited, reordered,
// filled by dropping photos and backed up. The own albums are those shown under "My Albums": the
// list the session keeps under the member's name exactly as the session reports it. Every window asks
// this one question, so the album list, its drops and the slides of an album never disagree about
// whether the member may change what they show. Case counts: the session keeps the lists of "Demo"
// and "demo" apart, and only the member's own list may be edited.
inline bool IsOwnAlbumsUser(const CCommunity& session, const QString& user)
{
    return !user.isEmpty() && user == session.UserName();
}

// The same question for one album record: its owner is the user under whose name it was listed.
inline bool IsOwnAlbum(const CCommunity& session, const CAlbum& album)
{
    return IsOwnAlbumsUser(session, album.owner);
}
