#pragma once

#include <QList>
#include <QString>

// One photo of an album. Changing its album ID and sending it back with updatePhotos moves it.
struct CPhoto {
    int photoId = 0;
    // The album whose list it was fetched into.
    int albumId = 0;
    int position = 0;
    QString title;
    QString caption;
    int height = 0;
    int width = 0;
    int sizeK = 0;
    // Absolute urls of the thumbnail, the screen-sized picture and the picture as uploaded (may be
    // empty). The add-photos flow keeps a local file path in photoUrl.
    QString thumbnailUrl;
    QString photoUrl;
    QString fullUrl;

    bool operator==(const CPhoto&) const = default;
};

using CPhotoList = QList<CPhoto>;
