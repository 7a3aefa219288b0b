/*
 * Splits a response into header and body as chunks arrive. Until the CR LF CR LF is seen, each
 * chunk is added to m_header and searched; the bytes after it go to the caller's body, the header
 * is lower-cased and its length read. From then on every chunk goes straight to the body through
 * AppendGrowing, whose room comes from MakeRoom. Reset must come before the same reader takes
 * another response.
 */
#include "httpresponsereader.h"

#include <algorithm>
#include <limits>

#include "platform/codepage.h"

using namespace Qt::StringLiterals;

void CHttpResponseReader::Reset()
{
    m_header.clear();
    m_complete = false;
    m_contentLength = -1;
}

bool CHttpResponseReader::Take(QByteArrayView chunk, QByteArray& body)
{
    if (m_complete) {
        AppendGrowing(body, chunk);
        return true;
    }
    // The end of the header may have begun in an earlier chunk: look again at its last three bytes.
    const qsizetype searchFrom = std::max<qsizetype>(0, m_header.size() - 3);
    // Kept so a refused chunk can be cut back out, leaving the header as it was before the call.
    const qsizetype oldSize = m_header.size();
    m_header.append(chunk);
    const qsizetype end = m_header.indexOf("\r\n\r\n"_ba, searchFrom);
    if (end < 0) {
        // Up to three of the held bytes may be the start of the end; more than that cannot
        // complete within the limit any more.
        if (m_header.size() > kMaxHeaderBytes + 3) {
            m_header.truncate(oldSize);
            return false;
        }
        return true;
    }
    // end is the header's length without its terminator, so a header of exactly kMaxHeaderBytes
    // bytes still passes.
    if (end > kMaxHeaderBytes) {
        m_header.truncate(oldSize);
        return false;
    }
    // The view points into m_header, so the rest must be copied out before the truncate and
    // reassignment below.
    const QByteArrayView rest = QByteArrayView(m_header).sliced(end + 4);
    AppendGrowing(body, rest);
    m_header.truncate(end);
    // The search below is lower-case only, so this lets "Content-Length: " in any case match; 16
    // is that key's length.
    m_header = LowerCp1252(m_header);
    m_complete = true;
    const qsizetype at = m_header.indexOf("content-length: "_ba);
    if (at >= 0) {
        m_contentLength = ParseLength(QByteArrayView(m_header).sliced(at + 16));
    }
    return true;
}

qint64 CHttpResponseReader::ParseLength(QByteArrayView text)
{
    // Examples: "  +1234\r\n" gives 1234, "-5" gives -5, "abc" gives 0.
    qsizetype i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\v' || text[i] == '\f')) {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    qint64 value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const int digit = text[i] - '0';
        // The test catches value * 10 + digit passing kMax before it happens; once clamped, every
        // further digit keeps kMax, so 25 nines give kMax.
        value = value > (kMax - digit) / 10 ? kMax : value * 10 + digit;
    }
    return negative ? -value : value;
}

void CHttpResponseReader::AppendGrowing(QByteArray& body, QByteArrayView bytes)
{
    if (bytes.isEmpty()) {
        return;
    }
    MakeRoom(body, bytes.size());
    body.append(bytes);
}

void CHttpResponseReader::MakeRoom(QByteArray& body, qsizetype more, qsizetype most)
{
    const qsizetype needed = body.size() + more;
    if (needed > body.capacity()) {
        // Example: capacity 1000 full, 10 more bytes: reserves 2000. With most 1500 it reserves
        // 1500; needed always wins over both. A capacity of 0 reserves just needed.
        const qsizetype doubled = body.capacity() > most / 2 ? most : body.capacity() * 2;
        body.reserve(std::max(needed, std::min(doubled, most)));
    }
}
