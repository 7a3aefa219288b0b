#include "asynchttpconnection.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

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
    if (!RequestSendable() || !Destination(useProxy, proxyHost, proxyPort, target)) {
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

qint64 CAsyncHttpConnection::ReadOnce(qint64& fromSocket)
{
    fromSocket = 0;
    const qint64 received = ReceiveWith(kReceiveChunk, [this, &fromSocket](char* data, qint64 size) {
        fromSocket = m_socket->read(data, size);
        return fromSocket;
    });
    if (received > 0) {
        SetReceivedStatus(ResponseBody().size());
    }
    return received;
}

namespace {

// A second descriptor of the same connection, closed with this object: it lets the connection be
// looked at after the socket object has closed its own.
class CDescriptorCopy {
public:
    explicit CDescriptorCopy(int descriptor)
        : m_descriptor(descriptor >= 0 ? ::fcntl(descriptor, F_DUPFD_CLOEXEC, 0) : -1)
    {
    }
    ~CDescriptorCopy()
    {
        if (m_descriptor >= 0) {
            ::close(m_descriptor);
        }
    }
    CDescriptorCopy(const CDescriptorCopy&) = delete;
    CDescriptorCopy& operator=(const CDescriptorCopy&) = delete;
    int Get() const { return m_descriptor; }

private:
    int m_descriptor;
};

} // namespace

bool CAsyncHttpConnection::ReadWaiting()
{
    // The socket object reports the next arrival only once it has been read from after its last
    // report. Every read that took bytes did that; when nothing was read, one read must still be made.
    bool readSinceReport = false;
    for (;;) {
        const Next next = LookAhead();
        qint64 fromSocket = 0;
        switch (next) {
        case Next::Data: {
            const qint64 received = ReadOnce(fromSocket);
            if (received < 0) {
                Finish(false);
                return false;
            }
            if (received == 0) {
                return true;
            }
            readSinceReport = true;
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
            if (next == Next::Nothing && readSinceReport) {
                // All is taken and the next arrival will be reported: no read may meet the end of
                // the stream where it cannot be told from a reset.
                return true;
            }
            // The end of the stream may come between the look and this read. The socket object then
            // closes its descriptor without telling an orderly end from a reset, so the copy is
            // looked at instead.
            const CDescriptorCopy copy(next == Next::Nothing ? static_cast<int>(m_socket->socketDescriptor())
                                                             : -1);
            const qint64 received = ReadOnce(fromSocket);
            if (received < 0) {
                if (fromSocket >= 0) {
                    // The answer was refused, not the stream ended.
                    Finish(false);
                } else if (copy.Get() >= 0) {
                    Finish(SocketClosedInOrder(copy.Get()) && BodyComplete());
                } else {
                    FinishUnseenEnd();
                }
                return false;
            }
            if (received == 0) {
                return true;
            }
            readSinceReport = true;
            break;
        }
        }
    }
}

bool SocketClosedInOrder(int descriptor)
{
    // The peer's close in order leaves our side waiting to close ("close wait"); a reset leaves the
    // connection closed outright, and reads after the one that took its error find only the end.
    tcp_info info{};
    socklen_t size = sizeof info;
    return ::getsockopt(descriptor, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
           info.tcpi_state == TCP_CLOSE_WAIT;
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
