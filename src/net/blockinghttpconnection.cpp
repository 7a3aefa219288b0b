#include "blockinghttpconnection.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>

#include <QHostAddress>
#include <QNetworkProxy>
#include <QTcpSocket>
#include <QUrl>

#include "app/userinteraction.h"

using namespace Qt::StringLiterals;

CBlockingHttpConnection::CBlockingHttpConnection(QObject* parent) : CHttpConnection(parent) {}

CBlockingHttpConnection::~CBlockingHttpConnection()
{
    Close();
}

void CBlockingHttpConnection::Report()
{
    emit HttpProgress(this);
}

bool CBlockingHttpConnection::Request(bool useProxy, const QString& proxyHost, int proxyPort,
                                      bool showProgressWindow, bool showUploadProgress)
{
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
    if (RequestSendable() && Destination(useProxy, proxyHost, proxyPort, target) && Connect(target) &&
        Send(showUploadProgress)) {
        Receive(window.get());
    }
    Close();
    SetOutcome(true, Success());
    SetStatusText(u"Ready"_s);
    Report();
    window.reset();
    return Success();
}

bool CBlockingHttpConnection::Connect(const CHostPort& target)
{
    m_sinceActivity.start();
    QList<QHostAddress> addresses;
    QHostAddress literal;
    if (literal.setAddress(target.name)) {
        addresses.append(literal);
    } else if (!LookUp(target.name, addresses)) {
        return false;
    }
    for (const QHostAddress& address : std::as_const(addresses)) {
        if (ConnectTo(address, target.port)) {
            return true;
        }
    }
    return false;
}

namespace {

// The answer of a name look-up, shared by the thread that asks the system and the exchange that
// waits for it; whichever ends last frees it. The thread touches nothing but this and the system's
// resolver, so one left running when the program ends harms nothing.
struct NameLookup {
    std::mutex guard;
    std::condition_variable answered;
    bool done = false;
    std::vector<sockaddr_storage> addresses;
};

std::vector<sockaddr_storage> ResolveName(const std::string& name)
{
    std::vector<sockaddr_storage> found;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &results) != 0) {
        return found;
    }
    for (const addrinfo* result = results; result != nullptr; result = result->ai_next) {
        if (result->ai_addrlen <= sizeof(sockaddr_storage)) {
            sockaddr_storage address{};
            std::memcpy(&address, result->ai_addr, result->ai_addrlen);
            found.push_back(address);
        }
    }
    ::freeaddrinfo(results);
    return found;
}

} // namespace

