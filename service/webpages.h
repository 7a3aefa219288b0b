#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "storerecords.h"

// The small HTML pages of the web site and of the web actions, in UTF-8. Every text that comes from a
// member is escaped.
class CWebPages {
public:
    static QByteArray Home(const QString& baseUrl);
    // "/go?name": support, signup, password, albrevo, favoriteusers (either spelling), terms. No value
    // for a name the site does not know.
    static std::optional<QByteArray> Go(const QString& name, const QString& baseUrl);
    // "/r/Premium/<reference>": the page about the paid membership.
    static QByteArray Premium(const QString& reference, const QString& baseUrl);
    static QByteArray NotFound(const QString& path);
    // A public album as visitors see it: its title, description and the thumbnails of its photos.
    static QByteArray Album(const AlbumRecord& album, const QString& ownerName,
                            const QList<QPair<QString, QString>>& titlesAndThumbnails);

    static QByteArray InviteFriends(const MemberRecord& member, const AlbumRecord& album,
                                    const QString& albumUrl);
    static QByteArray Postcard(const MemberRecord& member, const PhotoRecord& photo,
                               const QString& pictureUrl);
    static QByteArray OrderPrints(const MemberRecord& member, const AlbumRecord& album,
                                  const QList<PhotoRecord>& photos);
    static QByteArray ActionRefused(const QString& text);

    static QString Escape(const QString& text);

private:
    static QByteArray Page(const QString& title, const QString& body);
};
