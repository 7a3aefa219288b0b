#pragma once

#include <limits>

#include <QByteArray>
#include <QByteArrayView>

// Splits the bytes of a response, chunk by chunk as they arrive, into its header and its body.
// The header ends at the first CR LF CR LF, wherever the chunks happen to be cut; those four bytes
// belong to neither part. Once complete, the header is kept in lower case and its
// "content-length: " value, when present, is read. The status line is not looked at: whatever the
// status, the body is what follows the header.
class CHttpResponseReader {
public:
    // A header longer than this is refused, so that a peer that never ends its header cannot make
    // the program hold an ever-growing text.
    static constexpr qsizetype kMaxHeaderBytes = 64 * 1024;

    // Forgets the header; the body belongs to the caller.
    void Reset();

    // Takes one chunk: header bytes go to the header, every byte after it is appended to the body.
    // Returns false when the header is longer than kMaxHeaderBytes; nothing of that chunk then
    // reaches the body.
    bool Take(QByteArrayView chunk, QByteArray& body);

    bool HeaderComplete() const { return m_complete; }
    // The header text without its final CR LF CR LF; in lower case once complete.
    const QByteArray& Header() const { return m_header; }
    // The value of "content-length: " (with its blank) in the complete header; -1 when it has none.
    qint64 ContentLength() const { return m_contentLength; }

    // The decimal number at the start of a text: leading blanks and a sign are allowed, the digits
    // end at the first other byte, no digits give 0; clamped to the range of qint64.
    static qint64 ParseLength(QByteArrayView text);

    // Appends bytes to a body whose final size is not known, doubling its room when it runs out so
    // that a large body is not copied over and over.
    static void AppendGrowing(QByteArray& body, QByteArrayView bytes);
    // Makes room for that many more bytes the same way, the doubling never reserving past `most`
    // bytes in all (a body that may not grow past a ceiling gets no room beyond it).
    static void MakeRoom(QByteArray& body, qsizetype more,
                         qsizetype most = std::numeric_limits<qsizetype>::max());

private:
    QByteArray m_header;
    bool m_complete = false;
    qint64 m_contentLength = -1;
};
