#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

#include "answer.h"
#include "picturefiles.h"

class CVelmoraStore;
class CRequestFields;
struct ServiceOptions;
struct MemberRecord;

// Runs one command: checks the identification fields, carries the command out in one transaction
// and answers. A refused or failed command stores nothing.
class CCommandProcessor {
public:
    enum class Endpoint { Command, Upload };

    CCommandProcessor(CVelmoraStore& store, const CPictureFiles& pictures, const ServiceOptions& options);

    // upload: the bytes of the file part "jpegFile", when the request carried one. failBeforeStore
    // plays an unforeseen failure after the command has done its work, before it is stored.
    CAnswer Run(Endpoint endpoint, const CRequestFields& fields, const std::optional<QByteArray>& upload,
                const QString& baseUrl, bool failBeforeStore = false);

    // The commands the member's browser opens; they answer a small HTML page. status receives the
    // HTTP status.
    static bool IsWebAction(const QString& command);
    QByteArray RunWebAction(const CRequestFields& fields, const QString& baseUrl, int* status);

    // The public page of an album, "/albums/<id>".
    QByteArray AlbumPage(qint64 albumId, const QString& baseUrl, int* status);

    // A picture was fetched: a screen picture counts as a view of its album, a full one as a download.
    void CountPictureFetch(qint64 photoId, PictureSize size);

private:
    // The member the identification fields name, or the refusal to answer.
    MemberRecord Identify(const CRequestFields& fields, const QString& baseUrl);
    CAnswer Execute(const CRequestFields& fields, std::optional<PictureSet> upload, const QString& baseUrl,
                    bool failBeforeStore);
    QByteArray WebAction(const QString& command, const MemberRecord& member, const CRequestFields& fields,
                         const QString& baseUrl);

    CVelmoraStore& m_store;
    const CPictureFiles& m_pictures;
    const ServiceOptions& m_options;
};
