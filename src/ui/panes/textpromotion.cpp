/*
 * Helpers for the rotating promotion line: a check that a link is an http or https URL with a
 * host, one rotation step computed from a stored counter, and the split of an entry on "|url|"
 * into text and an optional link.
 */
#include "ui/panes/textpromotion.h"

#include <QStringList>
#include <QUrl>

#include "app/textformat.h"

using namespace Qt::StringLiterals;

bool IsWebLink(const QString& target)
{
    const QUrl url(target, QUrl::StrictMode);
    // An address without a host, such as "http:foo", is refused.
    if (!url.isValid() || url.host().isEmpty()) {
        return false;
    }
    const QString scheme = url.scheme().toLower();
    return scheme == u"http"_s || scheme == u"https"_s;
}

TextPromotionTurn TurnTextPromotion(int pos, int count)
{
    if (count < 1) {
        return {};
    }
    // C++ keeps the sign of the dividend: -5 % 3 is -2, so fold it into the list once more.
    const int index = int(((qint64(pos) % count) + count) % count);
    return {index, (index + 1) % count};
}

TextPromotionLine ParseTextPromotion(const QString& entry)
{
    const QStringList pieces = SplitString(entry, u"|url|"_s);
    TextPromotionLine line;
    line.text = pieces.isEmpty() ? QString() : pieces.first();
    // A second piece that is not a web link is dropped, and the line stays plain text.
    if (pieces.size() >= 2 && IsWebLink(pieces[1])) {
        line.link = pieces[1];
        line.underline = true;
    }
    return line;
}
