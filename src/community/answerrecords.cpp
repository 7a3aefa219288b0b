/*
 * Reads typed records out of a parsed list answer. Each list reader walks the indexes from 0 while
 * HasRecord finds a non-empty ID, and reads fields through GetIndexedValue and GetIndexedNumber.
 * ReadTopics, ReadAlbums and ReadPhotos catch CParseError and return false, keeping the records
 * appended before the missing field. ReadFavoriteUsers guards only the name. ReadPhotos also
 * merges records into existing entries by photo ID.
 */
#include "answerrecords.h"

#include <QHash>

using namespace Qt::StringLiterals;

bool HasRecord(ResponseMap& map, int index)
{
    // GetIndexedValue does not throw for ID, so this check never throws; an ID of "0" still counts
    // as present.
    return !GetIndexedValue(map, u"ID"_s, index).isEmpty();
}

CTopic ReadTopic(ResponseMap& map, int index)
{
    CTopic topic;
    // The ID is read again as a number; HasRecord has already checked that it is present.
    topic.topicId = GetIndexedNumber(map, u"ID"_s, index);
    topic.name = GetIndexedValue(map, u"NAME"_s, index);
    return topic;
}

CAlbum ReadAlbum(ResponseMap& map, int index, const QString& owner)
{
    CAlbum album;
    // The order of these reads decides which key the error names: with HITS_2 and PHOTO_COUNT_2
    // both missing, Error names HITS_2.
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
    // The album ID comes from the caller, not from the answer.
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

bool ReadTopics(ResponseMap& map, CTopicList& list)
{
    try {
        // The first empty ID ends the loop with true even if later indexes exist: IDs at 0, 1 and
        // 3 give two topics.
        for (int index = 0; HasRecord(map, index); ++index) {
            list.append(ReadTopic(map, index));
        }
    } catch (const CParseError&) {
        return false;
    }
    return true;
}

bool ReadAlbums(ResponseMap& map, const QString& owner, CAlbumList& list)
{
    try {
        // A parse error at index 2 returns false with the albums of indexes 0 and 1 already
        // appended.
        for (int index = 0; HasRecord(map, index); ++index) {
            list.append(ReadAlbum(map, index, owner));
        }
    } catch (const CParseError&) {
        return false;
    }
    return true;
}

bool ReadPhotos(ResponseMap& map, int albumId, CPhotoList& list)
{
    // Where each photo ID stands in the list, so that a long answer is not searched over and over.
    QMultiHash<int, qsizetype> places;
    // The index is built from the entries already in the list, so a later answer merges into what
    // an earlier one appended.
    for (qsizetype at = 0; at < list.size(); ++at) {
        places.insert(list[at].photoId, at);
    }
    try {
        for (int index = 0; HasRecord(map, index); ++index) {
            const CPhoto photo = ReadPhoto(map, index, albumId);
            // With the list [7, 9] and an answer of 9, 12, 12: the 9 overwrites entry 1, the first
            // 12 is appended at 2 and recorded, and the second 12 overwrites entry 2.
            const auto [first, last] = places.equal_range(photo.photoId);
            if (first == last) {
                places.insert(photo.photoId, list.size());
                list.append(photo);
                continue;
            }
            for (auto place = first; place != last; ++place) {
                // Every entry with this ID is replaced, including duplicates the list already held
                // when it was passed in.
                list[place.value()] = photo;
            }
        }
    } catch (const CParseError&) {
        return false;
    }
    return true;
}

bool ReadFavoriteUsers(ResponseMap& map, CFavoriteUserList& list)
{
    // Only the name is guarded; the ID number is read outside the try, and HasRecord has already
    // seen that ID.
    for (int index = 0; HasRecord(map, index); ++index) {
        CFavoriteUser user;
        user.userId = GetIndexedNumber(map, u"ID"_s, index);
        try {
            user.userName = GetIndexedValue(map, u"USERNAME"_s, index);
        } catch (const CParseError&) {
            list.append(user);
            return false;
        }
        list.append(user);
    }
    return true;
}
