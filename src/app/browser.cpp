#include "browser.h"

#include <algorithm>

#include <QFileInfo>
#include <QUrl>

#include "platform/platform.h"

using namespace Qt::Literals::StringLiterals;

int OpenUrlInBrowser(const QString& url)
{
    // What is handed on begins with its scheme, so no opener can take it for one of its options, and
    // carries no control character that could end it early.
    const bool web = url.startsWith(u"http://"_s, Qt::CaseInsensitive) ||
                     url.startsWith(u"https://"_s, Qt::CaseInsensitive);
    const bool controls = std::any_of(url.cbegin(), url.cend(),
                                      [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
    if (!web || controls || QUrl(url).host().isEmpty()) {
        return CPlatform::kNotAWebAddress;
    }
    return Platform().OpenUrl(url);
}

int OpenLocalFileInBrowser(const QString& path)
{
    // An absolute path begins with "/", which no opener reads as an option.
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile()) {
        return CPlatform::kFileNotFound;
    }
    return Platform().OpenUrl(file.absoluteFilePath());
}
