#pragma once

#include <QList>
#include <QString>

#include "localdatetime.h"

// One album, as the service described it. Records are plain values copied between the session and
// the windows; edits go back as changed copies.
struct CAlbum {
    // -1 stands for "no album" in the windows.
    int albumId = 0;
    // Place in the owner's order; smaller comes first.
    int position = 0;
    QString title;
    QString description;
    // Negative when the figure is withheld from this member.
    int views = 0;
    int downloads = 0;
    QString topicName;
    // Sent back as "searchwords".
    QString keywords;
    int topicId = 0;
    int photoCount = 0;
    // How many more photos the album can take; 0 or less means full.
    int photosAvailable = 0;
    // 1: visible only to invited people.
    int isPrivate = 0;
    // 1: visitors may order prints.
    int allowOrders = 0;
    // Kilobytes used by the album's photos.
    int sizeK = 0;
    CLocalDateTime created;
    CLocalDateTime edited;
    // The user name under which the list was fetched.
    QString owner;

    bool operator==(const CAlbum&) const = default;
};

using CAlbumList = QList<CAlbum>;