bool CBlockingHttpConnection::LookUp(const QString& name, QList<QHostAddress>& addresses)
{
    const std::string ace = QUrl::toAce(name).toStdString();
    if (ace.empty()) {
        return false;
    }
    // The system's look-up cannot be cut into slices, so it runs on a thread of its own while the
    // exchange waits in slices as always. An exchange that gives up leaves it to finish unheard.
    const auto lookup = std::make_shared<NameLookup>();
    try {
        std::thread([lookup, ace] {
            std::vector<sockaddr_storage> found = ResolveName(ace);
            const std::lock_guard lock(lookup->guard);
            lookup->addresses = std::move(found);
            lookup->done = true;
            lookup->answered.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the look-up waits here, in one piece.
        lookup->addresses = ResolveName(ace);
        lookup->done = true;
    }

    std::unique_lock lock(lookup->guard);
    while (!lookup->answered.wait_for(lock, std::chrono::milliseconds(kWaitSliceMs),
                                      [&] { return lookup->done; })) {
        lock.unlock();
        const bool keepWaiting = KeepWaiting();
        lock.lock();
        if (!keepWaiting) {
            return false;
        }
    }
    for (const sockaddr_storage& address : lookup->addresses) {
        const QHostAddress host(reinterpret_cast<const sockaddr*>(&address));
        if (!host.isNull() && !addresses.contains(host)) {
            addresses.append(host);
        }
    }
    return !addresses.isEmpty();
}

bool CBlockingHttpConnection::ConnectTo(const QHostAddress& address, quint16 port)
{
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
    // Requests and their pieces go out at once, without waiting to be joined with later bytes.
    m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    m_sinceActivity.restart();
    return true;
}

bool CBlockingHttpConnection::KeepWaiting()
{
    UserInteraction().RepaintWhileWaiting();
    return m_sinceActivity.elapsed() < Timeout().count();
}

bool CBlockingHttpConnection::Drain()
{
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

bool CBlockingHttpConnection::Send(bool showUploadProgress)
{
    QByteArray header;
    if (!BuildRequest(header)) {
        return false;
    }
    m_socket->write(header);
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
            m_socket->write(body.constData() + offset, size);
            // The pieces go to the system in batches: one system call per piece would make a large
            // upload several times slower, and progress and Cancel still come after every piece.
            if (m_socket->bytesToWrite() >= kSendBatch && !Drain()) {
                return false;
            }
            const int percent = CountSent(size);
            Report();
            if (upload) {
                if (upload->CheckCancelled()) {
                    // What was counted as sent goes out before the connection is closed.
                    m_socket->flush();
                    SetCancelled();
                    SetOutcome(true, false);
                    return false;
                }
                upload->SetPosition(percent);
                upload->SetStatus(StatusText());
            }
        }
    }
    if (!Drain()) {
        return false;
    }
    FinishSending();
    return true;
}

qint64 CBlockingHttpConnection::ReceiveSome()
{
    for (;;) {
        // Bytes the socket took in while the request went out come first.
        if (m_socket->bytesAvailable() > 0) {
            return ReceiveWith(kReceiveChunk,
                               [this](char* data, qint64 size) { return m_socket->read(data, size); });
        }
        if (m_socket->state() != QAbstractSocket::ConnectedState) {
            return m_socket->error() == QAbstractSocket::RemoteHostClosedError ? 0 : kReadFailed;
        }
        // The descriptor is read directly: the socket object would report a connection reset as an
        // orderly end of the stream, which would pass a cut-off body as complete.
        const int descriptor = static_cast<int>(m_socket->socketDescriptor());
        const qint64 received = ReceiveWith(kReadAhead, [descriptor](char* data, qint64 size) -> qint64 {
            const ssize_t got = ::recv(descriptor, data, static_cast<size_t>(size), MSG_DONTWAIT);
            if (got >= 0) {
                return got;
            }
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kNothingYet : kReadFailed;
        });
        if (received != kNothingYet) {
            if (received > 0) {
                m_sinceActivity.restart();
            }
            return received;
        }
        pollfd entry{descriptor, POLLIN, 0};
        const int slice = static_cast<int>(std::min<qint64>(kWaitSliceMs, Timeout().count()));
        const int ready = ::poll(&entry, 1, slice);
        if (ready < 0 && errno != EINTR) {
            return kReadFailed;
        }
        if (ready == 0 && !KeepWaiting()) {
            return kTimedOut;
        }
    }
}

void CBlockingHttpConnection::Receive(CProgressWindow* window)
{
    while (!Done()) {
        const qint64 before = ResponseBody().size();
        const qint64 received = ReceiveSome();
        if (received == kTimedOut) {
            SetOutcome(true, false);
            return;
        }
        // What arrived at once is reported in chunks of at most 4096 bytes; the end of the stream
        // is a chunk of its own.
        const qint64 after = ResponseBody().size();
        qint64 reported = before;
        do {
            if (received > 0) {
                reported = std::min(after, reported + kReceiveChunk);
                SetReceivedStatus(reported);
            } else {
                // Only an orderly close after the whole declared body counts as success; a broken
                // stream, or a header past its limit, ends the exchange and brings nothing more.
                SetReceivedStatus(after);
                SetOutcome(true, received == 0 && BodyComplete());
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
        } while (!Done() && reported < after);
    }
    StoreInCache();
}

void CBlockingHttpConnection::Close()
{
    if (m_socket) {
        m_socket->abort();
        m_socket.reset();
    }
}
