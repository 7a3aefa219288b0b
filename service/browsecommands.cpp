/*
 * Answers the reading commands from the store, options and member carried by a CommandCall. Lists
 * are spread over indexed record keys starting at 0, one index per item in the order the store
 * returns them. A refusal leaves a handler early through Refuse, which throws. Login assembles
 * promotions, an optional message and an update offer. The album and photo listings decide whose
 * records are shown and which figures the caller may see. The two notice commands only record an
 * event and answer with success.
 */
#include "browsecommands.h"

#include "commandcall.h"
#include "topics.h"
#include "velmorastore.h"

using namespace Qt::StringLiterals;

namespace {

// All promotions travel as one value: entries are joined by "|sep|", and a link follows an entry
// after "|url|". Paid members get three entries, and others get three entries with the photo limit
// filled in and two links to the premium page.
QString Promotions(const CommandCall& call)
{
    const QString premiumUrl = call.baseUrl + u"/r/Premium/kvpromo"_s;
    QStringList promos;
    if (call.member.premium) {
        promos << u"Thank you for being a Velmora Unlimited member!"_s
               << u"Order prints of your favourite photos|url|"_s + call.baseUrl + u"/go?albrevo"_s
               << u"Invite your friends to see your albums"_s;
    } else {
        promos << u"Upgrade to Velmora Unlimited: up to %1 photos in every album!|url|"_s.arg(
                      call.options.premiumPhotoLimit) +
                      premiumUrl
               << u"Invite your friends to see your albums"_s
               << u"Back up all your albums with Velmora Unlimited|url|"_s + premiumUrl;
    }
    return promos.join(u"|sep|"_s);
}

// The offer needs update text. With no positive build threshold, every client gets it. Otherwise
// only a client whose field "c" reads as a number below the threshold does: with a threshold of
// 120, c=119 is offered the update, while c=120 or an unreadable c is not.
bool OffersUpdate(const CommandCall& call)
{
    if (call.options.updateText.isEmpty()) {
        return false;
    }
    if (call.options.updateBelowBuild <= 0) {
        return true;
    }
    const std::optional<qint32> build = call.fields.Number("c");
    return build && *build < call.options.updateBelowBuild;
}

} // namespace

CAnswer CBrowseCommands::Login(CommandCall& call)
{
    CAnswer answer = CAnswer::Success();
    answer.Set(u"Premium"_s, call.member.premium ? u"1"_s : u"0"_s);
    answer.Set(u"Promos"_s, Promotions(call));
    // URL and URLMessage are sent only along with a message, and the link text is sent only
    // together with its url.
    if (!call.options.loginMessage.isEmpty()) {
        answer.Set(u"Message"_s, call.options.loginMessage);
        if (!call.options.loginMessageUrl.isEmpty()) {
            answer.Set(u"URL"_s, call.options.loginMessageUrl);
            answer.Set(u"URLMessage"_s, call.options.loginMessageLink);
        }
    }
    if (OffersUpdate(call)) {
        answer.Set(u"Update"_s, call.options.updateText);
        answer.Set(u"ExeURL"_s, call.baseUrl + u"/update/update.dat"_s);
        // Required is only ever sent together with an update offer.
        if (call.options.updateRequired) {
            answer.Set(u"Required"_s, u"required"_s);
        }
    }
    return answer;
}

CAnswer CBrowseCommands::GetTopics(CommandCall&)
{
    CAnswer answer = CAnswer::Success();
    int index = 0;
    for (const Topic& topic : Topics()) {
        answer.SetRecord(u"ID"_s, index, topic.id);
        answer.SetRecord(u"NAME"_s, index, topic.name);
        ++index;
    }
    return answer;
}

