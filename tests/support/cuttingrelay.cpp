/*
 * Implements the cutting relay. A thread polls a loopback listener and relays each accepted
 * connection to the target port until its request byte budget is used up, then resets both sides.
 * Relay runs inside the accept loop, so a second client waits until the first connection ends.
 * Both loops poll with a 20 ms timeout, so the destructor's stop flag is seen within about that
 * time.
 */
#include "cuttingrelay.h"

#include <algorithm>

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "loopbacksocket.h"

using namespace Qt::StringLiterals;

namespace {

// Closes a socket so that its peer sees a reset, not an orderly end.
void ResetSocket(int socket)
{
    // A linger of zero seconds makes close send a reset and drop any unsent data.
    const linger abortive{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
    ::close(socket);
}

int ConnectToLoopback(uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    // Gives -1 both when no socket can be made and when connect fails.
    if (socket >= 0 && ::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(socket);
        return -1;
    }
    return socket;
}

} // namespace

CCuttingRelay::CCuttingRelay(uint16_t targetPort, int64_t cutAfter)
    : m_targetPort(targetPort), m_cutAfter(cutAfter)
{
    m_listener = OpenLoopbackListener(m_port);
    if (m_listener >= 0) {
        // The thread starts only with an open listener; otherwise Listening reports false and
        // nothing is relayed.
        m_thread = std::thread([this] { AcceptLoop(); });
    }
}

CCuttingRelay::~CCuttingRelay()
{
    // The stop flag must be set before join, or the loops polling it would never end.
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listener >= 0) {
        ::close(m_listener);
    }
}

QString CCuttingRelay::Host() const
{
    return u"127.0.0.1:"_s + QString::number(m_port);
}

void CCuttingRelay::AcceptLoop()
{
    while (!m_stop) {
        pollfd entry{m_listener, POLLIN, 0};
        if (::poll(&entry, 1, 20) <= 0) {
            continue;
        }
        const int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            Relay(client);
        }
    }
}

void CCuttingRelay::Relay(int client)
{
    const int server = ConnectToLoopback(m_targetPort);
    if (server < 0) {
        ResetSocket(client);
        return;
    }
    int64_t passed = 0;
    char buffer[16384];
    while (!m_stop) {
        pollfd entries[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(entries, 2, 20) < 0) {
            break;
        }
        if (entries[0].revents != 0) {
            // The read is capped so that exactly m_cutAfter bytes reach the server: with 40000 the
            // reads take at most 16384, 16384 and then 7232, and the cut follows.
            const int64_t room = std::min<int64_t>(sizeof buffer, m_cutAfter - passed);
            const ssize_t got = ::recv(client, buffer, static_cast<size_t>(room), 0);
            // Poll also reports a closed or failed socket; recv then returns 0 or less and the
            // relay ends.
            if (got <= 0 || !SendAll(server, buffer, got)) {
                break;
            }
            passed += got;
            m_forwarded += got;
            // The budget is per connection, while m_forwarded counts over all connections.
            if (passed >= m_cutAfter) {
                ++m_cuts;
                break;
            }
        }
        if (entries[1].revents != 0) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0 || !SendAll(client, buffer, got)) {
                break;
            }
        }
    }
    ResetSocket(server);
    ResetSocket(client);
}
