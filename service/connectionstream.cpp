/*
 * Implements the HTTP library's stream over one raw socket, with a read-ahead of the request head.
 * ReadHead runs once, on the first read or DiscardBody, and buffers bytes until a blank line or 64
 * KiB. It records the announced length, the first form-data type and the raw target, then rewrites
 * the buffered head so that the library sees form bodies as octet streams and a request line with
 * escaped blanks. read serves that buffer before the socket. Close either resets the connection
 * when AbortOnClose was called, or half-closes and drains what the client still sends before
 * closing.
 */
#include "connectionstream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "formdata.h"

namespace {

// Each handling thread sees only the stream it set itself, so concurrent requests never see each
// other's stream.
thread_local CConnectionStream* t_current = nullptr;

// A request head longer than this is handed over as it is; the library refuses it.
constexpr qsizetype kMaxHead = 64 * 1024;

// After the answer, what the client still sends (the rest of a request refused early) is read and thrown
// away for at most this long, so that closing does not reset the connection under the answer.
constexpr auto kLingerTime = std::chrono::seconds(2);
// Draining also ends after 64 MiB, whichever of the two limits comes first.
constexpr qint64 kLingerBytes = 64 * 1024 * 1024;

// Fills ip and a host-order port for IPv4 and IPv6 peers; for any other family ip becomes empty
// and port is left as it was.
void AddressOf(const sockaddr_storage& address, std::string& ip, int& port)
{
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        port = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
    }
    ip = text;
}

} // namespace

CConnectionStream::CConnectionStream(int socket, std::chrono::milliseconds readTimeout,
                                     std::chrono::milliseconds writeTimeout)
    : m_socket(socket), m_readTimeout(readTimeout), m_writeTimeout(writeTimeout)
{
}

CConnectionStream::~CConnectionStream()
{
    Close();
}

CConnectionStream* CConnectionStream::Current()
{
    return t_current;
}

void CConnectionStream::SetCurrent(CConnectionStream* stream)
{
    t_current = stream;
}

