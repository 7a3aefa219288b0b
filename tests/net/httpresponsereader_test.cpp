/*
 * Unit tests for the response reader, which is fed the bytes of an HTTP response in chunks and
 * splits them into a lower-cased header and a body. Feed cuts a whole response at given offsets,
 * passes each piece to Take and collects what the reader reports afterwards. Each test can
 * therefore check that the outcome does not depend on where the chunks end. Further tests cover
 * Content-Length parsing, the header size limit and how the body's capacity grows.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "net/httpresponsereader.h"

using namespace Qt::StringLiterals;

namespace {

// What one run of Feed yields; ok turns false as soon as Take refuses a piece.
struct Read {
    bool ok = true;
    QByteArray header;
    QByteArray body;
    qint64 contentLength = -1;
    bool complete = false;
};

// Feeds the response in pieces cut at the offsets.
Read Feed(const QByteArray& response, const std::vector<qsizetype>& cuts)
{
    CHttpResponseReader reader;
    Read read;
    qsizetype from = 0;
    std::vector<qsizetype> ends = cuts;
    ends.push_back(response.size());
    for (qsizetype end : ends) {
        // Clamping keeps each slice valid: a cut past the end, or before the previous cut, gives
        // an empty piece instead of an out-of-range slice.
        end = std::clamp(end, from, response.size());
        if (!reader.Take(QByteArrayView(response).sliced(from, end - from), read.body)) {
            read.ok = false;
            break;
        }
        from = end;
    }
    read.header = reader.Header();
    read.contentLength = reader.ContentLength();
    read.complete = reader.HeaderComplete();
    return read;
}

TEST(ResponseReader, FindsTheHeaderEndWhereverTheChunksAreCut)
{
    const QByteArray header = "HTTP/1.0 200 OK\r\nContent-Length: 10"_ba;
    const QByteArray response = header + "\r\n\r\n" + "0123456789";
    // end is the index of the first CR of the terminator. The cuts run from one byte before it,
    // through each position inside it, to one byte into the body.
    const qsizetype end = header.size();
    // Every cut from just before the CR LF CR LF to just after it, and the whole in one chunk.
    for (qsizetype cut = end - 1; cut <= end + 5; ++cut) {
        const Read read = Feed(response, {cut});
        EXPECT_TRUE(read.ok) << cut;
        EXPECT_TRUE(read.complete) << cut;
        // The header excludes the terminator and is lower-cased whole, the status line included.
        EXPECT_EQ(read.header, "http/1.0 200 ok\r\ncontent-length: 10"_ba) << cut;
        EXPECT_EQ(read.body, "0123456789"_ba) << cut;
        EXPECT_EQ(read.contentLength, 10) << cut;
    }
    // One byte at a time.
    std::vector<qsizetype> everyByte;
    for (qsizetype i = 1; i < response.size(); ++i) {
        everyByte.push_back(i);
    }
    const Read bytewise = Feed(response, everyByte);
    EXPECT_EQ(bytewise.body, "0123456789"_ba);
    EXPECT_EQ(bytewise.contentLength, 10);
}

TEST(ResponseReader, BodyKeepsLaterBlankLinesAndEndsOnlyWithTheStream)
{
    const Read read = Feed("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nab\r\n\r\ncd"_ba, {});
    // Only the first blank line ends the header. The body is everything after it, well beyond the
    // two bytes that Content-Length names.
    EXPECT_EQ(read.body, "ab\r\n\r\ncd"_ba);
    EXPECT_EQ(read.contentLength, 2);
}

TEST(ResponseReader, ContentLengthVariants)
{
    struct Case {
        QByteArray line;
        qint64 length;
    };
    // The name matches in any case, but only with a space after the colon. The number is read from
    // its leading digits, so "abc" gives 0, a minus sign is kept, and a value too big for qint64
    // stops at its maximum. -1 means no Content-Length was found.
    const Case cases[] = {
        {"Content-Length: 42", 42},
        {"CONTENT-LENGTH: 42", 42},
        {"content-length: 42", 42},
        {"Content-Length:42", -1},
        {"Content-Length:  42", 42},
        {"Content-Length: 42abc", 42},
        {"Content-Length: abc", 0},
        {"Content-Length: -5", -5},
        {"Content-Length: 99999999999999999999999", std::numeric_limits<qint64>::max()},
        {"X-Other: 1", -1},
    };
    for (const Case& c : cases) {
        const Read read = Feed("HTTP/1.0 200 OK\r\n" + c.line + "\r\n\r\nbody", {});
        EXPECT_EQ(read.contentLength, c.length) << c.line.toStdString();
        EXPECT_EQ(read.body, "body"_ba) << c.line.toStdString();
    }
}

TEST(ResponseReader, AnyStatusIsData)
{
    const Read read = Feed("HTTP/1.0 404 Not Found\r\n\r\nmissing"_ba, {});
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(read.body, "missing"_ba);
    EXPECT_EQ(read.header, "http/1.0 404 not found"_ba);
}

TEST(ResponseReader, AHeaderWithoutItsEndStaysIncomplete)
{
    const Read read = Feed("HTTP/1.0 200 OK\r\nContent-Length: 5\r\n"_ba, {10});
    EXPECT_TRUE(read.ok);
    EXPECT_FALSE(read.complete);
    EXPECT_TRUE(read.body.isEmpty());
    // Without the terminator the reader reports no Content-Length yet, even though that line was
    // already received.
    EXPECT_EQ(read.contentLength, -1);
}

TEST(ResponseReader, AHeaderPast64KiBIsRefused)
{
    const auto headerOf = [](qsizetype size) {
        QByteArray header = "HTTP/1.0 200 OK\r\nX-Pad: "_ba;
        header.append(size - header.size(), 'p');
        return header;
    };
    std::vector<qsizetype> chunks;
    for (qsizetype at = 4096; at < 70000; at += 4096) {
        chunks.push_back(at);
    }
    // Exactly at the limit it is taken, in chunks or whole.
    const QByteArray atLimit = headerOf(CHttpResponseReader::kMaxHeaderBytes) + "\r\n\r\nbody";
    EXPECT_EQ(Feed(atLimit, chunks).body, "body"_ba);
    EXPECT_EQ(Feed(atLimit, {}).body, "body"_ba);
    // One byte more is refused, whether its end arrives or not, and no byte reaches the body.
    const QByteArray tooLong = headerOf(CHttpResponseReader::kMaxHeaderBytes + 1) + "\r\n\r\nbody";
    for (const auto& cuts : {chunks, std::vector<qsizetype>{}}) {
        const Read read = Feed(tooLong, cuts);
        EXPECT_FALSE(read.ok);
        EXPECT_TRUE(read.body.isEmpty());
    }
    CHttpResponseReader endless;
    QByteArray body;
    bool ok = true;
    qsizetype fed = 0;
    // Feeds 4096-byte pieces with no line end at all until Take refuses one, stopping anyway after
    // 1 MiB.
    while (ok && fed < 1024 * 1024) {
        ok = endless.Take(QByteArray(4096, 'h'), body);
        fed += 4096;
    }
    EXPECT_FALSE(ok);
    // The refusal must come within one piece past the limit, and the kept header may exceed the
    // limit by at most three bytes.
    EXPECT_LE(fed, CHttpResponseReader::kMaxHeaderBytes + 4096);
    EXPECT_LE(endless.Header().size(), CHttpResponseReader::kMaxHeaderBytes + 3);
}

TEST(ResponseReader, TheHeaderIsLowerCasedAsWindows1252)
{
    const Read read = Feed("HTTP/1.0 200 OK\r\nX-Name: \xc0\xc9\xd7\x8a\r\n\r\n"_ba, {});
    // Letters are lowered by their Windows-1252 case pairs, including bytes above 0x7F; a byte
    // without a lower-case form is left as it is.
    EXPECT_EQ(read.header, "http/1.0 200 ok\r\nx-name: \xe0\xe9\xd7\x9a"_ba);
}

TEST(ResponseReader, BodyRoomGrowsGeometrically)
{
    QByteArray body;
    int growths = 0;
    qsizetype capacity = body.capacity();
    for (int i = 0; i < 4096; ++i) {
        CHttpResponseReader::AppendGrowing(body, QByteArray(1024, 'b'));
        // Counts each change of capacity, that is, each reallocation.
        if (body.capacity() != capacity) {
            ++growths;
            capacity = body.capacity();
        }
    }
    EXPECT_EQ(body.size(), 4096 * 1024);
    // Doubling from 1 KiB reaches 4 MiB in about a dozen steps, not thousands.
    EXPECT_LE(growths, 16);
}

TEST(ResponseReader, BodyRoomStopsGrowingAtItsCeiling)
{
    // Doubling 600 would reserve 1200; a body that may hold at most 1000 bytes gets no room past it.
    QByteArray body(600, 'b');
    body.squeeze();
    // Needs 610 bytes and would double to 1200, but the ceiling of 1000 keeps the capacity below
    // 1100.
    CHttpResponseReader::MakeRoom(body, 10, 1000);
    EXPECT_GE(body.capacity(), 610);
    EXPECT_LT(body.capacity(), 1100);
    // A need of 1100 bytes, past the ceiling, still gets room for all of them.
    CHttpResponseReader::MakeRoom(body, 500, 1000);
    EXPECT_GE(body.capacity(), 1100);
}

} // namespace
