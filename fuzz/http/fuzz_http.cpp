// A response of any content, arriving in pieces cut at any points, goes through the receive path of
// a connection: the event-driven kind's (chunks read from a socket device) or the blocking kind's
// (reads straight into the body, with "nothing yet" between them). After every read the header and
// the body must account for every byte received: the header is the text before the first
// CR LF CR LF (in lower case once complete), the body every byte after it, and nothing is lost,
// doubled or moved, whatever the cuts. An answer is refused only for a header past its limit or a
// body past the connection's ceiling (declared or received), and a refused body is dropped.
//
// Input: byte 0 chooses the path, the size of the blocking reads and whether the body's ceiling is
// small, bytes 1-2 seed the cuts, the rest is the stream. Seeds are responses with three leading
// bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <QByteArray>
#include <QIODevice>

#include "net/httpconnection.h"
#include "platform/codepage.h"

namespace {

// A finding: says which property broke, then aborts so that the fuzzer keeps the input.
void Fail(const char* property, int line)
{
    std::fprintf(stderr, "%s:%d: %s\n", __FILE__, line, property);
    std::abort();
}
#define Check(condition) ((condition) ? void() : Fail(#condition, __LINE__))

// A socket stand-in: what it holds comes out in the pieces given, one piece (or what is left of it)
// per read at most, as a socket hands out what has arrived.
class CPiecewiseSocket : public QIODevice {
public:
    CPiecewiseSocket(QByteArrayView stream, std::minstd_rand& cuts) : m_stream(stream), m_cuts(cuts)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    // Lets the next piece arrive; false when the stream has all arrived.
    bool Arrive()
    {
        if (m_arrived == m_stream.size()) {
            return false;
        }
        m_arrived = std::min<qsizetype>(m_stream.size(), m_arrived + NextCut(m_cuts));
        return true;
    }
    qint64 bytesAvailable() const override { return m_arrived - m_read + QIODevice::bytesAvailable(); }
    bool isSequential() const override { return true; }
    qsizetype Read() const { return m_read; }

    static qsizetype NextCut(std::minstd_rand& cuts)
    {
        // Mostly short pieces, so that the end of the header falls across cuts, now and then long ones.
        const auto draw = cuts();
        return draw % 4 == 0 ? qsizetype(draw % 9000) + 1 : qsizetype(draw % 7) + 1;
    }

protected:
    qint64 readData(char* data, qint64 most) override
    {
        const qint64 count = std::min<qint64>(most, m_arrived - m_read);
        std::memcpy(data, m_stream.data() + m_read, size_t(count));
        m_read += count;
        return count;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArrayView m_stream;
    std::minstd_rand& m_cuts;
    qsizetype m_arrived = 0;
    qsizetype m_read = 0;
};

// A connection that only receives: the receive path of both kinds, driven by hand.
class CReceivingConnection : public CHttpConnection {
public:
    bool Request(bool, const QString&, int, bool, bool) override { return false; }

