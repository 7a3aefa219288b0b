/*
 * Gives commands their shared checks and derived values. Refuse throws a CCommandRefusal that
 * carries a failure answer. The field readers and the ownership checks call it, so a command stops
 * at the first bad field or foreign record, before its transaction is committed. The remaining
 * functions derive the photo limit, picture urls and the text for an oversized upload.
 */
#include "commandcall.h"

#include "velmorastore.h"

using namespace Qt::StringLiterals;

namespace {

QString FieldName(QByteArrayView name)
{
    return QString::fromLatin1(name);
}

} // namespace

void Refuse(const QString& error, const QString& url, const QString& urlMessage)
{
    throw CCommandRefusal(CAnswer::Failure(error, url, urlMessage));
}

qint32 RequireNumber(const CRequestFields& fields, QByteArrayView name)
{
    // Presence is checked first, so a missing field and a malformed one get different texts.
    if (!fields.Has(name)) {
        Refuse(u"Your request could not be read: the field \"%1\" is missing."_s.arg(FieldName(name)));
    }
    const std::optional<qint32> number = fields.Number(name);
    if (!number) {
        Refuse(u"Your request could not be read: the field \"%1\" must be a whole number."_s.arg(
            FieldName(name)));
    }
    return *number;
}

bool RequireFlag(const CRequestFields& fields, QByteArrayView name)
{
    // The missing and not-a-number cases are refused inside RequireNumber; only the range is
    // checked here.
    const qint32 value = RequireNumber(fields, name);
    if (value != 0 && value != 1) {
        Refuse(u"Your request could not be read: the field \"%1\" must be 0 or 1."_s.arg(FieldName(name)));
    }
    return value == 1;
}

QString RequireText(const CRequestFields& fields, QByteArrayView name, qsizetype maxLength)
{
    if (!fields.Has(name)) {
        Refuse(u"Your request could not be read: the field \"%1\" is missing."_s.arg(FieldName(name)));
    }
    const QString text = fields.Text(name);
    for (const QChar c : text) {
        // Only characters below 0x20 count as control characters here, apart from LF, CR and tab;
        // DEL and everything above it pass.
        if (c.unicode() < 0x20 && c != u'\n' && c != u'\r' && c != u'\t') {
            Refuse(u"The field \"%1\" holds characters that cannot be stored."_s.arg(FieldName(name)));
        }
    }
    // This runs before the length check, so an overlong text containing "||" gets this refusal.
    // Length is counted in UTF-16 code units.
    if (text.contains(u"||"_s)) {
        Refuse(u"Titles, captions, descriptions and keywords cannot contain \"||\"."_s);
    }
    if (text.size() > maxLength) {
        Refuse(u"The field \"%1\" is too long: at most %2 characters are kept."_s.arg(FieldName(name))
                   .arg(maxLength));
    }
    return text;
}

AlbumRecord OwnAlbum(CommandCall& call, qint64 albumId)
{
    const std::optional<AlbumRecord> album = call.store.Album(albumId);
    // A missing album and another member's album get the same text.
    if (!album || album->ownerId != call.member.id) {
        Refuse(u"The album %1 does not exist or is not yours."_s.arg(albumId));
    }
    return *album;
}

PhotoRecord OwnPhoto(CommandCall& call, qint64 photoId)
{
    const std::optional<PhotoRecord> photo = call.store.Photo(photoId);
    // The album is looked up only when the photo exists; ownership is judged through the photo's
    // album.
    const std::optional<AlbumRecord> album = photo ? call.store.Album(photo->albumId) : std::nullopt;
    if (!photo || !album || album->ownerId != call.member.id) {
        Refuse(u"The photo %1 does not exist or is not yours."_s.arg(photoId));
    }
    return *photo;
}

qint64 PhotoLimit(const ServiceOptions& options, bool premium)
{
    return premium ? options.premiumPhotoLimit : options.freePhotoLimit;
}

QString PictureUrl(const CommandCall& call, qint64 photoId, PictureSize size)
{
    return call.baseUrl + CPictureFiles::UrlPath(call.store.Instance(), photoId, size);
}

QString UploadTooLargeText(qint64 maxUploadBytes)
{
    // Whole megabytes from 1 MB up and whole kilobytes below, both rounded down: 1572864 bytes
    // reads "1 MB", and 524288 reads "512 KB".
    const QString limit = maxUploadBytes >= 1024 * 1024 ? u"%1 MB"_s.arg(maxUploadBytes / (1024 * 1024))
                                                        : u"%1 KB"_s.arg(maxUploadBytes / 1024);
    return u"The photo is too large: a photo may have at most %1."_s.arg(limit);
}
