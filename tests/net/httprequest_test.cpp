/*
 * Unit tests for the request helpers: splitting a URL into host and path, splitting a host into
 * name and port, building the request header, and building the multipart body. The header is
 * checked for a GET, a proxied GET and a multipart POST. Table-driven cases check each rule at its
 * edges, and the body tests write real files under the test root to upload.
 */
#include <gtest/gtest.h>

#include "net/httprequest.h"
#include "support/testenvironment.h"
#include "support/testfiles.h"

using namespace Qt::StringLiterals;

namespace {

TEST(SplitUrl, SplitsAtTheFirstSlashFromPositionThreeOn)
{
    struct Case {
        QString url;
        bool splits;
        QString host;
        QString path;
    };
    const Case cases[] = {
        {u"http://www.example.com/client/kv1.fcgi?a=1"_s, true, u"www.example.com"_s,
         u"/client/kv1.fcgi?a=1"_s},
        {u"www.example.com/x"_s, true, u"www.example.com"_s, u"/x"_s},
        {u"http://127.0.0.1:8080/p/q"_s, true, u"127.0.0.1:8080"_s, u"/p/q"_s},
        {u"abc/"_s, true, u"abc"_s, u"/"_s},
        // The scheme is dropped only when written in lower case.
        {u"HTTP://host/x"_s, true, u"HTTP:"_s, u"//host/x"_s},
        {u"ab/x"_s, false, {}, {}},
        {u"http://ab/x"_s, false, {}, {}},
        {u"http://host"_s, false, {}, {}},
        {u""_s, false, {}, {}},
    };
    for (const Case& c : cases) {
        // Prefilled so the loop can check that a failed split leaves both outputs untouched.
        QString host = u"old-host"_s;
        QString path = u"/old"_s;
        EXPECT_EQ(SplitUrl(c.url, host, path), c.splits) << c.url.toStdString();
        EXPECT_EQ(host, c.splits ? c.host : u"old-host"_s) << c.url.toStdString();
        EXPECT_EQ(path, c.splits ? c.path : u"/old"_s) << c.url.toStdString();
    }
}

TEST(SplitHostPort, TakesThePortWrittenAfterTheHost)
{
    struct Case {
        QString host;
        QString name;
        quint16 port;
    };
    // A missing, empty, zero, non-numeric or out-of-range port falls back to 80. Brackets around
    // an IPv6 name are stripped, and an unbracketed "::1" is kept whole as the name.
    const Case cases[] = {
        {u"www.example.com"_s, u"www.example.com"_s, 80},
        {u"127.0.0.1:8080"_s, u"127.0.0.1"_s, 8080},
        {u"localhost:1"_s, u"localhost"_s, 1},
        {u"host:65535"_s, u"host"_s, 65535},
        {u"host:65536"_s, u"host"_s, 80},
        {u"host:0"_s, u"host"_s, 80},
        {u"host:"_s, u"host"_s, 80},
        {u"host:8o"_s, u"host"_s, 80},
        {u"[::1]:8080"_s, u"::1"_s, 8080},
        {u"[::1]"_s, u"::1"_s, 80},
        {u"::1"_s, u"::1"_s, 80},
    };
    for (const Case& c : cases) {
        const CHostPort split = SplitHostPort(c.host);
        EXPECT_EQ(split.name, c.name) << c.host.toStdString();
        EXPECT_EQ(split.port, c.port) << c.host.toStdString();
    }
}

TEST(RequestHeader, GetHasTheAgentAndHostLinesOnly)
{
    EXPECT_EQ(BuildRequestHeader(false, u"www.example.com"_s, u"/client/kv1.fcgi?c=login"_s, false, 0),
              "GET /client/kv1.fcgi?c=login HTTP/1.0\r\n"
              "User-Agent: VelmoraNetClient/1.0\r\n"
              "Host: www.example.com\r\n"
              "\r\n"_ba);
}

TEST(RequestHeader, ThroughAProxyTheTargetIsAbsoluteAndHostStaysTheUrls)
{
    EXPECT_EQ(BuildRequestHeader(false, u"pics.example.com:8080"_s, u"/a.jpg"_s, true, 0),
              "GET http://pics.example.com:8080/a.jpg HTTP/1.0\r\n"
              "User-Agent: VelmoraNetClient/1.0\r\n"
              "Host: pics.example.com:8080\r\n"
              "\r\n"_ba);
}

TEST(RequestHeader, PostNamesTheMultipartTypeAndTheBodyLength)
{
    // The last argument is the body length. The GET tests pass 0, and their headers have no
    // Content-Length; here it follows the multipart type with its fixed boundary.
    EXPECT_EQ(BuildRequestHeader(true, u"h.example"_s, u"/client/clientUpload.cgi"_s, false, 1234),
              "POST /client/clientUpload.cgi HTTP/1.0\r\n"
              "User-Agent: VelmoraNetClient/1.0\r\n"
              "Host: h.example\r\n"
              "Content-Type: multipart/form-data; boundary=7d012231wpdif078e\r\n"
              "Content-Length: 1234\r\n"
              "\r\n"_ba);
}

class MultipartBody : public AlbrevoTest {
protected:
    QString WriteFile(const QString& name, const QByteArray& bytes)
    {
        return WriteTestFile(Root() + u"/files"_s, name, bytes);
    }
};

TEST_F(MultipartBody, FieldsThenFilesThenTheClosingBoundary)
{
    QByteArray binary;
    for (int i = 0; i < 256; ++i) {
        binary.append(static_cast<char>(i));
    }
    const QString jpeg = WriteFile(u"it's 'mine'.jpg"_s, binary);
    const QString text = WriteFile(u"notes.txt"_s, "line\r\n"_ba);
    const QByteArray shownJpeg = QString(jpeg).remove(u'\'').toUtf8();

    // The body starts non-empty to show that the parts are appended after what it already holds.
    QByteArray body = "kept"_ba;
    // Fields come first, in order, then files. Field values are written as Windows-1252 bytes, so
    // the é becomes a single byte, while file names stay UTF-8 with their apostrophes removed.
    // Each part ends with CR LF, so the text file's own CR LF is followed by another.
    ASSERT_TRUE(BuildMultipartBody({{u"u"_s, u"m\u00e9mber"_s}, {u"t"_s, u"two\r\nlines"_s}},
                                   {{jpeg, u"photo"_s, 2}, {text, u"notes"_s, 0}}, body));
    const QByteArray part = "--7d012231wpdif078e\r\nContent-Disposition: form-data; name="_ba;
    EXPECT_EQ(body, "kept"_ba + part + "\"u\"\r\n\r\nm\xe9mber\r\n" + part + "\"t\"\r\n\r\ntwo\r\nlines\r\n" +
                        part + "\"photo\"; filename=\"" + shownJpeg +
                        "\"\r\nContent-Type: image/jpeg\r\n\r\n" + binary + "\r\n" + part +
                        "\"notes\"; filename=\"" + text.toUtf8() +
                        "\"\r\nContent-Type: text/plain\r\n\r\nline\r\n\r\n" + "--7d012231wpdif078e--\r\n");
    EXPECT_FALSE(shownJpeg.contains('\''));
}

TEST_F(MultipartBody, WithoutFieldsOrFilesOnlyTheClosingBoundary)
{
    QByteArray body;
    ASSERT_TRUE(BuildMultipartBody({}, {}, body));
    EXPECT_EQ(body, "--7d012231wpdif078e--\r\n"_ba);
}

TEST_F(MultipartBody, ContentTypeCodes)
{
    const QString file = WriteFile(u"f"_s, "x"_ba);
    const QByteArray types[] = {"text/plain", "text/html", "image/jpeg", "image/gif"};
    // Codes 0 to 3 pick text/plain, text/html, image/jpeg and image/gif, in that order.
    for (int code = 0; code < 4; ++code) {
        QByteArray body;
        ASSERT_TRUE(BuildMultipartBody({}, {{file, u"f"_s, code}}, body));
        EXPECT_TRUE(body.contains("\r\nContent-Type: " + types[code] + "\r\n\r\nx\r\n")) << code;
    }
}

TEST_F(MultipartBody, AnUnknownTypeOrAnUnreadableFileFailsAndLeavesTheBody)
{
    const QString file = WriteFile(u"f"_s, "x"_ba);
    // Codes 4 and -1 are out of range. The third case fails on its second file even though the
    // first was readable. A folder cannot be read as a file.
    const std::vector<CHttpFilePart> failing[] = {
        {{file, u"f"_s, 4}},
        {{file, u"f"_s, -1}},
        {{file, u"f"_s, 2}, {Root() + u"/missing.jpg"_s, u"g"_s, 2}},
        {{MakeFolder(u"a folder"_s), u"f"_s, 2}},
    };
    for (const auto& files : failing) {
        QByteArray body = "before"_ba;
        EXPECT_FALSE(BuildMultipartBody({{u"a"_s, u"b"_s}}, files, body));
        // On any failure nothing is appended, not even the field or the parts built before the
        // failing one.
        EXPECT_EQ(body, "before"_ba);
    }
}

TEST_F(MultipartBody, AFilePastTheLimitFailsAndLeavesTheBody)
{
    constexpr qint64 kLimit = 1000;
    const QString atLimit = WriteFile(u"at.jpg"_s, QByteArray(kLimit, 'a'));
    QByteArray body;
    // A file of exactly the limit is accepted; the fourth argument sets that size limit.
    ASSERT_TRUE(BuildMultipartBody({}, {{atLimit, u"f"_s, 2}}, body, kLimit));
    EXPECT_TRUE(body.contains(QByteArray(kLimit, 'a')));

    // A device reports no size and never ends: it is read only up to the limit.
    const QString failing[] = {WriteFile(u"past.jpg"_s, QByteArray(kLimit + 1, 'p')), u"/dev/zero"_s};
    for (const QString& file : failing) {
        QByteArray kept = "before"_ba;
        // One byte past the limit fails, just as the endless device does.
        EXPECT_FALSE(BuildMultipartBody({}, {{file, u"f"_s, 2}}, kept, kLimit)) << file.toStdString();
        EXPECT_EQ(kept, "before"_ba);
    }
}

} // namespace
