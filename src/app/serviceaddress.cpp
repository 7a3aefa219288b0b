/*
 * Resolves the service host and web site for this run, preferring the overrides over the settings
 * store. The overrides are held in two function-local statics, so they last until replaced and
 * every later call sees them.
 */
#include "serviceaddress.h"

#include "settingsstore.h"

using namespace Qt::StringLiterals;

namespace {

QString& HostOverride()
{
    static QString host;
    return host;
}

QString& WebOverride()
{
    static QString web;
    return web;
}

// The text after an option up to the next blank.
QString OptionValue(const QString& commandLine, const QString& option)
{
    const qsizetype at = commandLine.indexOf(option);
    if (at < 0) {
        return {};
    }
    const qsizetype start = at + option.size();
    const qsizetype end = commandLine.indexOf(u' ', start);
    return commandLine.mid(start, end < 0 ? -1 : end - start);
}

QString WithoutTrailingSlash(QString url)
{
    while (url.endsWith(u'/')) {
        url.chop(1);
    }
    return url;
}

} // namespace

QString ServiceHost()
{
    return HostOverride().isEmpty() ? Settings().Read(settings::ServiceHost) : HostOverride();
}

QString WebSiteUrl()
{
    return WithoutTrailingSlash(WebOverride().isEmpty() ? Settings().Read(settings::WebSite) : WebOverride());
}

void ReadServiceOverrides(const QString& commandLine)
{
    const QString host = OptionValue(commandLine, u"-service="_s);
    const QString web = OptionValue(commandLine, u"-web="_s);
    // An absent or empty option leaves an earlier override in place. Only SetServiceOverrides
    // clears one.
    if (!host.isEmpty()) {
        HostOverride() = host;
    }
    if (!web.isEmpty()) {
        WebOverride() = web;
    }
}

void SetServiceOverrides(const QString& host, const QString& web)
{
    HostOverride() = host;
    WebOverride() = web;
}

std::pair<QString, QString> ServiceOverrides()
{
    return {HostOverride(), WebOverride()};
}
