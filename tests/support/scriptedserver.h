#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>
#include <QString>

// A loopback peer whose answers are scripted byte by byte, for the wire edge cases of the HTTP
// client: answers cut into pieces at chosen offsets, pauses, early closes and resets. It records the
// exact bytes each connection received. It serves from threads of its own, so that a client that
// blocks its thread (the blocking connection) can still be answered; several connections are served
// at once.
class CScriptedServer {
public:
    // What the server does on one connection. By default it first reads the request (up to the end
    // of its header and the body its Content-Length declares, or until the client stops sending),
    // then runs the steps, then closes its side and reads on until the client closes.
    class Script {
    public:
        struct Step {
            enum Kind { Send, Pause, Reset } kind;
            QByteArray bytes;
            std::chrono::microseconds pause{0};
        };

        Script& Send(const QByteArray& bytes);
        // Sends the bytes in pieces cut at the offsets, pausing between two pieces, so that the
        // client receives them separately.
        Script& SendSplit(const QByteArray& bytes, const std::vector<qsizetype>& offsets,
                          std::chrono::milliseconds pause = std::chrono::milliseconds(50));
        Script& Pause(std::chrono::microseconds pause);
        // Ends the connection with a reset (no orderly close) once the steps before have run.
        Script& Reset();
        // Answers at once, without reading the request first.
        Script& WithoutReadingRequest();

        std::vector<Step> steps;
        bool readRequest = true;
    };

    // A whole response: the status line "HTTP/1.0 200 OK", the header lines given (each without its
    // CR LF), an empty line and the body.
    static QByteArray Response(const QByteArray& body, const std::vector<QByteArray>& headerLines = {},
                               const QByteArray& statusLine = "HTTP/1.0 200 OK");

    // Listens on 127.0.0.1 on a free port.
    CScriptedServer();
    ~CScriptedServer();
    CScriptedServer(const CScriptedServer&) = delete;
    CScriptedServer& operator=(const CScriptedServer&) = delete;

    // The script for the next connection; the last one given also serves every later connection.
    // Without any script, a connection gets "HTTP/1.0 200 OK" with the body "ok".
    void Respond(const Script& script);
    // Shorthand: a script that sends these bytes.
    void Respond(const QByteArray& bytes);

    quint16 Port() const { return m_port; }
    // "127.0.0.1:port", as a url's host.
    QString Host() const;
    // "http://127.0.0.1:port" followed by the path.
    QString Url(const QString& path) const;

    // Waits until this many connections have ended; false when they did not within the time.
    bool WaitForConnections(int count, std::chrono::milliseconds wait = std::chrono::seconds(10)) const;
    // Connections accepted so far.
    int ConnectionCount() const;
    // The exact bytes a connection (0-based, in the order accepted) received.
    QByteArray Received(int connection) const;
    // The most connections that were open at the same time.
    int MostAtOnce() const;

private:
    struct Connection {
        QByteArray received;
        bool ended = false;
    };

    void AcceptLoop();
    void Serve(int socket, size_t index, Script script);
    bool ReadRequest(int socket, size_t index);
    // Reads what is waiting (up to a short wait); false at the end of the stream or an error.
    bool ReadSome(int socket, size_t index, int waitMs);
    bool Stopping() const;
    // Waits for a pause, or less when the server is shutting down.
    void Sleep(std::chrono::microseconds pause) const;

    int m_listener = -1;
    quint16 m_port = 0;
    std::thread m_acceptThread;
    std::vector<std::thread> m_serveThreads;

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_stop = false;
    std::vector<Script> m_scripts;
    std::deque<Connection> m_connections;
    int m_open = 0;
    int m_mostAtOnce = 0;
};

// A loopback port on which nothing listens (a connection to it is refused).
quint16 UnusedLoopbackPort();
