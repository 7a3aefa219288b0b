#pragma once

#include <chrono>
#include <string>

#include <httplib.h>

#include <QByteArray>

// One client connection, read and written by the HTTP library through this stream. It exists for
// four reasons:
// - the client writes user names into its urls without escaping, so a request line may hold blanks;
//   the stream keeps the target exactly as it arrived and hands the library a copy with every blank
//   written as "%20", which it can parse;
// - every connection carries exactly one request and is closed after the answer, which is what an
//   HTTP/1.0 client waits for;
// - faults act on the connection itself: answers that are never sent, aborted connections;
// - the library refuses forms of more than 1,024 parts, so it is shown them as plain bodies, which
//   the service reads itself.
class CConnectionStream : public httplib::Stream {
public:
    CConnectionStream(int socket, std::chrono::milliseconds readTimeout,
                      std::chrono::milliseconds writeTimeout);
    ~CConnectionStream() override;
    CConnectionStream(const CConnectionStream&) = delete;
    CConnectionStream& operator=(const CConnectionStream&) = delete;

    bool is_readable() const override;
    bool is_writable() const override;
    ssize_t read(char* ptr, size_t size) override;
    ssize_t write(const char* ptr, size_t size) override;
    void get_remote_ip_and_port(std::string& ip, int& port) const override;
    void get_local_ip_and_port(std::string& ip, int& port) const override;
    socket_t socket() const override { return m_socket; }

    // Reads the request line and the header lines ahead of the library, so that the target can be
    // kept as it came and an oversized body thrown away instead of kept.
    void ReadHead();
    // The request target as the client wrote it (path and query), blanks included; of a url in
    // absolute form ("http://host/path"), the path and query.
    QByteArray RawTarget() const { return m_rawTarget; }
    // The body length the header announces; -1 when it announces none.
    qint64 ContentLength() const { return m_contentLength; }
    // The Content-Type of a "multipart/form-data" request, which the library is shown as a plain
    // body (it refuses forms of many parts); empty for any other request.
    QByteArray FormType() const { return m_formType; }
    // Reads the announced body and throws it away, for at most the given time and as long as the
    // client keeps sending; true when all of it was read. A client sends its whole request before it
    // reads a word of the answer, so a refusal it is to read must wait for the end of the body.
    bool DiscardBody(std::chrono::milliseconds within);

    // Nothing written from now on reaches the client.
    void DiscardWrites() { m_discard = true; }
    // The connection ends with a reset instead of an orderly close.
    void AbortOnClose() { m_abort = true; }
    // The client has closed its side (it gave up waiting).
    bool PeerClosed() const;
    // Ends the connection: an orderly close that lets the client read the whole answer, or a reset.
    void Close();

    // The stream of the request that the calling thread is handling, or none.
    static CConnectionStream* Current();
    static void SetCurrent(CConnectionStream* stream);

private:
    bool WaitFor(short events, std::chrono::milliseconds timeout) const;

    int m_socket;
    std::chrono::milliseconds m_readTimeout;
    std::chrono::milliseconds m_writeTimeout;
    QByteArray m_pending;
    qsizetype m_pendingOffset = 0;
    bool m_headRead = false;
    // Where the body begins in m_pending, once the head has been read whole.
    qsizetype m_bodyStart = -1;
    QByteArray m_rawTarget;
    qint64 m_contentLength = -1;
    QByteArray m_formType;
    bool m_discard = false;
    bool m_abort = false;
    bool m_closed = false;
};
