/*
 * Fetches the self-update package in one GET with the proxy settings, and empties the download
 * cache folder.
 */
#include "updatetransport.h"

#include "app/proxysettings.h"
#include "blockinghttpconnection.h"
#include "netcache.h"

bool CNetUpdateTransport::Download(const QString& url, const QString& label, QByteArray& body)
{
    QString proxyHost;
    int proxyPort = 0;
    const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kGet, url, label, 0, nullptr, -1);
    if (!connection.Request(useProxy, proxyHost, proxyPort, false, false)) {
        return false;
    }
    body = connection.ResponseBody();
    return true;
}

void CNetUpdateTransport::EmptyDownloadCache()
{
    // A second cache opened on the default folder; its destructor closes it when the function
    // returns.
    CNetCache second(CNetCache::DefaultDirectory());
    second.DeleteAll();
}
