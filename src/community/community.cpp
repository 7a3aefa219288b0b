/*
 * Builds and sends the session's requests to the service and turns the answers into maps. Every
 * request carries the protocol version, user name, password hash, command and client build, in a
 * GET URL or as POST form fields. SendRequest retries failed connections as the user interaction
 * decides, ParseResponse reads the answer, and ReportError shows the service's error and offers
 * the connection choice. Once m_quit is set, sends and reports return at once. Refused also
 * rejects an operation while m_waiting shows another one still waiting.
 */
#include "community.h"

#include <QLoggingCategory>

#include "app/proxysettings.h"
#include "app/serviceaddress.h"
#include "app/stringtable.h"
#include "app/userinteraction.h"
#include "net/blockinghttpconnection.h"
#include "platform/codepage.h"

using namespace Qt::StringLiterals;

namespace {

Q_LOGGING_CATEGORY(lcSession, "albrevo.session")

} // namespace

CCommunity::CCommunity() = default;

CCommunity::~CCommunity() = default;

QString CCommunity::CommandEndpoint()
{
    return u"http://"_s + ServiceHost() + u"/client/kv1.fcgi"_s;
}

QString CCommunity::UploadEndpoint()
{
    return u"http://"_s + ServiceHost() + u"/client/clientUpload.cgi"_s;
}

void CCommunity::SetCredentials(const QString& userName, const QString& password)
{
    // Only the hash of the password is kept, and new credentials clear the logged-in state.
    m_passwordHash = ::PasswordHash(password);
    m_userName = userName;
    m_loggedIn = false;
}

QString CCommunity::BuildCommandUrl(const QString& command, const QString& parameters) const
{
    // The values are appended as they are; parameters is added after an '&' exactly as the caller
    // built it.
    QString url = CommandEndpoint() + u"?v="_s + QString::fromUtf16(kProtocolVersion) + u"&u="_s +
                  m_userName + u"&p="_s + m_passwordHash + u"&a="_s + command + u"&c="_s + ClientBuild();
    if (!parameters.isEmpty()) {
        url += u'&' + parameters;
    }
    return url;
}

void CCommunity::PreparePost(const QString& command, CHttpConnection& connection, const QString& label) const
{
    // Only addPhoto posts to the upload endpoint; every other command posts to the command
    // endpoint.
    const QString endpoint = command == u"addPhoto"_s ? UploadEndpoint() : CommandEndpoint();
    // Posts pass 0 where SendGet passes its cacheDays.
    connection.Prepare(CHttpConnection::kPost, endpoint, label, 0, m_notify, -1);
    connection.SetFormField(u"v"_s, QString::fromUtf16(kProtocolVersion));
    connection.SetFormField(u"u"_s, m_userName);
    connection.SetFormField(u"p"_s, m_passwordHash);
    connection.SetFormField(u"a"_s, command);
    connection.SetFormField(u"c"_s, ClientBuild());
}

bool CCommunity::Refused(const char* operation) const
{
    // A quit session refuses silently; only an operation arriving while another one waits is
    // logged.
    if (m_quit) {
        return true;
    }
    if (m_waiting > 0) {
        qCCritical(lcSession, "%s was refused: another session operation is still waiting", operation);
        return true;
    }
    return false;
}

bool CCommunity::SendRequest(CHttpConnection& connection, bool showProgressWindow, bool showUploadProgress)
{
    if (m_quit) {
        return false;
    }
    // The upload's progress window and the Connection Error dialog run the event loop.
    const CWaitScope waiting(*this);
    // ProxySettings and TryAgain both reset the connection and loop. Proxy settings are read again
    // on each pass, so an edit takes effect on the next attempt.
    for (;;) {
        if (connection.Cancelled()) {
            // A cancel counts as sent; ParseAnswer then treats the cancelled exchange as failure,
            // and Send shows no error for it.
            return true;
        }
        QString proxyHost;
        int proxyPort = 0;
        const bool useProxy = ReadProxySettings(proxyHost, proxyPort);
        if (connection.Request(useProxy, proxyHost, proxyPort, showProgressWindow, showUploadProgress) ||
            connection.Cancelled()) {
            return true;
        }
        switch (UserInteraction().AskConnectionError()) {
        case CUserInteraction::ConnectionChoice::Quit:
            // Returning false skips parsing. With m_quit set, every later SendRequest and
            // ReportError returns at once.
            Quit();
            UserInteraction().RequestCloseMainWindow();
            return false;
        case CUserInteraction::ConnectionChoice::ProxySettings:
            UserInteraction().EditProxySettings();
            break;
        case CUserInteraction::ConnectionChoice::TryAgain:
            break;
        }
        connection.Reset();
    }
}

bool CCommunity::ParseResponse(const CHttpConnection& connection, ResponseMap& map, bool showErrors)
{
    const bool success = ParseAnswer(connection.ResponseBody(), connection.Cancelled(), map);
    if (!success && showErrors) {
        ReportError(map);
    }
    return success;
}

void CCommunity::ReportError(const ResponseMap& map)
{
    if (m_quit) {
        return;
    }
    const CWaitScope waiting(*this);
    QString text;
    // The service's own Error line is shown when present; otherwise the raw answer text, with
    // "unknown" only when the map holds no whole text.
    if (map.contains(answerkeys::Error)) {
        text = map.value(answerkeys::Error);
    } else {
        text = u"Unknown response: "_s + map.value(answerkeys::EntireSource, u"unknown"_s);
    }
    const QString linkTarget = map.value(answerkeys::Url);
    // An answer with a URL is shown as a link message, and no connection choice follows it.
    if (!linkTarget.isEmpty()) {
        UserInteraction().ShowLinkMessage(text, map.value(answerkeys::UrlMessage), linkTarget);
        return;
    }
    UserInteraction().ShowMessage(text, CUserInteraction::Icon::Exclamation);
    // Whatever went wrong, the member may be offline or behind a proxy: offer the way out.
    switch (UserInteraction().AskConnectionError()) {
    case CUserInteraction::ConnectionChoice::Quit:
        Quit();
        UserInteraction().RequestCloseMainWindow();
        break;
    case CUserInteraction::ConnectionChoice::ProxySettings:
        UserInteraction().EditProxySettings();
        break;
    case CUserInteraction::ConnectionChoice::TryAgain:
        break;
    }
}

bool CCommunity::SendGet(const QString& command, const QString& parameters, const QString& label,
                         int cacheDays, ResponseMap& map, bool showErrors)
{
    CBlockingHttpConnection connection;
    // Only this path passes a cache period; posts through PreparePost always pass 0.
    connection.Prepare(CHttpConnection::kGet, BuildCommandUrl(command, parameters), label, cacheDays,
                       m_notify, -1);
    return Send(connection, map, showErrors);
}

bool CCommunity::Send(CHttpConnection& connection, ResponseMap& map, bool showErrors, bool showUploadProgress)
{
    // Parsing runs with its error display off, so ReportError runs at most once, below. A failed
    // SendRequest skips parsing and leaves map as it was.
    const bool success =
        SendRequest(connection, false, showUploadProgress) && ParseResponse(connection, map, false);
    // A cancelled exchange fails without any message.
    if (!success && showErrors && !connection.Cancelled()) {
        ReportError(map);
    }
    return success;
}
