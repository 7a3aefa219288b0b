/*
 * Turns an uploaded JPEG into three pictures, stores them as files under the data folder, and maps
 * photo ids to file paths and url paths. FromJpeg checks and decodes the upload. FromImage then
 * keeps the received bytes as the full picture and re-encodes two shrunken copies. Write puts the
 * three files in place one by one, Remove and Read work on the same paths, and ParseUrlPath
 * reverses UrlPath using the same size names.
 */
#include "picturefiles.h"

#include <array>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>

using namespace Qt::StringLiterals;

namespace {

// The order of the sizes matches the contents array in Write, and ParseUrlPath tries them in this
// order.
constexpr std::array<PictureSize, 3> kSizes = {PictureSize::Thumb, PictureSize::Photo, PictureSize::Full};
// Unpacking a picture bigger than this would take more memory than a photo deserves.
constexpr qint64 kMaxPixels = 50LL * 1000 * 1000;
// JPEG quality of the screen copy and the thumbnail; the full picture keeps the uploaded bytes.
constexpr int kDerivedQuality = 85;

QString SizeName(PictureSize size)
{
    switch (size) {
    case PictureSize::Thumb:
        return u"thumb"_s;
    case PictureSize::Photo:
        return u"photo"_s;
    case PictureSize::Full:
        return u"full"_s;
    }
    return QString();
}

QImage FitInto(const QImage& image, int width, int height)
{
    // A picture already within the box is returned unchanged, so it is never enlarged.
    if (image.width() <= width && image.height() <= height) {
        return image;
    }
    return image.scaled(width, height, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

CPictureFiles::CPictureFiles(const QString& dataFolder) : m_folder(dataFolder + u"/pictures"_s)
{
    QDir().mkpath(m_folder);
}

QByteArray CPictureFiles::EncodeJpeg(const QImage& image, int quality)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(quality);
    // Any other format is converted to RGB32 before writing, so the writer is always given that
    // one format.
    writer.write(image.format() == QImage::Format_RGB32 ? image
                                                        : image.convertToFormat(QImage::Format_RGB32));
    return bytes;
}

std::optional<PictureSet> CPictureFiles::FromJpeg(const QByteArray& bytes, QString* error)
{
    // Every JPEG file starts with the start-of-image marker; anything else is refused before a
    // decoder is asked to guess what it is.
    if (bytes.size() < 4 || static_cast<unsigned char>(bytes[0]) != 0xFF ||
        static_cast<unsigned char>(bytes[1]) != 0xD8) {
        *error = u"The file you sent is not a JPEG picture."_s;
        return std::nullopt;
    }
    // QBuffer needs a modifiable QByteArray, so a copy of the const input is read.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    // Orientation tags are not applied, so width and height are those of the pixels as stored.
    reader.setAutoTransform(false);
    const QSize size = reader.size();
    // The size comes from the header, before decoding; when it cannot be told, this check is
    // skipped and the read decides. For example, 8000 x 6000 is 48 million pixels and passes,
    // while 8000 x 7000 is 56 million and is refused.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
        *error = u"The picture is too big: it may have at most 50 million pixels."_s;
        return std::nullopt;
    }
    const QImage image = reader.read();
    if (image.isNull()) {
        *error = u"The JPEG picture you sent cannot be read; it may be damaged."_s;
        return std::nullopt;
    }
    return FromImage(image, bytes);
}

PictureSet CPictureFiles::FromImage(const QImage& image, const QByteArray& jpeg)
{
    PictureSet pictures;
    pictures.full = jpeg;
    pictures.width = image.width();
    pictures.height = image.height();
    // The thumbnail is shrunk from the screen copy, not from the original: 4000 x 3000 gives 640 x
    // 480, then 100 x 75.
    const QImage screen = FitInto(image, 640, 480);
    pictures.screen = EncodeJpeg(screen, kDerivedQuality);
    pictures.thumb = EncodeJpeg(FitInto(screen, 100, 75), kDerivedQuality);
    return pictures;
}

QString CPictureFiles::FilePath(qint64 photoId, PictureSize size) const
{
    return u"%1/%2-%3.jpg"_s.arg(m_folder).arg(photoId).arg(SizeName(size));
}

bool CPictureFiles::Write(qint64 photoId, const PictureSet& pictures) const
{
    const std::array<const QByteArray*, 3> contents = {&pictures.thumb, &pictures.screen, &pictures.full};
    // Each file is written under a temporary name and renamed, so a picture is either whole or
    // missing. There is no flush to the disk for each file: the database, which is, has the last
    // word on which photos exist.
    for (size_t i = 0; i < kSizes.size(); ++i) {
        const QString path = FilePath(photoId, kSizes[i]);
        const QString part = path + u".part"_s;
        QFile file(part);
        // True only when the file opened, every byte was written and the flush succeeded.
        const bool written = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                             file.write(*contents[i]) == contents[i]->size() && file.flush();
        file.close();
        // QFile::rename does not replace an existing file, so the old one is removed first.
        QFile::remove(path);
        if (!written || !QFile::rename(part, path)) {
            QFile::remove(part);
            // This also removes the files of sizes already renamed in this call, so no partial set
            // stays.
            Remove(photoId);
            return false;
        }
    }
    return true;
}

void CPictureFiles::Remove(qint64 photoId) const
{
    for (const PictureSize size : kSizes) {
        QFile::remove(FilePath(photoId, size));
    }
}

std::optional<QByteArray> CPictureFiles::Read(qint64 photoId, PictureSize size) const
{
    QFile file(FilePath(photoId, size));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return file.readAll();
}

QString CPictureFiles::UrlPath(const QString& instance, qint64 photoId, PictureSize size)
{
    return u"/pictures/%1/%2/%3.jpg"_s.arg(instance).arg(photoId).arg(SizeName(size));
}

bool CPictureFiles::ParseUrlPath(QStringView path, const QString& instance, qint64* photoId,
                                 PictureSize* size)
{
    const QList<QStringView> parts = path.split(u'/');
    // "", "pictures", instance, id, "size.jpg"
    if (parts.size() != 5 || parts[1] != u"pictures"_s || parts[2] != instance) {
        return false;
    }
    bool ok = false;
    *photoId = parts[3].toLongLong(&ok);
    // toLongLong rejects anything but a number, and zero or negative ids are refused as well.
    if (!ok || *photoId <= 0) {
        return false;
    }
    for (const PictureSize candidate : kSizes) {
        if (parts[4] == SizeName(candidate) + u".jpg"_s) {
            *size = candidate;
            return true;
        }
    }
    return false;
}
