/*
 * A multithreaded scripted HTTP peer. The constructor opens the listener and starts AcceptLoop,
 * which gives each accepted connection an index, a Connection record and a serve thread. That
 * thread runs its own copy of the script chosen at accept time. Scripts, connection records,
 * counters and the stop flag are all guarded by m_mutex. m_changed wakes waiters when a connection
 * ends and when the server stops, which also cuts pauses short. The destructor sets the stop flag,
 * joins the accept thread so no serve thread is added after that, then joins every serve thread.
 */
#include "scriptedserver.h"

#include <algorithm>
#include <cerrno>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopbacksocket.h"

using namespace Qt::StringLiterals;

namespace {

// The length a request header declares, 0 when none.
qsizetype DeclaredLength(const QByteArray& header)
{
    // Lowercasing makes the name case-insensitive. The search includes the preceding CRLF so it
    // matches only at a line start, which holds because the request line comes first. Example:
    // "...\r\nContent-Length: 12\r\n" skips the 17 characters of "\r\ncontent-length:" and parses
    // " 12" to 12.
    const QByteArray lower = header.toLower();
    const qsizetype at = lower.indexOf("\r\ncontent-length:"_ba);
    if (at < 0) {
        return 0;
    }
    // The search starts after the CRLF before the name. Callers pass the header with its final
    // CRLF, so the end of the line is found.
    const qsizetype end = lower.indexOf("\r\n"_ba, at + 2);
    return lower.mid(at + 17, end - at - 17).trimmed().toLongLong();
}

} // namespace

CScriptedServer::Script& CScriptedServer::Script::Send(const QByteArray& bytes)
{
    steps.push_back({Step::Send, bytes});
    return *this;
}

CScriptedServer::Script& CScriptedServer::Script::SendSplit(const QByteArray& bytes,
                                                            const std::vector<qsizetype>& offsets,
                                                            std::chrono::milliseconds pause)
{
    qsizetype from = 0;
    for (const qsizetype offset : offsets) {
        // Each offset is clamped between the previous cut and the size, so unordered or oversized
        // offsets give empty pieces instead of negative lengths. Example: 10 bytes with offsets
        // {4, 20} send 0..4, pause, 4..10, pause, then an empty last piece.
        const qsizetype to = std::clamp(offset, from, bytes.size());
        Send(bytes.mid(from, to - from));
        Pause(pause);
        from = to;
    }
    return Send(bytes.mid(from));
}

CScriptedServer::Script& CScriptedServer::Script::Pause(std::chrono::microseconds pause)
{
    steps.push_back({Step::Pause, {}, pause});
    return *this;
}

CScriptedServer::Script& CScriptedServer::Script::Reset()
{
    steps.push_back({Step::Reset});
    return *this;
}

CScriptedServer::Script& CScriptedServer::Script::WithoutReadingRequest()
{
    readRequest = false;
    return *this;
}

QByteArray CScriptedServer::Response(const QByteArray& body, const std::vector<QByteArray>& headerLines,
                                     const QByteArray& statusLine)
{
    QByteArray response = statusLine + "\r\n";
    for (const QByteArray& line : headerLines) {
        response += line + "\r\n";
    }
    return response + "\r\n" + body;
}

CScriptedServer::CScriptedServer()
{
    // If no listener could be opened, no thread starts and the port stays 0.
    m_listener = OpenLoopbackListener(m_port);
    if (m_listener >= 0) {
        m_acceptThread = std::thread([this] { AcceptLoop(); });
    }
}