// Retries poll on EINTR with the full timeout again; returns false on timeout as well as on error.
bool CConnectionStream::WaitFor(short events, std::chrono::milliseconds timeout) const
{
    pollfd entry{m_socket, events, 0};
    int result = 0;
    do {
        result = ::poll(&entry, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

bool CConnectionStream::is_readable() const
{
    // Bytes still buffered from the head count as readable without touching the socket.
    return m_pendingOffset < m_pending.size() || WaitFor(POLLIN, m_readTimeout);
}

bool CConnectionStream::is_writable() const
{
    return WaitFor(POLLOUT, m_writeTimeout);
}

void CConnectionStream::ReadHead()
{
    if (m_headRead) {
        return;
    }
    // Set before reading, so a head that never arrives is waited for only once.
    m_headRead = true;
    char buffer[4096];
    // Stops at a blank line in CRLF or bare LF form, at kMaxHead, on timeout, or when the peer
    // closes or fails; a recv may pull in the start of the body, which stays in m_pending.
    while (!m_pending.contains("\r\n\r\n") && !m_pending.contains("\n\n") && m_pending.size() < kMaxHead) {
        if (!WaitFor(POLLIN, m_readTimeout)) {
            break;
        }
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received <= 0) {
            break;
        }
        m_pending.append(buffer, received);
    }
    // Without a whole first line nothing is parsed or rewritten: the target stays empty and the
    // body start unknown.
    const qsizetype lineEnd = m_pending.indexOf('\n');
    if (lineEnd < 0) {
        return;
    }
    qsizetype headEnd = m_pending.indexOf("\r\n\r\n");
    // For "GET / HTTP/1.0\r\n\r\n", headEnd is 14 and bodyStart 18.
    qsizetype bodyStart = headEnd < 0 ? -1 : headEnd + 4;
    if (headEnd < 0) {
        headEnd = m_pending.indexOf("\n\n");
        bodyStart = headEnd < 0 ? -1 : headEnd + 2;
    }
    // When no blank line arrived, the whole buffer is taken as head.
    const QByteArrayView head = QByteArrayView(m_pending).first(headEnd < 0 ? m_pending.size() : headEnd);
    // The header lines whose form type the library is not to see, as start and length.
    QList<QPair<qsizetype, qsizetype>> formTypes;
    for (qsizetype start = lineEnd + 1; start < head.size();) {
        qsizetype end = head.indexOf('\n', start);
        end = end < 0 ? head.size() : end;
        const QByteArrayView header = head.sliced(start, end - start);
        const qsizetype colon = header.indexOf(':');
        // A line without a colon gets an empty name and so matches neither header.
        const QByteArrayView name = colon > 0 ? header.first(colon).trimmed() : QByteArrayView();
        const QByteArrayView value = header.sliced(colon + 1).trimmed();
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            bool ok = false;
            const qint64 length = value.toLongLong(&ok);
            // An unparsable length is kept as -1, like no length at all; a later Content-Length
            // line overrides an earlier one.
            m_contentLength = ok ? length : -1;
        } else if (name.compare("content-type", Qt::CaseInsensitive) == 0 && IsFormData(value)) {
            // Only the first form type is kept, but every form-data line is replaced below.
            if (m_formType.isEmpty()) {
                m_formType = value.toByteArray();
            }
            // The length leaves out a trailing '\r', so the replacement keeps the line's own
            // ending.
            formTypes.append({start, header.size() - (header.endsWith('\r') ? 1 : 0)});
        }
        start = end + 1;
    }
    // Forms are read by the service itself: the library reads their body as it comes.
    for (qsizetype i = formTypes.size() - 1; i >= 0; --i) {
        const QByteArray plain = "Content-Type: application/octet-stream";
        m_pending.replace(formTypes[i].first, formTypes[i].second, plain);
        if (bodyStart >= 0) {
            bodyStart += plain.size() - formTypes[i].second;
        }
    }
    QByteArray line = m_pending.first(lineEnd);
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    const qsizetype firstBlank = line.indexOf(' ');
    const qsizetype lastBlank = line.lastIndexOf(' ');
    // The target is whatever lies between the first and last blank, so blanks inside it survive; a
    // line with fewer than two blanks is left unrewritten.
    if (firstBlank < 0 || lastBlank <= firstBlank) {
        return;
    }
    m_rawTarget = line.sliced(firstBlank + 1, lastBlank - firstBlank - 1);
    // A request meant for a proxy names the whole url; only its path and query concern us.
    if (m_rawTarget.startsWith("http://")) {
        const qsizetype path = m_rawTarget.indexOf('/', 7);
        m_rawTarget = path < 0 ? QByteArray("/") : m_rawTarget.sliced(path);
    }
    QByteArray target = m_rawTarget;
    target.replace(" ", "%20");
    // "GET /a b HTTP/1.0" becomes "GET /a%20b HTTP/1.0\r\n"; the line always ends in CRLF.
    const QByteArray rewritten = line.first(firstBlank + 1) + target + line.sliced(lastBlank) + "\r\n";
    if (bodyStart >= 0) {
        // The body start moves by the change in the request line's length: two bytes per escaped
        // blank, minus any stripped scheme and host, plus one when a bare LF became CRLF.
        m_bodyStart = bodyStart + rewritten.size() - (lineEnd + 1);
    }
    m_pending = rewritten + m_pending.sliced(lineEnd + 1);
}

bool CConnectionStream::DiscardBody(std::chrono::milliseconds within)
{
    ReadHead();
    // Without a known body start and length, nothing is read and the body counts as not discarded.
    if (m_bodyStart < 0 || m_contentLength < 0) {
        return false;
    }
    // Body bytes already buffered are subtracted and dropped, the head is kept: with a length of
    // 1000 and 300 buffered, 700 remain to read.
    qint64 left = m_contentLength - std::max<qint64>(0, m_pending.size() - m_bodyStart);
    m_pending.truncate(std::min(m_pending.size(), m_bodyStart));
    const auto deadline = std::chrono::steady_clock::now() + within;
    char buffer[64 * 1024];
    while (left > 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            return false;
        }
        // A client that stops sending is given up like one that stops in any other request.
        const auto wait =
            std::min(m_readTimeout, std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now));
        if (!WaitFor(POLLIN, wait)) {
            return false;
        }
        ssize_t received = 0;
        do {
            // Never asks for more than is left, so nothing past the announced body is consumed.
            received =
                ::recv(m_socket, buffer, static_cast<size_t>(std::min<qint64>(left, sizeof buffer)), 0);
        } while (received < 0 && errno == EINTR);
        // Zero means the client closed before sending the whole body.
        if (received <= 0) {
            return false;
        }
        left -= received;
    }
    return true;
}

