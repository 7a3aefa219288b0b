#include "httpconnection.h"

#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

std::chrono::milliseconds g_defaultTimeout = std::chrono::seconds(60);

} // namespace

CHttpConnection::CHttpConnection(QObject* parent) : QObject(parent), m_timeout(g_defaultTimeout) {}

CHttpConnection::~CHttpConnection() = default;

std::chrono::milliseconds CHttpConnection::DefaultTimeout() {
    return g_defaultTimeout;
}

void CHttpConnection::SetDefaultTimeout(std::chrono::milliseconds timeout) {
    g_defaultTimeout = timeout;
}

void CHttpConnection::Prepare(int method, const QString& url, const QString& label, int cacheLifetime,
                              CHttpNotifyReceiver* notify, int tag) {
    m_method = method;
    m_label = label;
    m_cacheLifetime = cacheLifetime;
    m_tag = tag;
    ConnectReceiver(notify);
    SplitUrl(url, m_host, m_path);
    Reset();
}

void CHttpConnection::ConnectReceiver(CHttpNotifyReceiver* notify) {
    if (notify == m_notify && (notify == nullptr || m_notifyLink)) {
        return;
    }
    disconnect(m_notifyLink);
    m_notifyLink = {};
    m_notify = notify;
    if (notify == nullptr) {
        return;
    }
    // A receiver that is a QObject is the context of the link, so that reports stop when it goes.
    QObject* context = dynamic_cast<QObject*>(notify);
    m_notifyLink = connect(
        this, &CHttpConnection::HttpProgress, context != nullptr ? context : this,
        [notify](CHttpConnection* connection) { notify->OnHttpProgress(connection); }, Qt::DirectConnection);
}

void CHttpConnection::Reset() {
    m_contentLength = -1;
    m_cancelled = false;
    m_done = false;
    m_success = false;
    m_transferred = 0;
    m_body = QByteArray();
    m_reader.Reset();
}

void CHttpConnection::SetFormField(const QString& name, const QString& value) {
    for (CHttpFormField& field : m_formFields) {
        if (field.name == name) {
            field.value = value;
            return;
        }
    }
    m_formFields.push_back({name, value});
}

void CHttpConnection::AddFilePart(const QString& filePath, const QString& fieldName, int contentType) {
    m_fileParts.push_back({filePath, fieldName, contentType});
}

bool CHttpConnection::AnswerFromCache() {
    if (!IsGet()) {
        return false;
    }
    QByteArray cached;
    if (!NetCache().Lookup(CacheKey(), cached)) {
        return false;
    }
    m_body = cached;
    m_done = true;
    m_success = true;
    return true;
}

void CHttpConnection::StoreInCache() {
    if (m_done && m_success && m_cacheLifetime > 0) {
        // A body that cannot be kept changes nothing for this exchange: the caller has it.
        NetCache().Store(CacheKey(), m_body, m_cacheLifetime);
    }
}

bool CHttpConnection::Destination(bool useProxy, const QString& proxyHost, int proxyPort,
                                  CHostPort& target) const {
    if (useProxy) {
        if (proxyHost.isEmpty() || proxyPort < 1 || proxyPort > 65535) {
            return false;
        }
        target = {proxyHost, static_cast<quint16>(proxyPort)};
        return true;
    }
    target = SplitHostPort(m_host);
    return !target.name.isEmpty();
}

bool CHttpConnection::BuildRequest(QByteArray& header) {
    // Built afresh for every attempt, so that a retried post carries each field and file once.
    m_requestBody.clear();
    const bool post = !IsGet();
    if (post && !BuildMultipartBody(m_formFields, m_fileParts, m_requestBody)) {
        m_requestBody.clear();
        return false;
    }
    header = BuildRequestHeader(post, m_host, m_path, m_viaProxy, m_requestBody.size());
    if (!m_requestBody.isEmpty()) {
        m_contentLength = m_requestBody.size();
    }
    return true;
}

int CHttpConnection::CountSent(qsizetype bytes) {
    m_transferred += bytes;
    const qint64 total = m_requestBody.size();
    const int percent = total > 0 ? static_cast<int>(m_transferred * 100 / total) : 0;
    m_statusText = m_label + u"...Sent "_s + QString::number(percent) + u"% of "_s +
                   QString::number(total / 1024) + u"kb"_s;
    return percent;
}

void CHttpConnection::FinishSending() {
    if (!m_requestBody.isEmpty()) {
        m_transferred = 0;
        m_contentLength = 0;
    }
    // The form is not needed any more; the next attempt builds it again.
    m_requestBody = QByteArray();
}

bool CHttpConnection::TakeChunk(QByteArrayView chunk) {
    const bool hadHeader = m_reader.HeaderComplete();
    if (!m_reader.Take(chunk, m_body)) {
        return false;
    }
    if (!hadHeader && m_reader.HeaderComplete() && m_reader.ContentLength() >= 0) {
        m_contentLength = m_reader.ContentLength();
    }
    m_transferred = m_body.size();
    if (m_contentLength <= 0) {
        m_statusText = m_label + u"...Received "_s + QString::number(m_transferred / 1024) + u" kb"_s;
    } else {
        m_statusText = m_label + u"...Received "_s + QString::number(ReceivedPercent()) + u"% of "_s +
                       QString::number(m_contentLength / 1024) + u" kb"_s;
    }
    return true;
}

int CHttpConnection::ReceivedPercent() const {
    if (m_contentLength <= 0) {
        return 0;
    }
    return static_cast<int>(m_transferred * 100 / m_contentLength);
}

bool CHttpConnection::BodyComplete() const {
    if (!m_reader.HeaderComplete()) {
        return false;
    }
    return m_reader.ContentLength() < 0 || m_body.size() >= m_reader.ContentLength();
}

void CHttpConnection::SetConnectingStatus() {
    m_statusText = m_label + u"...Connecting"_s;
}