    // The event-driven kind: every waiting byte, in chunks of at most 4096.
    bool ReadWaiting(QIODevice& socket)
    {
        while (socket.bytesAvailable() > 0) {
            if (!ReceiveChunk(socket)) {
                return false;
            }
        }
        return true;
    }
    // The blocking kind: one read of at most `most` bytes; the reader hands out one piece.
    qint64 ReadOnce(qint64 most, QByteArrayView stream, qsizetype& at, std::minstd_rand& cuts)
    {
        return ReceiveWith(most, [&](char* data, qint64 size) -> qint64 {
            if (cuts() % 5 == 0) {
                return kNothingYet;
            }
            if (at == stream.size()) {
                return 0;
            }
            const qint64 count =
                std::min<qint64>({size, stream.size() - at, CPiecewiseSocket::NextCut(cuts)});
            std::memcpy(data, stream.data() + at, size_t(count));
            at += count;
            return count;
        });
    }
    using CHttpConnection::BodyComplete;
    using CHttpConnection::ReceivedPercent;
    using CHttpConnection::SetReceivedStatus;

protected:
    void Report() override {}
};

// The header and body of a connection after it received exactly `received`.
void CheckAccounted(const CReceivingConnection& connection, QByteArrayView received)
{
    const qsizetype end = QByteArrayView(received).indexOf(QByteArrayView("\r\n\r\n"));
    if (!connection.HeaderComplete()) {
        Check(end < 0 || end > CHttpResponseReader::kMaxHeaderBytes);
        Check(connection.ResponseBody().isEmpty());
        Check(connection.ResponseHeader() == received);
        return;
    }
    Check(end >= 0);
    const QByteArray& header = connection.ResponseHeader();
    const QByteArray& body = connection.ResponseBody();
    Check(header.size() + 4 + body.size() == received.size());
    Check(header == LowerCp1252(received.first(end)));
    Check(body == received.sliced(end + 4));
    const qsizetype lengthAt = header.indexOf("content-length: ");
    const qint64 length =
        lengthAt < 0 ? -1 : CHttpResponseReader::ParseLength(QByteArrayView(header).sliced(lengthAt + 16));
    Check(connection.ContentLength() == (length >= 0 ? length : -1));
    Check(connection.BodyComplete() == (length < 0 || body.size() >= length));
}

// After a refused read, having received exactly `received`: the body is dropped, and either the
// header passed its limit or the body (as declared or as received) passed the ceiling.
void CheckRefused(const CReceivingConnection& connection, QByteArrayView received)
{
    Check(connection.ResponseBody().isEmpty());
    const qsizetype end = QByteArrayView(received).indexOf(QByteArrayView("\r\n\r\n"));
    if (end < 0 || end > CHttpResponseReader::kMaxHeaderBytes) {
        Check(!connection.HeaderComplete());
        return;
    }
    Check(connection.HeaderComplete());
    const QByteArray& header = connection.ResponseHeader();
    const qsizetype lengthAt = header.indexOf("content-length: ");
    const qint64 length =
        lengthAt < 0 ? -1 : CHttpResponseReader::ParseLength(QByteArrayView(header).sliced(lengthAt + 16));
    Check(length > connection.MaxBody() || received.size() - end - 4 > connection.MaxBody());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3) {
        return 0;
    }
    const bool blocking = data[0] & 1;
    const qint64 most = (data[0] & 2) ? 1024 * 1024 : CHttpConnection::kReceiveChunk;
    const bool smallCeiling = data[0] & 4;
    std::minstd_rand cuts(unsigned(data[1]) << 8 | data[2]);
    const QByteArrayView stream(reinterpret_cast<const char*>(data) + 3, qsizetype(size) - 3);

    CReceivingConnection connection;
    connection.Prepare(CHttpConnection::kGet, QStringLiteral("http://127.0.0.1/x"), QStringLiteral("Fuzz"), 0,
                       nullptr, -1);
    if (smallCeiling) {
        connection.SetMaxBody(data[1] * 64);
    }
    if (blocking) {
        qsizetype at = 0;
        for (;;) {
            const qint64 received = connection.ReadOnce(most, stream, at, cuts);
            if (received == -1) {
                CheckRefused(connection, stream.first(at));
                return 0;
            }
            CheckAccounted(connection, stream.first(at));
            if (received == 0) {
                break;
            }
            if (received > 0) {
                connection.SetReceivedStatus(connection.ResponseBody().size());
            }
        }
    } else {
        CPiecewiseSocket socket(stream, cuts);
        while (socket.Arrive()) {
            if (!connection.ReadWaiting(socket)) {
                CheckRefused(connection, stream.first(socket.Read()));
                return 0;
            }
            CheckAccounted(connection, stream.first(socket.Read()));
        }
    }
    Check(connection.Transferred() == connection.ResponseBody().size());
    Check(connection.ReceivedPercent() >= 0);
    Check(stream.isEmpty() || connection.StatusText().startsWith(QStringLiteral("Fuzz...Received ")));
    return 0;
}