ssize_t CConnectionStream::read(char* ptr, size_t size)
{
    ReadHead();
    // The rewritten head and any buffered body are served first; once used up the buffer is
    // cleared, so is_readable goes back to the socket.
    if (m_pendingOffset < m_pending.size()) {
        const auto count =
            std::min<qsizetype>(static_cast<qsizetype>(size), m_pending.size() - m_pendingOffset);
        std::copy_n(m_pending.constData() + m_pendingOffset, count, ptr);
        m_pendingOffset += count;
        if (m_pendingOffset == m_pending.size()) {
            m_pending.clear();
            m_pendingOffset = 0;
        }
        return count;
    }
    // A read timeout is reported to the library as a failed read.
    if (!WaitFor(POLLIN, m_readTimeout)) {
        return -1;
    }
    ssize_t received = 0;
    do {
        received = ::recv(m_socket, ptr, size, 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

ssize_t CConnectionStream::write(const char* ptr, size_t size)
{
    // Reports every byte as sent, so the library carries on as if the answer had been delivered.
    if (m_discard) {
        return static_cast<ssize_t>(size);
    }
    size_t sent = 0;
    while (sent < size) {
        if (!WaitFor(POLLOUT, m_writeTimeout)) {
            return -1;
        }
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE; partial
        // sends loop until all bytes are out.
        const ssize_t result = ::send(m_socket, ptr + sent, size - sent, MSG_NOSIGNAL);
        if (result < 0) {
            if (errno == EINTR || errno == EAGAIN) {
                continue;
            }
            return -1;
        }
        sent += static_cast<size_t>(result);
    }
    return static_cast<ssize_t>(sent);
}

void CConnectionStream::get_remote_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    // When the call fails, ip and port are left as they were.
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressOf(address, ip, port);
    }
}

void CConnectionStream::get_local_ip_and_port(std::string& ip, int& port) const
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        AddressOf(address, ip, port);
    }
}

// Never blocks: the poll has a zero timeout, and the peek leaves any waiting request bytes for
// read; waiting data without a hang-up counts as open.
bool CConnectionStream::PeerClosed() const
{
    pollfd entry{m_socket, static_cast<short>(POLLIN | POLLRDHUP), 0};
    if (::poll(&entry, 1, 0) <= 0) {
        return false;
    }
    if (entry.revents & (POLLRDHUP | POLLHUP | POLLERR)) {
        return true;
    }
    char byte = 0;
    return ::recv(m_socket, &byte, 1, MSG_PEEK | MSG_DONTWAIT) == 0;
}

void CConnectionStream::Close()
{
    // Idempotent, because the destructor calls it as well.
    if (m_closed) {
        return;
    }
    m_closed = true;
    if (m_abort) {
        // A zero linger time makes close send a reset and drop unsent data.
        const linger abortive{1, 0};
        ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
        ::close(m_socket);
        return;
    }
    ::shutdown(m_socket, SHUT_WR);
    const auto deadline = std::chrono::steady_clock::now() + kLingerTime;
    qint64 drained = 0;
    char buffer[16 * 1024];
    while (drained < kLingerBytes) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || !WaitFor(POLLIN, left)) {
            break;
        }
        const ssize_t received = ::recv(m_socket, buffer, sizeof buffer, 0);
        if (received <= 0) {
            break;
        }
        drained += received;
    }
    ::close(m_socket);
}
