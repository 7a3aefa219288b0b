#include "asynchttpconnection.h"

#include <algorithm>
#include <cerrno>

#include <sys/socket.h>

#include <QNetworkProxy>
#include <QTcpSocket>

using namespace Qt::StringLiterals;

CAsyncHttpConnection::CAsyncHttpConnection(QObject* parent) : CHttpConnection(parent)
{
    m_idle.setSingleShot(true);
    connect(&m_idle, &QTimer::timeout, this, [this] { Finish(false); });
}

CAsyncHttpConnection::~CAsyncHttpConnection()
{
    DropSocket();
}

void CAsyncHttpConnection::Report()
{
    // Posted: the receivers run once the current event has been handled. One waiting report is
    // enough, since a receiver reads the state as it is when it runs.
    if (m_reportPending) {
        return;
    }
    m_reportPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reportPending = false;
            emit HttpProgress(this);
        },
        Qt::QueuedConnection);
}

bool CAsyncHttpConnection::Request(bool useProxy, const QString& proxyHost, int proxyPort,
                                   bool /*showProgressWindow*/, bool /*showUploadProgress*/)
{
    DropSocket();
    SetViaProxy(useProxy);
    if (AnswerFromCache()) {
        SetStatusText(u"Ready"_s);
        Report();
        return true;
    }
    SetConnectingStatus();
    Report();
    CHostPort target;
    if (!Destination(useProxy, proxyHost, proxyPort, target)) {
        Finish(false);
        return false;
    }
    m_socket = new QTcpSocket(this);
    // The client does its own proxying.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    connect(m_socket, &QTcpSocket::connected, this, &CAsyncHttpConnection::OnConnected);
    connect(m_socket, &QTcpSocket::readyRead, this, &CAsyncHttpConnection::OnReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &CAsyncHttpConnection::OnDisconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &CAsyncHttpConnection::OnError);
    connect(m_socket, &QTcpSocket::bytesWritten, this, &CAsyncHttpConnection::OnBytesWritten);
    m_idle.start(Timeout());
    m_socket->connectToHost(target.name, target.port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    // A failure noticed at once has already ended the exchange.
    return !Done();
}

void CAsyncHttpConnection::Abort()
{
    if (m_socket != nullptr && !Done()) {
        Finish(false);
    }
}

void CAsyncHttpConnection::OnConnected()
{
    m_idle.start(Timeout());
    QByteArray header;
    if (!BuildRequest(header)) {
        Finish(false);
        return;
    }
    if (m_socket->write(header) < 0) {
        Finish(false);
        return;
    }
    const QByteArray& body = RequestBody();
    for (qsizetype offset = 0; offset < body.size(); offset += kSendChunk) {
        const qsizetype size = std::min(kSendChunk, body.size() - offset);
        if (m_socket->write(body.constData() + offset, size) < 0) {
            Finish(false);
            return;
        }
        CountSent(size);
        Report();
    }
    FinishSending();
}

void CAsyncHttpConnection::OnBytesWritten()
{
    m_idle.start(Timeout());
}

void CAsyncHttpConnection::OnReadyRead()
{
    if (Done()) {
        return;
    }
    m_idle.start(Timeout());
    if (ReadWaiting()) {
        Report();
    }
}

CAsyncHttpConnection::Next CAsyncHttpConnection::LookAhead() const
{
    const int descriptor = m_socket != nullptr ? static_cast<int>(m_socket->socketDescriptor()) : -1;
    if (descriptor < 0) {
        return Next::Unknown;
    }
    char byte = 0;
    for (;;) {
        const ssize_t got = ::recv(descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (got > 0) {
            return Next::Data;
        }
        if (got == 0) {
            return Next::End;
        }
        if (errno != EINTR) {
            return errno == EAGAIN || errno == EWOULDBLOCK ? Next::Nothing : Next::Broken;
        }
    }
}

qint64 CAsyncHttpConnection::ReadOnce()
{
    const qint64 received =
        ReceiveWith(kReceiveChunk, [this](char* data, qint64 size) { return m_socket->read(data, size); });
    if (received > 0) {
        SetReceivedStatus(ResponseBody().size());
    }
    return received;
}

bool CAsyncHttpConnection::ReadWaiting()
{
    for (;;) {
        switch (LookAhead()) {
        case Next::Data: {
            const qint64 received = ReadOnce();
            if (received < 0) {
                Finish(false);
                return false;
            }
            if (received == 0) {
                return true;
            }
            break;
        }
        case Next::End:
            Finish(BodyComplete());
            return false;
        case Next::Broken:
            Finish(false);
            return false;
        case Next::Nothing:
        case Next::Unknown: {
            // A read through the socket object tells it that all was taken, so that it reports the
            // next arrival; what came in the meantime is taken too.
            const qint64 received = ReadOnce();
            if (received < 0) {
                FinishUnseenEnd();
                return false;
            }
            if (received == 0) {
                return true;
            }
            break;
        }
        }
    }
}

void CAsyncHttpConnection::FinishUnseenEnd()
{
    Finish(LengthDeclared() && BodyComplete());
}

void CAsyncHttpConnection::OnError(QAbstractSocket::SocketError error)
{
    // The peer closing is the normal end of a response; the disconnected event follows.
    if (error == QAbstractSocket::RemoteHostClosedError || Done()) {
        return;
    }
    Finish(false);
}

void CAsyncHttpConnection::OnDisconnected()
{
    if (Done() || !ReadWaiting()) {
        return;
    }
    // Ended without the look at the descriptor seeing how.
    FinishUnseenEnd();
}

void CAsyncHttpConnection::Finish(bool success)
{
    if (Done() && m_socket == nullptr) {
        return;
    }
    m_idle.stop();
    SetOutcome(true, success);
    SetStatusText(u"Ready"_s);
    StoreInCache();
    DropSocket();
    Report();
}

void CAsyncHttpConnection::DropSocket()
{
    m_idle.stop();
    if (m_socket == nullptr) {
        return;
    }
    // This may run inside one of the socket's own signals: it is deleted once that has returned.
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}
