/*
 * Opens a listener on loopback, then runs an accept thread that starts one thread per connection,
 * each answering a single request and closing. POST body sizes go to an atomic read by
 * LastUploadBytes(). The destructor stops accepting first, then waits for every connection thread.
 */
#include "loopbackserver.h"

#include <cerrno>
#include <cstring>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "support/loopbacksocket.h"

CLoopbackServer::CLoopbackServer(QByteArray body) : m_body(std::move(body))
{
    m_listener = OpenLoopbackListener(m_port);
    // When no listener opened, no accept thread starts, so the destructor has nothing to join.
    if (m_listener < 0) {
        return;
    }
    m_acceptThread = std::thread([this] { Accept(); });
}

CLoopbackServer::~CLoopbackServer()
{
    m_stop = true;
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    // The accept thread is already joined here, so m_threads no longer grows while it is walked.
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void CLoopbackServer::Accept()
{
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        // The 20 ms timeout lets the loop see m_stop soon after the destructor sets it; errors and
        // timeouts just retry.
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0) {
            std::lock_guard lock(m_mutex);
            m_threads.emplace_back([this, socket] { Serve(socket); });
        }
    }
}

void CLoopbackServer::Serve(int socket)
{
    QByteArray request;
    std::vector<char> buffer(256 * 1024);
    qsizetype headerEnd = -1;
    // A peer that closes before the blank line ends the header gets no answer.
    while (headerEnd < 0) {
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (got <= 0) {
            ::close(socket);
            return;
        }
        request.append(buffer.data(), got);
        headerEnd = request.indexOf("\r\n\r\n");
    }
    const QByteArray header = request.left(headerEnd).toLower();
    if (header.startsWith("post ")) {
        const qsizetype at = header.indexOf("content-length:");
        // For a header line "content-length: 9", skipping the 15 characters of "content-length:"
        // leaves " 9", which trims to 9.
        const int64_t length =
            at < 0 ? 0 : header.mid(at + 15, header.indexOf('\r', at) - at - 15).trimmed().toLongLong();
        if (header.contains("expect: 100-continue")) {
            SendAll(socket, "HTTP/1.1 100 Continue\r\n\r\n", 25);
        }
        // Body bytes that came in with the header count; the 4 skips the blank line.
        int64_t received = request.size() - headerEnd - 4;
        while (received < length) {
            const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), 0);
            if (got <= 0) {
                break;
            }
            received += got;
        }
        // Bytes are counted, not kept, so a peer closing early shows as a shorter upload.
        m_lastUpload = received;
        const char answer[] = "HTTP/1.0 200 OK\r\nContent-Length: 9\r\n\r\nStatus=OK";
        SendAll(socket, answer, sizeof answer - 1);
    } else {
        // Any method other than POST gets the body.
        const QByteArray head =
            "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
            QByteArray::number(m_body.size()) + "\r\n\r\n";
        if (SendAll(socket, head.constData(), head.size())) {
            SendAll(socket, m_body.constData(), m_body.size());
        }
    }
    ::shutdown(socket, SHUT_WR);
    // Let the client read to the end before the socket goes.
    while (::recv(socket, buffer.data(), buffer.size(), 0) > 0) {
    }
    ::close(socket);
}
