#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include <QString>

// A loopback relay in front of a real server that breaks the connection in the middle of a request:
// it forwards what the client sends until so many bytes have passed, then resets both connections.
// The server so receives a request cut off in its body, the way a connection lost during an upload
// leaves it. Answers are forwarded as they come. It serves one connection at a time from a thread of
// its own, so that a client that blocks its thread is still served.
class CCuttingRelay {
public:
    CCuttingRelay(uint16_t targetPort, int64_t cutAfter);
    ~CCuttingRelay();
    CCuttingRelay(const CCuttingRelay&) = delete;
    CCuttingRelay& operator=(const CCuttingRelay&) = delete;

    bool Listening() const { return m_listener >= 0; }
    // "127.0.0.1:port", as a url's host.
    QString Host() const;
    // Connections cut so far.
    int Cuts() const { return m_cuts; }
    // Request bytes forwarded to the server, over all connections.
    int64_t Forwarded() const { return m_forwarded; }

private:
    void AcceptLoop();
    void Relay(int client);

    uint16_t m_targetPort;
    int64_t m_cutAfter;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_cuts{0};
    std::atomic<int64_t> m_forwarded{0};
    std::thread m_thread;
};