CScriptedServer::~CScriptedServer()
{
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    // The accept thread is joined first because it alone appends to m_serveThreads, so the vector
    // no longer changes while it is iterated below.
    if (m_acceptThread.joinable()) {
        m_acceptThread.join();
    }
    for (std::thread& thread : m_serveThreads) {
        thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

void CScriptedServer::Respond(const Script& script)
{
    std::lock_guard lock(m_mutex);
    // Scripts are kept rather than consumed; AcceptLoop picks one by connection index.
    m_scripts.push_back(script);
}

void CScriptedServer::Respond(const QByteArray& bytes)
{
    Respond(Script().Send(bytes));
}

QString CScriptedServer::Host() const
{
    return u"127.0.0.1:"_s + QString::number(m_port);
}

QString CScriptedServer::Url(const QString& path) const
{
    return u"http://"_s + Host() + path;
}

bool CScriptedServer::WaitForConnections(int count, std::chrono::milliseconds wait) const
{
    std::unique_lock lock(m_mutex);
    // Counts ended connections, not accepted ones. The predicate is checked again on every notify
    // from Serve.
    return m_changed.wait_for(lock, wait, [&] {
        return std::count_if(m_connections.begin(), m_connections.end(),
                             [](const Connection& c) { return c.ended; }) >= count;
    });
}

int CScriptedServer::ConnectionCount() const
{
    std::lock_guard lock(m_mutex);
    return static_cast<int>(m_connections.size());
}

QByteArray CScriptedServer::Received(int connection) const
{
    std::lock_guard lock(m_mutex);
    if (connection < 0 || static_cast<size_t>(connection) >= m_connections.size()) {
        return {};
    }
    return m_connections[static_cast<size_t>(connection)].received;
}

int CScriptedServer::MostAtOnce() const
{
    std::lock_guard lock(m_mutex);
    return m_mostAtOnce;
}

bool CScriptedServer::Stopping() const
{
    std::lock_guard lock(m_mutex);
    return m_stop;
}

void CScriptedServer::Sleep(std::chrono::microseconds pause) const
{
    std::unique_lock lock(m_mutex);
    // Waiting on the condition variable instead of sleeping lets the destructor's notify end a
    // pause early.
    m_changed.wait_for(lock, pause, [this] { return m_stop; });
}

void CScriptedServer::AcceptLoop()
{
    while (!Stopping()) {
        pollfd entry{m_listener, POLLIN, 0};
        // The 20 ms poll keeps the loop checking the stop flag instead of blocking in accept.
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            continue;
        }
        // Disabling Nagle's algorithm keeps the pieces from SendSplit from being merged into one
        // segment.
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // The lock is held while the record is added and the script is chosen, so a Respond call
        // made before this accept is seen.
        std::lock_guard lock(m_mutex);
        const size_t index = m_connections.size();
        m_connections.emplace_back();
        m_mostAtOnce = std::max(m_mostAtOnce, ++m_open);
        Script script;
        if (m_scripts.empty()) {
            script.Send(Response("ok"));
        } else {
            // Connections past the last script reuse it. Example: with two scripts, connection 5
            // gets script 1.
            script = m_scripts[std::min(index, m_scripts.size() - 1)];
        }
        // The script is captured by value, so a later Respond does not change a connection that is
        // already served.
        m_serveThreads.emplace_back([this, socket, index, script] { Serve(socket, index, script); });
    }
}

bool CScriptedServer::ReadSome(int socket, size_t index, int waitMs)
{
    pollfd entry{socket, POLLIN, 0};
    const int ready = ::poll(&entry, 1, waitMs);
    // A timeout or interrupted poll still counts as open. Only a poll error, end of stream or recv
    // error returns false.
    if (ready == 0 || (ready < 0 && errno == EINTR)) {
        return true;
    }
    char buffer[65536];
    const ssize_t got = ready > 0 ? ::recv(socket, buffer, sizeof buffer, 0) : -1;
    if (got <= 0) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    m_connections[index].received.append(buffer, got);
    return true;
}

bool CScriptedServer::ReadRequest(int socket, size_t index)
{
    while (!Stopping()) {
        const QByteArray received = Received(static_cast<int>(index));
        const qsizetype headerEnd = received.indexOf("\r\n\r\n"_ba);
        if (headerEnd >= 0 &&
            received.size() >= headerEnd + 4 + DeclaredLength(received.left(headerEnd + 2))) {
            return true;
        }
        if (!ReadSome(socket, index, 20)) {
            return false;
        }
    }
    return false;
}

void CScriptedServer::Serve(int socket, size_t index, Script script)
{
    // When the client closes before a full request, open is false: sends are skipped, but pauses
    // and a reset still run.
    bool open = !script.readRequest || ReadRequest(socket, index);
    bool reset = false;
    for (const Script::Step& step : script.steps) {
        if (Stopping()) {
            break;
        }
        if (step.kind == Script::Step::Send) {
            // A client that went away early stops the script, but what it sent is kept.
            open = open && SendAll(socket, step.bytes.constData(), step.bytes.size());
        } else if (step.kind == Script::Step::Pause) {
            Sleep(step.pause);
        } else {
            // Lingering with a zero timeout makes the close below send a reset instead of an
            // orderly end of stream.
            const linger abortive{1, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            reset = true;
            break;
        }
    }
    if (!reset) {
        // The answer ends with the stream; what the client still sends is recorded.
        ::shutdown(socket, SHUT_WR);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!Stopping() && std::chrono::steady_clock::now() < until && ReadSome(socket, index, 20)) {
        }
    }
    ::close(socket);
    {
        std::lock_guard lock(m_mutex);
        // ended and m_open change under one lock before the notify, so WaitForConnections and
        // MostAtOnce see a consistent count.
        m_connections[index].ended = true;
        --m_open;
    }
    m_changed.notify_all();
}

quint16 UnusedLoopbackPort()
{
    quint16 port = 0;
    const int listener = OpenLoopbackListener(port);
    if (listener >= 0) {
        // A port the system just handed out and nobody listens on any more: connecting is refused.
        ::close(listener);
    }
    // Returns 0 when no listener could be opened.
    return port;
}
