#pragma once

#include <QByteArray>

// What came back from one exchange on a plain socket, exactly as it arrived.
struct RawHttpReply {
    bool connected = false;
    // The peer ended the connection in order (end of stream) or with a reset; or the wait ran out.
    bool closed = false;
    bool reset = false;
    bool timedOut = false;
    QByteArray bytes;
    // Split out of bytes when they hold a status line and a header.
    int status = 0;
    QByteArray header;
    QByteArray body;

    // A header's value (name without regard to case), empty when missing.
    QByteArray Header(QByteArrayView name) const;
};

// Sends the request bytes as they are to 127.0.0.1:port and reads until the peer closes, the
// connection breaks or timeoutMs pass. It speaks no HTTP itself, so tests control every byte, as the
// real client writes them (HTTP/1.0, unescaped urls, its own multipart bodies).
RawHttpReply SendRawHttp(int port, const QByteArray& request, int timeoutMs = 15000);
