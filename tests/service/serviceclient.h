/*
 * ServiceTest is the fixture base: it builds command targets and multipart POSTs for a Member,
 * sends them through the inherited service object, and turns each reply into a ServiceAnswer with
 * ParseAnswer. Answers are read line by line into a key map, so list records appear as keys with
 * an index suffix such as TITLE_0, which Records, Find and Field walk. MakeJpeg and ReadImage
 * supply and check picture bytes for uploads.
 */
#pragma once

// Helpers of the service tests: requests built byte for byte as the client builds them, and answers
// read the way the client reads them.

#include <optional>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include "platform/codepage.h"
#include "support/velmoraservicetest.h"

using namespace Qt::StringLiterals;

// The fixed multipart boundary, which must not occur in any field value or file content these
// helpers send.
inline constexpr QByteArrayView kBoundary = "7d012231wpdif078e";

// One answer: its status line and its keys, values decoded from Windows-1252 with "<br>" turned into
// line breaks.
struct ServiceAnswer {
    // True only when the first body line is exactly 1.
    bool success = false;
    // The status line itself is also stored, as key 1 or 0 with an empty value.
    QMap<QString, QString> values;
    RawHttpReply reply;

    // A missing key gives an empty string, so only Has tells an absent key from an empty one.
    QString operator[](const QString& key) const { return values.value(key); }
    QString operator[](const char* key) const { return values.value(QString::fromLatin1(key)); }
    bool Has(const QString& key) const { return values.contains(key); }
    // How many records of a list the answer holds (counted by their ID keys).
    int Records() const
    {
        int count = 0;
        // Counting stops at the first missing or empty ID_n, so records must be numbered from 0
        // without gaps; with ID_0 and ID_1 present the result is 2.
        while (!values.value(u"ID_%1"_s.arg(count)).isEmpty()) {
            ++count;
        }
        return count;
    }
    // The index of the record whose field has this value, or -1.
    int Find(const QString& field, const QString& value) const
    {
        // Records() is evaluated again on every pass of the loop.
        for (int i = 0; i < Records(); ++i) {
            if (values.value(u"%1_%2"_s.arg(field).arg(i)) == value) {
                return i;
            }
        }
        return -1;
    }
    QString Field(const QString& field, int index) const
    {
        return values.value(u"%1_%2"_s.arg(field).arg(index));
    }
    // A missing or non-numeric field gives 0.
    qint64 Number(const QString& field, int index) const { return Field(field, index).toLongLong(); }
};

inline ServiceAnswer ParseAnswer(const RawHttpReply& reply)
{
    ServiceAnswer answer;
    answer.reply = reply;
    // Splitting leaves an empty piece after the final newline, which is dropped; blank lines
    // inside the body stay and are stored under an empty key.
    QList<QByteArray> lines = reply.body.split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    answer.success = !lines.isEmpty() && lines.first() == "1";
    for (const QByteArray& line : lines) {
        // The value is the text between the first and the second ||; anything after a second || is
        // cut off.
        const qsizetype separator = line.indexOf("||");
        const QByteArray key = separator < 0 ? line : line.first(separator);
        QByteArray value = separator < 0 ? QByteArray() : line.sliced(separator + 2);
        const qsizetype further = value.indexOf("||");
        if (further >= 0) {
            value.truncate(further);
        }
        // A later line with the same key overwrites the earlier one.
        answer.values[DecodeCp1252(key)] = DecodeCp1252(value).replace(u"<br>"_s, u"\n"_s);
    }
    return answer;
}

struct FilePart {
    QByteArray name = "jpegFile";
    // Upload sets only the content and keeps these defaults for the part name, file name and type.
    QByteArray fileName = "/tmp/VelmoraAfx/photo.jpg";
    QByteArray contentType = "image/jpeg";
    QByteArray content;
};

using Fields = QList<QPair<QByteArray, QByteArray>>;

