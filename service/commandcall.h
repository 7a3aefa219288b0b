#pragma once

#include <exception>
#include <optional>

#include <QByteArrayView>
#include <QList>
#include <QString>

#include "answer.h"
#include "picturefiles.h"
#include "requestfields.h"
#include "serviceoptions.h"
#include "storerecords.h"

class CVelmoraStore;

// Everything one command works with. It runs inside one transaction of the store.
struct CommandCall {
    CVelmoraStore& store;
    const CPictureFiles& pictures;
    const ServiceOptions& options;
    const MemberRecord& member;
    const CRequestFields& fields;
    // "http://host:port", the address the client reached the service under; picture and page urls
    // are built on it.
    QString baseUrl;
    // The pictures of an upload, made before the transaction began.
    std::optional<PictureSet> upload;
    // Picture files written by the command: removed again if it fails.
    QList<qint64> writtenPictures;
    // Picture files of deleted photos: removed once the command is stored.
    QList<qint64> removedPictures;
    qint64 now = 0;
};

// A command refused with an answer for the member; whatever it changed is rolled back.
class CCommandRefusal : public std::exception {
public:
    explicit CCommandRefusal(CAnswer answer) : m_answer(std::move(answer)) {}
    const CAnswer& Answer() const { return m_answer; }
    const char* what() const noexcept override { return "command refused"; }

private:
    CAnswer m_answer;
};

[[noreturn]] void Refuse(const QString& error, const QString& url = QString(),
                         const QString& urlMessage = QString());

// Field readers that refuse the command with a clear text when the field is missing or malformed.
qint32 RequireNumber(const CRequestFields& fields, QByteArrayView name);
bool RequireFlag(const CRequestFields& fields, QByteArrayView name);
// A text field: present, without control characters other than line breaks and tabs, without "||"
// (which the answers cannot carry), and not longer than maxLength.
QString RequireText(const CRequestFields& fields, QByteArrayView name, qsizetype maxLength);

// An album of the calling member; anything else (another member's album, no album) is refused
// without telling the two apart.
AlbumRecord OwnAlbum(CommandCall& call, qint64 albumId);
// A photo in one of the calling member's albums.
PhotoRecord OwnPhoto(CommandCall& call, qint64 photoId);

// How many photos an album of this owner may hold.
qint64 PhotoLimit(const ServiceOptions& options, bool premium);
QString PictureUrl(const CommandCall& call, qint64 photoId, PictureSize size);

// The refusal of an upload over the limit.
QString UploadTooLargeText(qint64 maxUploadBytes);

constexpr qsizetype kMaxTitleLength = 255;
constexpr qsizetype kMaxTextLength = 10000;
