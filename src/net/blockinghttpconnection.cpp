#include "blockinghttpconnection.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkProxy>
#include <QTcpSocket>

#include "app/userinteraction.h"

using namespace Qt::StringLiterals;

CBlockingHttpConnection::CBlockingHttpConnection(QObject* parent) : CHttpConnection(parent) {}

CBlockingHttpConnection::~CBlockingHttpConnection() {
    Close();
}

void CBlockingHttpConnection::Report() {
    emit HttpProgress(this);
}

bool CBlockingHttpConnection::Request(bool useProxy, const QString& proxyHost, int proxyPort,
                                      bool showProgressWindow, bool showUploadProgress) {
    CWaitCursor waitCursor;
    SetViaProxy(useProxy);
    if (AnswerFromCache()) {
        return true;
    }
    // Every exchange has a connection of its own: one left from a failed attempt is never reused.
    Close();
    SetConnectingStatus();
    Report();

    std::unique_ptr<CProgressWindow> window;
    if (showProgressWindow) {
        window = UserInteraction().OpenProgressWindow(QString());
        if (window) {
            window->SetRange(0, 100);
            window->SetStatus(StatusText());
        }
    }

    CHostPort target;
    if (Destination(useProxy, proxyHost, proxyPort, target) && Connect(target) && Send(showUploadProgress)) {
        Receive(window.get());
    }
    Close();
    SetOutcome(true, Success());
    SetStatusText(u"Ready"_s);
    Report();
    window.reset();
    return Success();
}

bool CBlockingHttpConnection::Connect(const CHostPort& target) {
    m_sinceActivity.start();
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(target.name)) {
        addresses.append(literal);
    } else {
        // The name look-up is the one wait that cannot be cut into slices.
        const QHostInfo info = QHostInfo::fromName(target.name);
        if (info.error() != QHostInfo::NoError) {
            return false;
        }
        addresses = info.addresses();
    }
    for (const QHostAddress& address : std::as_const(addresses)) {
        if (ConnectTo(address, target.port)) {
            return true;
        }
    }
    return false;
}

bool CBlockingHttpConnection::ConnectTo(const QHostAddress& address, quint16 port) {
    m_socket = std::make_unique<QTcpSocket>();
    // The client does its own proxying.
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->connectToHost(address, port);
    // The socket's own wait for a connection gives up when its time runs out, so the slices wait on
    // the descriptor until the connection is settled one way or the other.
    while (m_socket->state() == QAbstractSocket::ConnectingState) {
        const int descriptor = static_cast<int>(m_socket->socketDescriptor());
        if (descriptor < 0) {
            m_socket->waitForConnected(static_cast<int>(Timeout().count()));
            break;
        }
        pollfd entry{descriptor, POLLOUT, 0};
        const int ready = ::poll(&entry, 1, kWaitSliceMs);
        if (ready > 0) {
            m_socket->waitForConnected(kWaitSliceMs);
            break;
        }
        if (ready < 0 && errno != EINTR) {
            return false;
        }
        if (!KeepWaiting()) {
            return false;
        }
    }
    if (m_socket->state() != QAbstractSocket::ConnectedState) {
        m_socket.reset();
        return false;
    }
    m_sinceActivity.restart();
    return true;
}

bool CBlockingHttpConnection::KeepWaiting() {
    UserInteraction().RepaintWhileWaiting();
    return m_sinceActivity.elapsed() < Timeout().count();
}

bool CBlockingHttpConnection::Write(const char* data, qsizetype size) {
    if (m_socket->write(data, size) != size) {
        return false;
    }
    // Hand the bytes to the system now; wait only while it cannot take them.
    m_socket->flush();
    while (m_socket->bytesToWrite() > 0) {
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            return false;
        }
        const int slice = static_cast<int>(std::min<qint64>(kWaitSliceMs, Timeout().count()));
        if (m_socket->waitForBytesWritten(slice)) {
            m_sinceActivity.restart();
        } else if (m_socket->state() != QAbstractSocket::ConnectedState || !KeepWaiting()) {
            return false;
        }
    }
    m_sinceActivity.restart();
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool CBlockingHttpConnection::Send(bool showUploadProgress) {
    QByteArray header;
    if (!BuildRequest(header)) {
        return false;
    }
    if (!Write(header.constData(), header.size())) {
        return false;
    }
    const QByteArray& body = RequestBody();
    if (!body.isEmpty()) {
        std::unique_ptr<CProgressWindow> upload;
        if (showUploadProgress && UserInteraction().IsMainWindowActive()) {
            upload = UserInteraction().OpenProgressWindow(u"Uploading Data"_s);
            if (upload) {
                upload->SetRange(0, 100);
                upload->SetStatus(StatusText());
            }
        }
        for (qsizetype offset = 0; offset < body.size(); offset += kSendChunk) {
            const qsizetype size = std::min(kSendChunk, body.size() - offset);
            if (!Write(body.constData() + offset, size)) {
                return false;
            }
            const int percent = CountSent(size);
            Report();
            if (upload) {
                if (upload->CheckCancelled()) {
                    SetCancelled();
                    SetOutcome(true, false);
                    return false;
                }
                upload->SetPosition(percent);
                upload->SetStatus(StatusText());
            }
        }
    }
    FinishSending();
    return true;
}

void CBlockingHttpConnection::Receive(CProgressWindow* window) {
    char* const buffer = ReceiveBuffer().data();
    while (!Done()) {
        bool streamEnded = false;
        bool timedOut = false;
        while (m_socket->bytesAvailable() == 0) {
            if (m_socket->state() != QAbstractSocket::ConnectedState) {
                streamEnded = true;
                break;
            }
            const int slice = static_cast<int>(std::min<qint64>(kWaitSliceMs, Timeout().count()));
            if (m_socket->waitForReadyRead(slice)) {
                m_sinceActivity.restart();
            } else if (m_socket->state() == QAbstractSocket::ConnectedState && !KeepWaiting()) {
                timedOut = true;
                break;
            }
        }
        if (timedOut) {
            SetOutcome(true, false);
            return;
        }
        if (streamEnded) {
            // The peer closed, or the stream broke: only a clean close after the whole declared body
            // counts as success.
            const bool closed = m_socket->error() == QAbstractSocket::RemoteHostClosedError;
            TakeChunk({});
            SetOutcome(true, closed && BodyComplete());
        } else {
            const qint64 received = m_socket->read(buffer, kReceiveChunk);
            if (received < 0 || !TakeChunk(QByteArrayView(buffer, received))) {
                SetOutcome(true, false);
            }
        }
        Report();
        if (window) {
            if (window->CheckCancelled()) {
                Close();
                SetCancelled();
                SetOutcome(true, false);
                return;
            }
            window->SetPosition(ReceivedPercent());
            window->SetStatus(StatusText());
        }
    }
    StoreInCache();
}

void CBlockingHttpConnection::Close() {
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}