// A multipart POST exactly as the client writes it.
inline QByteArray MultipartRequest(const QByteArray& path, const QString& hostPort, const Fields& fields,
                                   const std::optional<FilePart>& file = std::nullopt)
{
    // Every part starts with the boundary line and a form-data disposition; names and values are
    // copied raw, without escaping.
    const QByteArray prefix = "--" + kBoundary.toByteArray() + "\r\nContent-Disposition: form-data; name=";
    QByteArray body;
    for (const auto& [name, value] : fields) {
        body += prefix + '"' + name + "\"\r\n\r\n" + value + "\r\n";
    }
    if (file) {
        body += prefix + '"' + file->name + "\"; filename=\"" + file->fileName +
                "\"\r\nContent-Type: " + file->contentType + "\r\n\r\n" + file->content + "\r\n";
    }
    // The closing boundary ends with two dashes and a line break.
    body += "--" + kBoundary.toByteArray() + "--\r\n";
    // Content-Length counts only the body, and is computed once the body is complete.
    return "POST " + path + " HTTP/1.0\r\nUser-Agent: VelmoraNetClient/1.0\r\nHost: " + hostPort.toLatin1() +
           "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary.toByteArray() +
           "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A member as the client logs him in: the name as typed, the hash of the password.
struct Member {
    QString name;
    QString password;

    QByteArray Name() const { return EncodeCp1252(name); }
    // The name goes out as Windows-1252 bytes and the password only as its hash in Latin-1.
    QByteArray Hash() const { return PasswordHash(password).toLatin1(); }
    Fields Identification(const QByteArray& command) const
    {
        // The same fields, order and build 3895 as Target writes into the query.
        return {{"v", "1"}, {"u", Name()}, {"p", Hash()}, {"a", command}, {"c", "3895"}};
    }
};

// Both members are expected in the seeded data; the login test shows kDemo without premium and
// kPro with it.
inline const Member kDemo{u"demo"_s, u"demo"_s};
inline const Member kPro{u"pro"_s, u"pro"_s};

// A JPEG made in memory: width x height, a gradient so that it is no flat colour.
inline QByteArray MakeJpeg(int width, int height)
{
    // Red rises with x and green with y from 0 to just under 255, with blue fixed at 128; at x 160
    // of width 320, red is 160 * 255 / 320 = 127.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, 128));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 80);
    return bytes;
}

inline QImage ReadImage(const QByteArray& bytes)
{
    QImage image;
    // Bytes that are not a readable JPEG give a null image.
    image.loadFromData(bytes, "JPEG");
    return image;
}

// A test with a running, seeded service and the client's commands at hand.
class ServiceTest : public VelmoraServiceTest {
protected:
    // Extra service arguments are handed to the base fixture.
    explicit ServiceTest(QStringList arguments = {}) : VelmoraServiceTest(std::move(arguments)) {}

    QByteArray Target(const Member& member, const QByteArray& command,
                      const QByteArray& parameters = {}) const
    {
        // The fields keep a fixed order ending in c=3895, with name and hash unescaped; extra
        // parameters come after the build.
        QByteArray target =
            "/client/kv1.fcgi?v=1&u=" + member.Name() + "&p=" + member.Hash() + "&a=" + command + "&c=3895";
        if (!parameters.isEmpty()) {
            target += '&' + parameters;
        }
        return target;
    }
    ServiceAnswer Get(const Member& member, const QByteArray& command, const QByteArray& parameters = {})
    {
        return ParseAnswer(service.Get(Target(member, command, parameters)));
    }
    ServiceAnswer Post(const Member& member, const QByteArray& command, const Fields& fields,
                       const std::optional<FilePart>& file = std::nullopt,
                       const QByteArray& path = "/client/kv1.fcgi")
    {
        // Identification fields come first, then the command's own fields, then the optional file
        // part.
        return ParseAnswer(service.Send(
            MultipartRequest(path, service.HostPort(), member.Identification(command) + fields, file)));
    }
    ServiceAnswer Upload(const Member& member, qint64 albumId, const QByteArray& jpeg,
                         const QByteArray& title = "Uploaded", const QByteArray& caption = "")
    {
        FilePart file;
        file.content = jpeg;
        // Uploads go to their own upload path instead of the command path.
        return Post(member, "addPhoto",
                    {{"title", title},
                     {"caption", caption},
                     {"albumID", QByteArray::number(albumId)},
                     {"resampled", "1"}},
                    file, "/client/clientUpload.cgi");
    }
    ServiceAnswer Albums(const Member& member) { return Get(member, "getAllAlbums"); }
    ServiceAnswer Photos(const Member& member, qint64 albumId)
    {
        return Get(member, "getAllPhotos", "albumID=" + QByteArray::number(albumId));
    }
    // The ID of the member's album with this title, or -1.
    qint64 AlbumId(const Member& member, const QString& title)
    {
        const ServiceAnswer albums = Albums(member);
        const int index = albums.Find(u"TITLE"_s, title);
        // Gives -1 when no album has this title; through Find, only records up to the first
        // missing ID are searched.
        return index < 0 ? -1 : albums.Number(u"ID"_s, index);
    }
    qint64 CreateAlbum(const Member& member, const QByteArray& title, const QByteArray& topic = "5")
    {
        const ServiceAnswer answer = Post(member, "createAlbum",
                                          {{"title", title},
                                           {"description", ""},
                                           {"searchwords", ""},
                                           {"private", "0"},
                                           {"allowOrders", "0"},
                                           {"topicID", topic}});
        // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value;
        // a failed creation yields 0 from the missing AlbumID.
        EXPECT_TRUE(answer.success) << answer["Error"].toStdString();
        return answer["AlbumID"].toLongLong();
    }
    // Fetches a picture url from an answer through the service.
    RawHttpReply Fetch(const QString& url)
    {
        // Picture urls begin with the service's own base url; stripping it leaves the path that
        // service.Get takes.
        const QString prefix = service.BaseUrl();
        EXPECT_TRUE(url.startsWith(prefix)) << url.toStdString();
        return service.Get(url.sliced(prefix.size()).toLatin1());
    }
};
