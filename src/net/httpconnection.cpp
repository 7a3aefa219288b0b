#include "httpconnection.h"

#include <algorithm>
#include <cctype>
#include <limits>

#include "net/netcache.h"

using namespace Qt::StringLiterals;

namespace {

std::chrono::milliseconds g_defaultTimeout = std::chrono::seconds(60);
qint64 g_defaultMaxBody = CHttpConnection::kDefaultMaxBody;

// The ceiling of a body stays within what a byte array can hold, with one byte to spare: that byte
// is how a body too large is recognised.
qint64 ClampMaxBody(qint64 bytes)
{
    return std::clamp<qint64>(bytes, 0, std::numeric_limits<qsizetype>::max() / 2);
}

} // namespace

CHttpConnection::CHttpConnection(QObject* parent)
    : QObject(parent), m_timeout(g_defaultTimeout), m_maxBody(g_defaultMaxBody)
{
}

namespace {

// The memory of the last large body that nobody else holds, kept for the next large exchange (large
// photos of a backup, an update package): fresh pages cost more than the bytes that fill them. The
// program has one thread, so one spare serves every connection.
constexpr qsizetype kSpareBodyMin = 1024 * 1024;
constexpr qsizetype kSpareBodyMax = 128 * 1024 * 1024;

QByteArray& SpareBody()
{
    static QByteArray spare;
    return spare;
}

void KeepSpare(QByteArray& body)
{
    const qsizetype capacity = body.capacity();
    if (capacity >= kSpareBodyMin && capacity <= kSpareBodyMax && body.isDetached() &&
        capacity > SpareBody().capacity()) {
        body.truncate(0);
        SpareBody() = std::move(body);
    }
    body = QByteArray();
}

} // namespace

CHttpConnection::~CHttpConnection()
{
    KeepSpare(m_body);
}

std::chrono::milliseconds CHttpConnection::DefaultTimeout()
{
    return g_defaultTimeout;
}

void CHttpConnection::SetDefaultTimeout(std::chrono::milliseconds timeout)
{
    g_defaultTimeout = timeout;
}

void CHttpConnection::SetMaxBody(qint64 bytes)
{
    m_maxBody = ClampMaxBody(bytes);
}

qint64 CHttpConnection::DefaultMaxBody()
{
    return g_defaultMaxBody;
}

void CHttpConnection::SetDefaultMaxBody(qint64 bytes)
{
    g_defaultMaxBody = ClampMaxBody(bytes);
}

void CHttpConnection::Prepare(int method, const QString& url, const QString& label, int cacheLifetime,
                              CHttpNotifyReceiver* notify, int tag)
{
    m_method = method;
    m_label = label;
    m_cacheLifetime = cacheLifetime;
    m_tag = tag;
    ConnectReceiver(notify);
    // A url that does not split leaves host and path as they were, but a url unfit for the request
    // still keeps the exchange from going out.
    m_urlSendable = IsRequestText(url);
    SplitUrl(url, m_host, m_path);
    Reset();
}

