#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>

// A plain HTTP server on 127.0.0.1 for the benchmark, serving from threads of its own: a GET is
// answered with the body it was given (with its Content-Length), a POST is read whole and answered
// "Status=OK". It answers "Expect: 100-continue" as an HTTP/1.1 server would.
class CLoopbackServer {
public:
    explicit CLoopbackServer(QByteArray body);
    ~CLoopbackServer();
    CLoopbackServer(const CLoopbackServer&) = delete;
    CLoopbackServer& operator=(const CLoopbackServer&) = delete;

    uint16_t Port() const { return m_port; }
    // Body bytes of the last POST read.
    int64_t LastUploadBytes() const { return m_lastUpload; }

private:
    void Accept();
    void Serve(int socket);

    QByteArray m_body;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int64_t> m_lastUpload{0};
    std::thread m_acceptThread;
    std::mutex m_mutex;
    std::vector<std::thread> m_threads;
};