CAnswer CBrowseCommands::GetAllAlbums(CommandCall& call)
{
    // The caller's own albums by default; with favoriteUser present, the list belongs to the named
    // member instead.
    MemberRecord owner = call.member;
    if (call.fields.Has("favoriteUser")) {
        std::optional<MemberRecord> found;
        // Each spelling from NameSpellings is tried in turn, and the first member found wins.
        for (const QString& name : NameSpellings(call.fields.Raw("favoriteUser"))) {
            found = call.store.FindMember(name);
            if (found) {
                break;
            }
        }
        if (!found) {
            // Refuse throws, so the dereference below is reached only when a member was found.
            Refuse(u"There is no member named \"%1\"."_s.arg(call.fields.Text("favoriteUser")));
        }
        owner = *found;
    }
    // own tells Albums whether the caller is looking at their own albums. The photo limit follows
    // the owner's membership, not the caller's.
    const bool own = owner.id == call.member.id;
    const qint64 limit = PhotoLimit(call.options, owner.premium);
    CAnswer answer = CAnswer::Success();
    int index = 0;
    for (const AlbumRecord& album : call.store.Albums(owner.id, own)) {
        // View and download figures are a privilege of the paid membership.
        const qint64 hits = call.member.premium ? album.hits : -1;
        const qint64 downloads = call.member.premium ? album.downloads : -1;
        answer.SetRecord(u"ID"_s, index, album.id);
        answer.SetRecord(u"HITS"_s, index, hits);
        answer.SetRecord(u"PHOTO_COUNT"_s, index, album.photoCount);
        // The room left in the album never goes below zero: a limit of 100 with 120 photos gives
        // 0, not -20.
        answer.SetRecord(u"PHOTOS_AVAILABLE"_s, index, std::max<qint64>(0, limit - album.photoCount));
        answer.SetRecord(u"POSITION"_s, index, album.position);
        answer.SetRecord(u"DOWNLOADS"_s, index, downloads);
        answer.SetRecord(u"DESCRIPTION"_s, index, album.description);
        answer.SetRecord(u"PRIVATE"_s, index, album.isPrivate ? 1 : 0);
        answer.SetRecord(u"ALLOW_ORDERS"_s, index, album.allowOrders ? 1 : 0);
        answer.SetRecord(u"TITLE"_s, index, album.title);
        answer.SetRecord(u"TOPIC_NAME"_s, index, TopicShortName(album.topicId));
        answer.SetRecord(u"KEYWORDS"_s, index, album.keywords);
        answer.SetRecord(u"TOPIC_ID"_s, index, album.topicId);
        answer.SetRecord(u"CREATE_DATE"_s, index, album.created);
        answer.SetRecord(u"EDIT_DATE"_s, index, album.edited);
        answer.SetRecord(u"SIZE_K"_s, index, album.sizeK);
        ++index;
    }
    return answer;
}

CAnswer CBrowseCommands::GetAllPhotos(CommandCall& call)
{
    const qint32 albumId = RequireNumber(call.fields, "albumID");
    const std::optional<AlbumRecord> album = call.store.Album(albumId);
    // Another member's album is listed unless it is private. A missing album and a private one get
    // the same refusal.
    if (!album || (album->ownerId != call.member.id && album->isPrivate)) {
        Refuse(u"The album %1 does not exist or is private."_s.arg(albumId));
    }
    CAnswer answer = CAnswer::Success();
    int index = 0;
    for (const PhotoRecord& photo : call.store.Photos(album->id)) {
        answer.SetRecord(u"ID"_s, index, photo.id);
        answer.SetRecord(u"HEIGHT"_s, index, photo.height);
        answer.SetRecord(u"WIDTH"_s, index, photo.width);
        answer.SetRecord(u"CAPTION"_s, index, photo.caption);
        answer.SetRecord(u"URL_PHOTO"_s, index, PictureUrl(call, photo.id, PictureSize::Photo));
        answer.SetRecord(u"URL_FULL"_s, index,
                         call.options.noFullUrls ? QString() : PictureUrl(call, photo.id, PictureSize::Full));
        answer.SetRecord(u"URL_THUMB"_s, index, PictureUrl(call, photo.id, PictureSize::Thumb));
        answer.SetRecord(u"POSITION"_s, index, photo.position);
        answer.SetRecord(u"SIZE_K"_s, index, SizeInKilobytes(photo.bytes));
        answer.SetRecord(u"TITLE"_s, index, photo.title);
        ++index;
    }
    return answer;
}

CAnswer CBrowseCommands::GetFavoriteUsers(CommandCall& call)
{
    CAnswer answer = CAnswer::Success();
    int index = 0;
    for (const MemberRecord& favorite : call.store.Favorites(call.member.id)) {
        answer.SetRecord(u"ID"_s, index, favorite.id);
        answer.SetRecord(u"USERNAME"_s, index, favorite.name);
        ++index;
    }
    return answer;
}

CAnswer CBrowseCommands::NewInstall(CommandCall& call)
{
    // The event carries the build from field "c" as text; Identify has already required that field
    // to be a whole number.
    call.store.AddEvent(call.member.id, u"newInstall"_s, u"build "_s + call.fields.Text("c"));
    return CAnswer::Success();
}

CAnswer CBrowseCommands::PromoInfo(CommandCall& call)
{
    // Both fields are read before the event is added, so a malformed one refuses the command
    // before anything is recorded.
    const qint32 promoId = RequireNumber(call.fields, "promoID");
    const qint32 seconds = RequireNumber(call.fields, "secondsTotal");
    call.store.AddEvent(call.member.id, u"promoInfo"_s,
                        u"promotion %1 after %2 seconds"_s.arg(promoId).arg(seconds));
    CAnswer answer = CAnswer::Success();
    // These two keys are lower case, unlike the keys of the other answers.
    answer.Set(u"url"_s, call.baseUrl + u"/r/Premium/kvbanner"_s);
    answer.Set(u"img"_s, call.baseUrl + u"/promo/banner.jpg"_s);
    return answer;
}
