#pragma once

#include <QString>

#include "album.h"
#include "answerformat.h"
#include "favoriteuser.h"
#include "photo.h"
#include "topic.h"

// The records of a list answer, read the way the fetches read them. A list runs over the indexes
// 0, 1, 2, ... up to the first index whose "ID" is missing or empty; each record is read field by
// field in a fixed order, which decides the key the parse error names when a field is missing.
// The list readers append to the list they are given and return false at a missing field, with the
// "Error" key of the map set (GetIndexedValue); the records completed before it stay.

// Whether record number index exists: its ID is present and not empty.
bool HasRecord(ResponseMap& map, int index);

// One record each; a missing field throws CParseError.
CTopic ReadTopic(ResponseMap& map, int index);
CAlbum ReadAlbum(ResponseMap& map, int index, const QString& owner);
CPhoto ReadPhoto(ResponseMap& map, int index, int albumId);

bool ReadTopics(ResponseMap& map, CTopicList& list);
// Every album gets the user name under which the list was fetched as its owner.
bool ReadAlbums(ResponseMap& map, const QString& owner, CAlbumList& list);
// A photo whose ID is already in the list replaces every entry with that ID; others are appended.
bool ReadPhotos(ResponseMap& map, int albumId, CPhotoList& list);
// A favourite user whose name is missing is still appended, with his number and an empty name.
bool ReadFavoriteUsers(ResponseMap& map, CFavoriteUserList& list);
