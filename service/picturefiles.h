#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QString>

// The three pictures of one photo: the upload exactly as received, a screen-size copy that fits
// 640 x 480 and a thumbnail that fits 100 x 75 (smaller pictures are kept at their size).
struct PictureSet {
    QByteArray full;
    QByteArray screen;
    QByteArray thumb;
    int width = 0;
    int height = 0;
};

enum class PictureSize { Thumb, Photo, Full };

// Pictures live as files beside the database, named after the photo: "pictures/<id>-thumb.jpg" and so
// on. Their urls carry the store's instance text, "/pictures/<instance>/<id>/thumb.jpg".
class CPictureFiles {
public:
    explicit CPictureFiles(const QString& dataFolder);

    // Makes the smaller pictures of an upload. No value when the bytes are not a JPEG picture that
    // can be read, or when it is too big to unpack; error then says why, for the member.
    static std::optional<PictureSet> FromJpeg(const QByteArray& bytes, QString* error);
    // The same for a picture made in memory, given with its JPEG bytes.
    static PictureSet FromImage(const QImage& image, const QByteArray& jpeg);
    static QByteArray EncodeJpeg(const QImage& image, int quality);

    // Writes the three files of a photo; false when one could not be written (none is left then).
    bool Write(qint64 photoId, const PictureSet& pictures) const;
    void Remove(qint64 photoId) const;
    std::optional<QByteArray> Read(qint64 photoId, PictureSize size) const;

    static QString UrlPath(const QString& instance, qint64 photoId, PictureSize size);
    // Reads a picture url's path back; false for anything that is not one of this store's pictures.
    static bool ParseUrlPath(QStringView path, const QString& instance, qint64* photoId, PictureSize* size);

private:
    QString FilePath(qint64 photoId, PictureSize size) const;

    QString m_folder;
};