void CHttpConnection::ConnectReceiver(CHttpNotifyReceiver* notify)
{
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

void CHttpConnection::Reset()
{
    m_contentLength = -1;
    m_cancelled = false;
    m_done = false;
    m_success = false;
    m_transferred = 0;
    // The status line goes too: a connection prepared again while its last exchange still received
    // would otherwise open its next exchange with the old exchange's numbers.
    m_statusText.clear();
    m_statusKind = StatusKind::Text;
    m_statusPercent = 0;
    m_statusKb = 0;
    KeepSpare(m_body);
    m_reader.Reset();
}

void CHttpConnection::SetFormField(const QString& name, const QString& value)
{
    for (CHttpFormField& field : m_formFields) {
        if (field.name == name) {
            field.value = value;
            return;
        }
    }
    m_formFields.push_back({name, value});
}

void CHttpConnection::AddFilePart(const QString& filePath, const QString& fieldName, int contentType)
{
    m_fileParts.push_back({filePath, fieldName, contentType});
}

bool CHttpConnection::AnswerFromCache()
{
    // A url unfit for the request has no answer, not even one kept for the host and path an earlier
    // url left.
    if (!IsGet() || !RequestSendable()) {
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

// Whether the response's status line says the request succeeded (2xx). Any status is data for the
// caller, but only a success may be served again from the cache: an error page kept for the whole
// lifetime would stand in for the picture or answer until then.
bool HttpStatusIsSuccess(QByteArrayView header)
{
    // "http/1.x nnn ...": the header is lower-case once complete.
    if (!header.startsWith("http/")) {
        return false;
    }
    const qsizetype blank = header.indexOf(' ');
    if (blank < 0 || blank + 3 >= header.size()) {
        return false;
    }
    const char first = header[blank + 1];
    const bool digits = std::isdigit(static_cast<unsigned char>(header[blank + 2])) &&
                        std::isdigit(static_cast<unsigned char>(header[blank + 3]));
    return first == '2' && digits;
}

void CHttpConnection::StoreInCache()
{
    if (m_done && m_success && m_cacheLifetime > 0 && HttpStatusIsSuccess(m_reader.Header())) {
        // A body that cannot be kept changes nothing for this exchange: the caller has it.
        NetCache().Store(CacheKey(), m_body, m_cacheLifetime);
    }
}

bool CHttpConnection::RequestSendable() const
{
    return m_urlSendable && IsRequestText(m_host) && IsRequestText(m_path);
}

bool CHttpConnection::Destination(bool useProxy, const QString& proxyHost, int proxyPort,
                                  CHostPort& target) const
{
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

bool CHttpConnection::BuildRequest(QByteArray& header)
{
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

int CHttpConnection::CountSent(qsizetype bytes)
{
    m_transferred += bytes;
    const qint64 total = m_requestBody.size();
    const int percent = total > 0 ? static_cast<int>(m_transferred * 100 / total) : 0;
    m_statusKind = StatusKind::Sent;
    m_statusPercent = percent;
    m_statusKb = total / 1024;
    return percent;
}

QString CHttpConnection::StatusText() const
{
    switch (m_statusKind) {
    case StatusKind::Text:
        break;
    case StatusKind::Sent:
        return m_label + u"...Sent "_s + QString::number(m_statusPercent) + u"% of "_s +
               QString::number(m_statusKb) + u"kb"_s;
    case StatusKind::Received:
        return m_label + u"...Received "_s + QString::number(m_statusKb) + u" kb"_s;
    case StatusKind::ReceivedPercent:
        return m_label + u"...Received "_s + QString::number(m_statusPercent) + u"% of "_s +
               QString::number(m_statusKb) + u" kb"_s;
    }
    return m_statusText;
}

void CHttpConnection::FinishSending()
{
    if (!m_requestBody.isEmpty()) {
        m_transferred = 0;
        m_contentLength = 0;
    }
    // The form is not needed any more; the next attempt builds it again.
    m_requestBody = QByteArray();
}

qint64 CHttpConnection::ReceiveWith(qint64 most, const ReadFunction& read)
{
    qint64 received = 0;
    if (!m_reader.HeaderComplete()) {
        received = read(m_receiveBuffer.data(), kReceiveChunk);
        if (received > 0 && !TakeChunk(QByteArrayView(m_receiveBuffer.data(), received))) {
            return RefuseAnswer();
        }
    } else {
        // Past the header every byte is body: it is read straight into its place, filling the room
        // the body has (which grows geometrically), at least one chunk and at most `most` bytes, but
        // never more than one byte past the ceiling: that byte tells a body too large.
        const qsizetype at = m_body.size();
        if (at > m_maxBody) {
            return RefuseAnswer();
        }
        const qint64 allowed = m_maxBody + 1 - at;
        CHttpResponseReader::MakeRoom(m_body, std::min<qint64>(kReceiveChunk, allowed), m_maxBody + 1);
        const qint64 room =
            std::min(std::clamp<qint64>(m_body.capacity() - at, kReceiveChunk, std::max(most, kReceiveChunk)),
                     allowed);
        m_body.resize(at + room);
        received = read(m_body.data() + at, room);
        m_body.resize(at + std::max<qint64>(received, 0));
    }
    if (m_body.size() > m_maxBody) {
        return RefuseAnswer();
    }
    return received;
}

qint64 CHttpConnection::RefuseAnswer()
{
    // The exchange ends without success: the memory of the body goes back at once rather than with
    // the next exchange.
    m_body = QByteArray();
    return kReadFailed;
}

bool CHttpConnection::ReceiveChunk(QIODevice& socket)
{
    const qint64 received =
        ReceiveWith(kReceiveChunk, [&socket](char* data, qint64 size) { return socket.read(data, size); });
    if (received < 0) {
        return false;
    }
    SetReceivedStatus(m_body.size());
    return true;
}

bool CHttpConnection::TakeChunk(QByteArrayView chunk)
{
    if (!m_reader.Take(chunk, m_body)) {
        return false;
    }
    if (m_reader.HeaderComplete() && m_reader.ContentLength() >= 0) {
        if (m_reader.ContentLength() > m_maxBody) {
            // Such a body could never be received whole: refused before any room is made for it.
            return false;
        }
        if (m_contentLength < 0) {
            // The declared length is known once: room for the whole body at once spares the copies
            // and the second set of fresh pages that growing step by step costs. A declared length
            // past the cap is not trusted with memory; such a body grows as it arrives.
            const auto wanted =
                static_cast<qsizetype>(std::min<qint64>(m_reader.ContentLength(), kMaxReservedBody));
            if (wanted >= kSpareBodyMin && SpareBody().capacity() >= wanted) {
                SpareBody().append(m_body);
                m_body = std::move(SpareBody());
                SpareBody() = QByteArray();
            }
            m_body.reserve(wanted);
        }
        m_contentLength = m_reader.ContentLength();
    }
    return true;
}

void CHttpConnection::SetReceivedStatus(qint64 transferred)
{
    m_transferred = transferred;
    if (m_contentLength <= 0) {
        m_statusKind = StatusKind::Received;
        m_statusKb = m_transferred / 1024;
    } else {
        m_statusKind = StatusKind::ReceivedPercent;
        m_statusPercent = ReceivedPercent();
        m_statusKb = m_contentLength / 1024;
    }
}

int CHttpConnection::ReceivedPercent() const
{
    if (m_contentLength <= 0) {
        return 0;
    }
    return static_cast<int>(m_transferred * 100 / m_contentLength);
}

bool CHttpConnection::BodyComplete() const
{
    if (!m_reader.HeaderComplete()) {
        return false;
    }
    return m_reader.ContentLength() < 0 || m_body.size() >= m_reader.ContentLength();
}

void CHttpConnection::SetConnectingStatus()
{
    SetStatusText(m_label + u"...Connecting"_s);
}
