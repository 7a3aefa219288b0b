// A service answer of any content goes through ParseAnswer, and the lists of albums, photos, topics
// and favourite users are read out of the map the way the fetches read them. Besides not crashing,
// the parse must agree with the answer format: success only for the status line "1", the whole text
// kept, a cancelled answer never read, and every list reading either complete or ended by an error
// that names the missing key.
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "app/wiretext.h"
#include "community/answerrecords.h"

using namespace Qt::StringLiterals;

namespace {

// A finding: says which property broke, then aborts so that the fuzzer keeps the input.
void Fail(const char* property, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, property);
    std::abort();
}
#define Check(condition) ((condition) ? void() : Fail(#condition, __LINE__))

// The status line as the format defines it: the text up to the first LF, after a LF that opens the
// body.
QString StatusLine(const QString& text)
{
    const QString rest = text.startsWith(u'\n') ? text.mid(1) : text;
    const qsizetype end = rest.indexOf(u'\n');
    return end < 0 ? rest : rest.left(end);
}

// A complete list reading took every record; one that stopped at a missing field left the parse
// error naming a key of the record it was reading, the first one not taken.
void CheckReading(bool complete, const ResponseMap& map, qsizetype taken, qsizetype records)
{
    if (complete) {
        Check(taken == records);
        return;
    }
    Check(taken < records);
    Check(map.value(u"Error"_s).endsWith(u'_' + QString::number(taken) + u')'));
}

// How many records the map holds: the indexes up to the first missing or empty ID.
qsizetype CountRecords(const ResponseMap& map)
{
    qsizetype count = 0;
    while (!map.value(u"ID_"_s + QString::number(count)).isEmpty()) {
        ++count;
    }
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = ReadStreamAsText(body);

    ResponseMap cancelled{{u"stale"_s, u"x"_s}};
    Check(!ParseAnswer(body, true, cancelled));
    Check(cancelled.size() == 1 && cancelled.value(u"Entire Source"_s) == text);

    ResponseMap map{{u"stale"_s, u"x"_s}};
    const bool success = ParseAnswer(body, false, map);
    Check(success == (StatusLine(text) == u"1"_s));
    Check(!map.contains(u"stale"_s) || text.contains(u"stale"_s));
    if (!text.contains(u"Entire Source"_s)) {
        Check(map.value(u"Entire Source"_s) == text);
    }

    const qsizetype records = CountRecords(map);
    // A record takes a line of its own, so there are never more records than lines.
    Check(records <= text.count(u'\n') + 1);

    // Each reading gets its own copy: a failed one writes "Error" into the map.
    ResponseMap albumsMap = map;
    CAlbumList albums;
    CheckReading(ReadAlbums(albumsMap, u"demo"_s, albums), albumsMap, albums.size(), records);
    for (const CAlbum& album : albums) {
        Check(album.owner == u"demo"_s);
    }

    ResponseMap photosMap = map;
    CPhotoList photos;
    const bool photosComplete = ReadPhotos(photosMap, 7, photos);
    Check(photos.size() <= records);
    for (qsizetype i = 0; i < photos.size(); ++i) {
        Check(photos[i].albumId == 7);
        for (qsizetype j = i + 1; j < photos.size(); ++j) {
            Check(photos[i].photoId != photos[j].photoId);
        }
    }
    if (!photosComplete) {
        Check(photosMap.value(u"Error"_s).endsWith(u')'));
    }

    ResponseMap topicsMap = map;
    CTopicList topics;
    CheckReading(ReadTopics(topicsMap, topics), topicsMap, topics.size(), records);

    ResponseMap usersMap = map;
    CFavoriteUserList users;
    const bool usersComplete = ReadFavoriteUsers(usersMap, users);
    // A favourite user whose name is missing stays in the list, with an empty name.
    CheckReading(usersComplete, usersMap, usersComplete ? users.size() : users.size() - 1, records);
    if (!usersComplete) {
        Check(!users.isEmpty() && users.last().userName.isEmpty());
    }
    return 0;
}
