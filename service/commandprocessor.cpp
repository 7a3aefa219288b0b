/*
 * Runs client requests against the store, one request at a time under the store's lock, each
 * inside a transaction. Run matches the command to the endpoint. For an upload it first identifies
 * the member, checks the size and unpacks the JPEG outside the lock. Execute then locks again,
 * identifies once more, runs the handler from kCommands and commits. Web actions, album pages and
 * picture-fetch counting follow the same lock, transaction and commit order. A CCommandRefusal
 * becomes its own answer; any other exception is logged and answered with kStoreFailure or a
 * failure page.
 */
#include "commandprocessor.h"

#include <cstdio>
#include <mutex>
#include <stdexcept>

#include <QDateTime>

#include "browsecommands.h"
#include "commandcall.h"
#include "database.h"
#include "editcommands.h"
#include "picturediscard.h"
#include "serviceoptions.h"
#include "transaction.h"
#include "velmorastore.h"
#include "webpages.h"

using namespace Qt::StringLiterals;

namespace {

using Command = CAnswer (*)(CommandCall&);

struct CommandEntry {
    const char* name;
    Command run;
};

// Names are matched exactly and case-sensitively. Only names listed here reach a handler in
// Execute.
constexpr CommandEntry kCommands[] = {
    {"login", &CBrowseCommands::Login},
    {"getTopics", &CBrowseCommands::GetTopics},
    {"getAllAlbums", &CBrowseCommands::GetAllAlbums},
    {"getAllPhotos", &CBrowseCommands::GetAllPhotos},
    {"getFavoriteUsers", &CBrowseCommands::GetFavoriteUsers},
    {"newInstall", &CBrowseCommands::NewInstall},
    {"promoInfo", &CBrowseCommands::PromoInfo},
    {"createAlbum", &CEditCommands::CreateAlbum},
    {"updateAlbums", &CEditCommands::UpdateAlbums},
    {"updatePhotos", &CEditCommands::UpdatePhotos},
    {"delAlbum", &CEditCommands::DelAlbum},
    {"delPhoto", &CEditCommands::DelPhoto},
    {"addPhoto", &CEditCommands::AddPhoto},
};

// Identify accepts these names, but Execute refuses them; RunWebAction answers them with a page.
const char* const kWebActions[] = {"inviteFriends", "sendPostcard", "orderPrints"};

Command FindCommand(const QByteArray& name)
{
    for (const CommandEntry& entry : kCommands) {
        if (name == entry.name) {
            return entry.run;
        }
    }
    return nullptr;
}

// Exactly length characters, each 0-9 or a-f; upper-case hex fails.
bool IsLowerHex(const QByteArray& text, qsizetype length)
{
    if (text.size() != length) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

void LogFailure(const char* what)
{
    std::fprintf(stderr, "velmora-service: %s\n", what);
}

// Logs the failure being handled (inside a catch block), by its own text when it has one.
void LogCurrentFailure()
{
    try {
        // Rethrowing the exception in flight lets the catch clauses below read its text. With no
        // exception in flight, a bare throw calls std::terminate, so this must be called only from
        // inside a catch block.
        throw;
    } catch (const std::exception& error) {
        LogFailure(error.what());
    } catch (...) {
        LogFailure("an unknown failure");
    }
}

const QString kStoreFailure =
    u"The service could not carry out your request. Please try again in a few minutes."_s;

} // namespace

CCommandProcessor::CCommandProcessor(CVelmoraStore& store, const CPictureFiles& pictures,
                                     const ServiceOptions& options)
    : m_store(store), m_pictures(pictures), m_options(options)
{
}

bool CCommandProcessor::IsWebAction(const QString& command)
{
    for (const char* action : kWebActions) {
        if (command == QLatin1StringView(action)) {
            return true;
        }
    }
    return false;
}

MemberRecord CCommandProcessor::Identify(const CRequestFields& fields, const QString& baseUrl)
{
    // Checks run in a fixed order: all five fields present, version, build number, known command,
    // and credentials last.
    for (const char* name : {"v", "u", "p", "a", "c"}) {
        if (!fields.Has(name)) {
            Refuse(u"Your request could not be read: the field \"%1\" is missing."_s.arg(
                QLatin1StringView(name)));
        }
    }
    if (fields.Raw("v") != "1") {
        Refuse(
            u"This version of Albrevo Assistant is not supported any more. Please install the latest version."_s);
    }
    RequireNumber(fields, "c");
    const QByteArray command = fields.Raw("a");
    // Web action names pass here, which is why Execute still checks for a handler.
    if (!FindCommand(command) && !IsWebAction(QString::fromLatin1(command))) {
        Refuse(u"Unknown command \"%1\"."_s.arg(fields.Text("a")));
    }
    const QByteArray hash = fields.Raw("p");
    std::optional<MemberRecord> member;
    // The store is searched only for a non-empty name and a 32-character lower-case hex hash.
    // Otherwise member stays empty and gets the same refusal as a wrong password, with the
    // password link.
    if (!fields.Raw("u").isEmpty() && IsLowerHex(hash, 32)) {
        for (const QString& name : NameSpellings(fields.Raw("u"))) {
            member = m_store.FindMember(name);
            if (member) {
                break;
            }
        }
    }
    // The stored hash must equal the sent bytes exactly, compared as Latin-1.
    if (!member || member->passwordHash.toLatin1() != hash) {
        Refuse(u"The user name or password you entered is not correct. Please try again."_s,
               baseUrl + u"/go?password"_s, u"Lost your password?"_s);
    }
    return *member;
}

CAnswer CCommandProcessor::Run(Endpoint endpoint, const CRequestFields& fields,
                               const std::optional<QByteArray>& upload, const QString& baseUrl,
                               bool failBeforeStore)
{
    const QByteArray command = fields.Raw("a");
    // These refusals rest on the raw command field alone; no member is identified for them.
    if (endpoint == Endpoint::Upload && command != "addPhoto") {
        return CAnswer::Failure(u"Only photos are uploaded to this address."_s);
    }
    if (endpoint == Endpoint::Command && command == "addPhoto") {
        return CAnswer::Failure(u"Photos are uploaded to the address /client/clientUpload.cgi."_s);
    }
    std::optional<PictureSet> pictures;
    // addPhoto without upload data skips this block and reaches Execute with no pictures.
    if (command == "addPhoto" && upload) {
        // The identification is checked before the picture is unpacked, and the unpacking happens
        // outside the store's lock, so that a big upload does not hold up other members.
        try {
            std::lock_guard lock(m_store.Lock());
            // The transaction is left uncommitted, since Identify only reads.
            CTransaction transaction(m_store.Database());
            Identify(fields, baseUrl);
        } catch (const CCommandRefusal& refusal) {
            return refusal.Answer();
        } catch (...) {
            LogCurrentFailure();
            return CAnswer::Failure(kStoreFailure);
        }
        // The size is checked after identification and before any unpacking; FromJpeg fills error
        // when it fails.
        if (upload->size() > m_options.maxUploadBytes) {
            return CAnswer::Failure(UploadTooLargeText(m_options.maxUploadBytes));
        }
        QString error;
        pictures = CPictureFiles::FromJpeg(*upload, &error);
        if (!pictures) {
            return CAnswer::Failure(error);
        }
    }
    // Execute takes the lock and a new transaction and identifies the member again.
    return Execute(fields, std::move(pictures), baseUrl, failBeforeStore);
}

CAnswer CCommandProcessor::Execute(const CRequestFields& fields, std::optional<PictureSet> upload,
                                   const QString& baseUrl, bool failBeforeStore)
{
    // The lock is taken outside the try, so it is still held while the catch clauses run.
    std::lock_guard lock(m_store.Lock());
    try {
        CTransaction transaction(m_store.Database());
        const MemberRecord member = Identify(fields, baseUrl);
        const Command command = FindCommand(fields.Raw("a"));
        if (!command) {
            // Reached for web action names, which Identify accepts but which have no handler.
            Refuse(u"The command \"%1\" opens a web page; it is not answered here."_s.arg(fields.Text("a")));
        }
        CommandCall call{.store = m_store,
                         .pictures = m_pictures,
                         .options = m_options,
                         .member = member,
                         .fields = fields,
                         .baseUrl = baseUrl,
                         .upload = std::move(upload),
                         .now = QDateTime::currentSecsSinceEpoch()};
        // However the command ends, the picture files it leaves are dealt with.
        CPictureDiscard discard(m_pictures, call.writtenPictures, call.removedPictures);
        CAnswer answer = command(call);
        // The throw comes after the handler ran and before Commit, so the catch-all path logs it,
        // nothing is committed and the member gets kStoreFailure.
        if (failBeforeStore) {
            throw std::runtime_error("the command was made to fail before it was stored");
        }
        // Stored is called only after Commit returns; a throw from Commit skips it.
        transaction.Commit();
        discard.Stored();
        return answer;
    } catch (const CCommandRefusal& refusal) {
        return refusal.Answer();
    } catch (...) {
        // A failure of the database, or anything unforeseen (memory running out): nothing is stored,
        // and the member is told to try again.
        LogCurrentFailure();
        return CAnswer::Failure(kStoreFailure);
    }
}

QByteArray CCommandProcessor::RunWebAction(const CRequestFields& fields, const QString& baseUrl, int* status)
{
    std::lock_guard lock(m_store.Lock());
    try {
        CTransaction transaction(m_store.Database());
        const MemberRecord member = Identify(fields, baseUrl);
        QByteArray page = WebAction(fields.Text("a"), member, fields, baseUrl);
        transaction.Commit();
        *status = 200;
        return page;
    } catch (const CCommandRefusal& refusal) {
        *status = 403;
        // A refusal becomes status 403 with its error text, and other failures become 500.
        return CWebPages::ActionRefused(refusal.Answer().ErrorText());
    } catch (...) {
        // As with commands: a failure of the database or anything unforeseen stores nothing and
        // still answers with a page.
        LogCurrentFailure();
        *status = 500;
        return CWebPages::ActionRefused(kStoreFailure);
    }
}

QByteArray CCommandProcessor::WebAction(const QString& command, const MemberRecord& member,
                                        const CRequestFields& fields, const QString& baseUrl)
{
    // upload and both picture lists stay empty; the web actions write no pictures.
    CommandCall call{.store = m_store,
                     .pictures = m_pictures,
                     .options = m_options,
                     .member = member,
                     .fields = fields,
                     .baseUrl = baseUrl};
    // Names other than the first two fall through to the print order branch, including any command
    // name that Identify let through.
    if (command == u"inviteFriends"_s) {
        // A friends' invitation is only for the caller's own album.
        const AlbumRecord album = OwnAlbum(call, RequireNumber(fields, "albumID"));
        m_store.AddEvent(member.id, command, u"album %1"_s.arg(album.id));
        return CWebPages::InviteFriends(member, album, baseUrl + u"/albums/%1"_s.arg(album.id));
    }
    if (command == u"sendPostcard"_s) {
        const qint32 photoId = RequireNumber(fields, "photoID");
        const std::optional<PhotoRecord> photo = m_store.Photo(photoId);
        const std::optional<AlbumRecord> album = photo ? m_store.Album(photo->albumId) : std::nullopt;
        // A postcard may use any photo whose album is the caller's own or not private.
        if (!photo || !album || (album->ownerId != member.id && album->isPrivate)) {
            Refuse(u"The photo %1 does not exist or is private."_s.arg(photoId));
        }
        m_store.AddEvent(member.id, command, u"photo %1"_s.arg(photo->id));
        return CWebPages::Postcard(member, *photo, PictureUrl(call, photo->id, PictureSize::Photo));
    }
    const qint32 albumId = RequireNumber(fields, "albumID");
    const std::optional<AlbumRecord> album = m_store.Album(albumId);
    if (!album || (album->ownerId != member.id && album->isPrivate)) {
        Refuse(u"The album %1 does not exist or is private."_s.arg(albumId));
    }
    // A visible album of another member also needs allowOrders; the owner passes whatever its
    // value.
    if (album->ownerId != member.id && !album->allowOrders) {
        Refuse(u"The owner of the album \"%1\" does not allow print orders."_s.arg(album->title));
    }
    m_store.AddEvent(member.id, command, u"album %1"_s.arg(album->id));
    return CWebPages::OrderPrints(member, *album, m_store.Photos(album->id));
}

QByteArray CCommandProcessor::AlbumPage(qint64 albumId, const QString& baseUrl, int* status)
{
    std::lock_guard lock(m_store.Lock());
    try {
        CTransaction transaction(m_store.Database());
        // No member is identified: the page is public. A private album, or one whose owner is
        // missing, gives 404 even to its owner.
        const std::optional<AlbumRecord> album = m_store.Album(albumId);
        const std::optional<MemberRecord> owner = album ? m_store.MemberById(album->ownerId) : std::nullopt;
        if (!album || !owner || album->isPrivate) {
            *status = 404;
            return CWebPages::ActionRefused(u"This album does not exist or is private."_s);
        }
        // Pairs of photo title and thumbnail url, in the store's order.
        QList<QPair<QString, QString>> pictures;
        for (const PhotoRecord& photo : m_store.Photos(album->id)) {
            pictures.append({photo.title, baseUrl + CPictureFiles::UrlPath(m_store.Instance(), photo.id,
                                                                           PictureSize::Thumb)});
        }
        *status = 200;
        // The page only reads, so the transaction is never committed.
        return CWebPages::Album(*album, owner->name, pictures);
    } catch (...) {
        LogCurrentFailure();
        *status = 500;
        return CWebPages::ActionRefused(kStoreFailure);
    }
}

void CCommandProcessor::CountPictureFetch(qint64 photoId, PictureSize size)
{
    // Thumbnail fetches are not counted, and they return before taking the lock.
    if (size == PictureSize::Thumb) {
        return;
    }
    std::lock_guard lock(m_store.Lock());
    try {
        CTransaction transaction(m_store.Database());
        // An unknown photo changes nothing, and the empty transaction is still committed.
        if (const std::optional<PhotoRecord> photo = m_store.Photo(photoId)) {
            // true counts a full-size fetch, false a photo-size one.
            m_store.CountAlbumView(photo->albumId, size == PictureSize::Full);
        }
        transaction.Commit();
    } catch (...) {
        // A failure is only logged; nothing reports it to the caller.
        LogCurrentFailure();
    }
}
