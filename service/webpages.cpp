/*
 * Builds the site's small HTML pages as UTF-8 bytes. Each public method fills a body template with
 * QString::arg, escapes every inserted text through Escape, and hands a title and that body to
 * Page, which wraps them in the shared document frame. Go looks its page up by name in the
 * kGoPages table. A multi-argument arg substitutes all placeholders in one pass, so a "%1" inside
 * a member's text is never replaced a second time.
 */
#include "webpages.h"

using namespace Qt::StringLiterals;

namespace {

// One entry of the /go table: the query name, the heading, and the single paragraph of text.
struct GoPage {
    const char16_t* name;
    const char16_t* title;
    const char16_t* text;
};

// Names are compared exactly, letter case included, so "favoriteusers" and "favoriteUsers" are
// separate entries with different texts.
constexpr GoPage kGoPages[] = {
    {u"support", u"Questions?",
     u"Answers to common questions about Albrevo Assistant and your Velmora account."},
    {u"signup", u"Create a FREE Velmora account", u"Sign up to share your photos with family and friends."},
    {u"password", u"Lost your password?", u"Enter your user name and we will send you a new password."},
    {u"albrevo", u"My Velmora albums", u"Your albums as visitors of the Velmora Community see them."},
    {u"favoriteusers", u"My favorite members", u"The members whose albums you follow."},
    {u"favoriteUsers", u"Favorite members",
     u"You have no favorite members yet. Visit the albums of other members and add them to your favorites."},
    {u"terms", u"Velmora Terms of Service", u"By using the Velmora Community you agree to these terms."},
};

} // namespace

QString CWebPages::Escape(const QString& text)
{
    // toHtmlEscaped turns <, >, & and double quotes into entities before any line break becomes
    // <br>.
    QString escaped = text.toHtmlEscaped();
    // The CR LF pair is replaced first, so "a\r\nb" gives "a<br>b". Replacing a lone LF first
    // would leave the CR in front of the break.
    escaped.replace(u"\r\n"_s, u"<br>"_s);
    escaped.replace(u'\n', u"<br>"_s);
    return escaped;
}

QByteArray CWebPages::Page(const QString& title, const QString& body)
{
    // The title is escaped here and used in both <title> and <h1>. The body goes in as it is, so
    // callers must escape every text they put into it.
    const QString html =
        u"<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
        u"<body style=\"font-family: Verdana, sans-serif\">\n<h1>%1</h1>\n%2\n"
        u"<p><small>Velmora Community</small></p>\n</body></html>\n"_s.arg(Escape(title), body);
    return html.toUtf8();
}

QByteArray CWebPages::Home(const QString& baseUrl)
{
    return Page(
        u"Velmora Community"_s,
        u"<p>Share your photos with family and friends.</p>\n<ul>\n"
        u"<li><a href=\"%1/go?signup\">Create a FREE account</a></li>\n"
        u"<li><a href=\"%1/go?support\">Questions?</a></li>\n"
        u"<li><a href=\"%1/r/Premium/home\">Velmora Unlimited</a></li>\n</ul>"_s.arg(Escape(baseUrl)));
}

std::optional<QByteArray> CWebPages::Go(const QString& name, const QString& baseUrl)
{
    for (const GoPage& page : kGoPages) {
        // A linear scan: the first exact match wins, and an unknown name falls through to nullopt.
        if (name == QString::fromUtf16(page.name)) {
            return Page(QString::fromUtf16(page.title),
                        u"<p>%1</p>\n<p><a href=\"%2/\">Velmora Community</a></p>"_s.arg(
                            Escape(QString::fromUtf16(page.text)), Escape(baseUrl)));
        }
    }
    return std::nullopt;
}

QByteArray CWebPages::Premium(const QString& reference, const QString& baseUrl)
{
    return Page(u"Velmora Unlimited"_s,
                u"<p>Upgrade to Velmora Unlimited and enjoy up to a thousand photos in each album, "
                u"unlimited downloads, backups of all your albums and the view counts of your albums.</p>\n"
                u"<p><a href=\"%1/go?signup\">Upgrade now</a></p>\n<!-- reference: %2 -->"_s.arg(
                    Escape(baseUrl), Escape(reference)));
}

QByteArray CWebPages::NotFound(const QString& path)
{
    return Page(u"Page not found"_s, u"<p>There is no page at %1.</p>"_s.arg(Escape(path)));
}

QByteArray CWebPages::Album(const AlbumRecord& album, const QString& ownerName,
                            const QList<QPair<QString, QString>>& titlesAndThumbnails)
{
    // Each thumbnail url and title is escaped as it is added, so pictures can go into the body
    // unescaped below.
    QString pictures;
    for (const auto& [title, thumbnail] : titlesAndThumbnails) {
        pictures += u"<img src=\"%1\" alt=\"%2\" title=\"%2\">\n"_s.arg(Escape(thumbnail), Escape(title));
    }
    // album.title is not escaped here because Page escapes the title itself.
    return Page(album.title, u"<p>An album of %1.</p>\n<p>%2</p>\n<p>%3</p>"_s.arg(
                                 Escape(ownerName), Escape(album.description), pictures));
}

QByteArray CWebPages::InviteFriends(const MemberRecord& member, const AlbumRecord& album,
                                    const QString& albumUrl)
{
    return Page(u"Invite friends"_s,
                u"<p>%1, your invitation to the album <strong>%2</strong> is ready.</p>\n"
                u"<p>Send your friends this address: <a href=\"%3\">%3</a></p>"_s.arg(
                    Escape(member.name), Escape(album.title), Escape(albumUrl)));
}

QByteArray CWebPages::Postcard(const MemberRecord& member, const PhotoRecord& photo,
                               const QString& pictureUrl)
{
    return Page(u"Send an eCard"_s,
                u"<p>%1, your eCard with the photo <strong>%2</strong> is ready to send.</p>\n"
                u"<p><img src=\"%3\" alt=\"%2\"></p>\n<p>%4</p>"_s.arg(
                    Escape(member.name), Escape(photo.title), Escape(pictureUrl), Escape(photo.caption)));
}

QByteArray CWebPages::OrderPrints(const MemberRecord& member, const AlbumRecord& album,
                                  const QList<PhotoRecord>& photos)
{
    QString rows;
    for (const PhotoRecord& photo : photos) {
        // Numbers need no escaping. An empty list still yields the page, with "0 photo(s)" and an
        // empty list.
        rows += u"<li>%1 (%2 x %3)</li>\n"_s.arg(Escape(photo.title), QString::number(photo.width),
                                                 QString::number(photo.height));
    }
    return Page(u"Order prints"_s,
                u"<p>%1, your print order for the album <strong>%2</strong> has been started with %3 "
                u"photo(s).</p>\n<ul>\n%4</ul>"_s.arg(Escape(member.name), Escape(album.title),
                                                      QString::number(photos.size()), rows));
}

QByteArray CWebPages::ActionRefused(const QString& text)
{
    return Page(u"Sorry"_s, u"<p>%1</p>"_s.arg(Escape(text)));
}
