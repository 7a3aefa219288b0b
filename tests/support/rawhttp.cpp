#include "rawhttp.h"

#include <cerrno>
#include <chrono>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QList>

QByteArray RawHttpReply::Header(QByteArrayView name) const
{
    // Splitting on '\n' leaves a trailing '\r' on each line, which trimmed() removes. The status
    // line has no colon before a name and is skipped. The first matching line wins.
    for (const QByteArray& line : header.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            return line.sliced(colon + 1).trimmed();
        }
    }
    return QByteArray();
}

RawHttpReply SendRawHttp(int port, const QByteArray& request, int timeoutMs)
{
    RawHttpReply reply;
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        // connected stays false, which tells a refused connection apart from an empty answer.
        return reply;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(sock);
        return reply;
    }
    reply.connected = true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    // Milliseconds left until the deadline, never negative: once it is passed, poll returns 0 at
    // once and the loop ends as timed out.
    auto left = [&] {
        return static_cast<int>(std::max<qint64>(0, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                        deadline - std::chrono::steady_clock::now())
                                                        .count()));
    };
    // Sending and receiving interleave, so that an answer that comes before the whole request went
    // out (a refused upload) is still read.
    qsizetype sent = 0;
    char buffer[64 * 1024];
    while (true) {
        pollfd entry{sock, POLLIN, 0};
        // Write readiness is only asked for while part of the request is unsent; otherwise poll
        // would wake constantly on a writable socket.
        if (sent < request.size()) {
            entry.events |= POLLOUT;
        }
        const int ready = ::poll(&entry, 1, left());
        if (ready == 0) {
            reply.timedOut = true;
            break;
        }
        if (ready < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        // Reading is checked before writing, so incoming bytes are collected first. recv returning
        // 0 is an orderly end of stream (closed without reset); an error is a reset only for
        // ECONNRESET.
        if (entry.revents & POLLIN) {
            const ssize_t received = ::recv(sock, buffer, sizeof buffer, 0);
            if (received > 0) {
                reply.bytes.append(buffer, received);
                continue;
            }
            reply.closed = true;
            reply.reset = received < 0 && errno == ECONNRESET;
            break;
        }
        if (entry.revents & POLLOUT) {
            const ssize_t written = ::send(sock, request.constData() + sent,
                                           static_cast<size_t>(request.size() - sent), MSG_NOSIGNAL);
            // EINTR and EAGAIN count as zero bytes written and are retried on the next wakeup.
            if (written < 0 && errno != EINTR && errno != EAGAIN) {
                // The peer stopped reading; what it answered may still be waiting.
                sent = request.size();
                continue;
            }
            sent += std::max<ssize_t>(written, 0);
            continue;
        }
        // Reached only when neither reading nor writing was possible, so the connection ended
        // abnormally.
        if (entry.revents & (POLLERR | POLLHUP)) {
            reply.closed = true;
            reply.reset = true;
            break;
        }
    }
    ::close(sock);
    const qsizetype end = reply.bytes.indexOf("\r\n\r\n");
    // Parsing is attempted only when the bytes begin like a response and contain a blank line;
    // otherwise status stays 0 and header and body stay empty while bytes keeps everything.
    if (reply.bytes.startsWith("HTTP/") && end > 0) {
        reply.header = reply.bytes.first(end);
        reply.body = reply.bytes.sliced(end + 4);
        const qsizetype lineEnd = reply.header.indexOf("\r\n");
        const QList<QByteArray> statusLine =
            reply.header.first(lineEnd < 0 ? reply.header.size() : lineEnd).split(' ');
        if (statusLine.size() >= 2) {
            // The second space-separated field of the status line: "HTTP/1.0 404 Not Found" gives
            // 404, and a non-number gives 0.
            reply.status = statusLine[1].toInt();
        }
    }
    return reply;
}
