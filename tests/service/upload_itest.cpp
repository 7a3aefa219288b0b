/*
 * Integration tests of the upload path of the running service. The service is started with small
 * photo and size limits, so each rule is reached in a few requests. Most tests go through the
 * shared ServiceTest helpers. They check what the service answers and what it leaves behind: photo
 * records, album counters and the number of picture files in its data folder. Two tests use a raw
 * socket instead, to send bodies far over the limit the way the desktop client does, writing
 * everything before reading any answer.
 */
#include "serviceclient.h"

#include <cerrno>
#include <functional>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <QDir>

namespace {

// Counts only the plain files directly in the pictures folder. Tests compare the count before and
// after a request to show that a refused or failed request wrote or deleted no picture.
int PictureFiles(const CVelmoraServiceProcess& service)
{
    return static_cast<int>(QDir(service.DataFolder() + u"/pictures"_s).entryList(QDir::Files).size());
}

// What the client gets from an upload: it sends the head, then the body in 2048-byte chunks, and reads
// nothing before all of it went out. sent is false when the service cut the connection under it (the
// client's Connection Error).
struct ClientExchange {
    bool sent = false;
    QByteArray answer;
};

// Returns sent false when no socket can be made, the connection fails, or a send fails before the
// head and every body byte went out; answer then stays empty. Once everything is sent, it reads
// until the service closes the connection or a read fails or times out.
ClientExchange SendLikeTheClient(int port, const QByteArray& head, qint64 bodyBytes)
{
    ClientExchange exchange;
    const int sock = ::socket(AF_INET, SOCK_STREAM, 0);
    if (sock < 0) {
        return exchange;
    }
    // With a 60-second limit on each send and receive, a service that stops reading or never
    // answers makes the call fail instead of hanging the test.
    const timeval patience{60, 0};
    ::setsockopt(sock, SOL_SOCKET, SO_SNDTIMEO, &patience, sizeof patience);
    ::setsockopt(sock, SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof patience);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Writes all of data, resuming after partial writes, and retries a send interrupted by a
    // signal. MSG_NOSIGNAL turns a connection reset by the service into a failed send, not a
    // SIGPIPE that would end the test process.
    auto sendAll = [sock](const char* data, qint64 size) {
        for (qint64 done = 0; done < size;) {
            const ssize_t written = ::send(sock, data + done, static_cast<size_t>(size - done), MSG_NOSIGNAL);
            if (written <= 0 && errno != EINTR) {
                return false;
            }
            done += std::max<ssize_t>(written, 0);
        }
        return true;
    };
    if (::connect(sock, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        sendAll(head.constData(), head.size())) {
        const QByteArray chunk(2048, 'x');
        qint64 left = bodyBytes;
        // The last chunk is cut to what is left, but left still drops by a full 2048, so it can go
        // below zero. For 5000 bytes it goes 5000, 2952, 904, -1144 after sending 2048, 2048 and
        // 904, hence the test left <= 0 below.
        while (left > 0 && sendAll(chunk.constData(), std::min<qint64>(left, chunk.size()))) {
            left -= chunk.size();
        }
        exchange.sent = left <= 0;
        char buffer[4096];
        ssize_t received = 0;
        while (exchange.sent && (received = ::recv(sock, buffer, sizeof buffer, 0)) > 0) {
            exchange.answer.append(buffer, received);
        }
    }
    ::close(sock);
    return exchange;
}

} // namespace

// Small limits make the rules quick to reach: a free album holds 3 photos, a premium one 5.
class UploadTest : public ServiceTest {
protected:
    // The limits are the service's own command-line options; 200000 bytes is the upload size cap
    // that the too-large tests exceed.
    UploadTest()
        : ServiceTest({u"--free-photo-limit"_s, u"3"_s, u"--premium-photo-limit"_s, u"5"_s,
                       u"--max-upload-bytes"_s, u"200000"_s})
    {
    }
};

TEST_F(UploadTest, StoresTheUploadAsReceivedAndMakesTheSmallerPictures)
{
    const qint64 album = AlbumId(kDemo, u"New Album"_s);
    const QByteArray jpeg = MakeJpeg(900, 1200);
    // Title and caption go out as CP-1252 bytes and are read back as Unicode, so the check covers
    // the service's decoding of umlauts, the euro sign and the line break.
    const ServiceAnswer uploaded =
        Upload(kDemo, album, jpeg, EncodeCp1252(u"Grüße"), EncodeCp1252(u"Line one\nline two €"));
    ASSERT_TRUE(uploaded.success) << uploaded["Error"].toStdString();

    const ServiceAnswer photos = Photos(kDemo, album);
    ASSERT_EQ(photos.Records(), 1);
    EXPECT_EQ(photos.Number(u"ID"_s, 0), uploaded["PhotoID"].toLongLong());
    EXPECT_EQ(photos.Field(u"TITLE"_s, 0), u"Grüße"_s);
    EXPECT_EQ(photos.Field(u"CAPTION"_s, 0), u"Line one\nline two €"_s);
    EXPECT_EQ(photos.Number(u"WIDTH"_s, 0), 900);
    EXPECT_EQ(photos.Number(u"HEIGHT"_s, 0), 1200);
    // SIZE_K is the size rounded up to whole kilobytes: 1025 bytes gives (1025 + 1023) / 1024 = 2.
    EXPECT_EQ(photos.Number(u"SIZE_K"_s, 0), (jpeg.size() + 1023) / 1024);
    // The full picture must come back byte for byte as uploaded.
    EXPECT_EQ(Fetch(photos.Field(u"URL_FULL"_s, 0)).body, jpeg);
    // The smaller pictures keep the 3:4 shape of the 900 x 1200 original: 0.4 of it is 360 x 480.
    // For the thumbnail, 75 rows are 1/16 of 1200, and 900 / 16 = 56.25 gives its 56 columns.
    EXPECT_EQ(ReadImage(Fetch(photos.Field(u"URL_PHOTO"_s, 0)).body).size(), QSize(360, 480));
    EXPECT_EQ(ReadImage(Fetch(photos.Field(u"URL_THUMB"_s, 0)).body).size(), QSize(56, 75));

    const ServiceAnswer albums = Albums(kDemo);
    const int index = albums.Find(u"ID"_s, QString::number(album));
    EXPECT_EQ(albums.Number(u"PHOTO_COUNT"_s, index), 1);
    // With the free limit of 3 and one photo stored, 3 - 1 = 2 places are left.
    EXPECT_EQ(albums.Number(u"PHOTOS_AVAILABLE"_s, index), 2);
    EXPECT_EQ(albums.Number(u"SIZE_K"_s, index), (jpeg.size() + 1023) / 1024);

    // A real photo of the test data, small enough to be kept at its size.
    QFile file(TestDataPath(u"testimages/jpeg/testorig.jpg"_s));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(Upload(kDemo, album, file.readAll()).success);
    // The record at index 1 is expected to be this second photo, still 227 pixels wide.
    EXPECT_EQ(Photos(kDemo, album).Number(u"WIDTH"_s, 1), 227);
}

TEST_F(UploadTest, AFullAlbumOfAFreeMemberPointsToTheUpgrade)
{
    const qint64 full = AlbumId(kDemo, u"Garden Flowers"_s);
    // The album already holds as many photos as the free limit allows, so the next upload must be
    // refused and store nothing.
    ASSERT_EQ(Photos(kDemo, full).Records(), 3);
    const ServiceAnswer refused = Upload(kDemo, full, MakeJpeg(64, 48));
    EXPECT_FALSE(refused.success);
    EXPECT_TRUE(refused["Error"].contains(u"3"_s)) << refused["Error"].toStdString();
    // For a free member the answer carries the address of the premium page for the photo limit.
    EXPECT_EQ(refused["URL"], service.BaseUrl() + u"/r/Premium/kvphotolimit"_s);
    EXPECT_EQ(Photos(kDemo, full).Records(), 3);

    // A premium album holds more than a free one, up to its own limit, and then says so without a link.
    const qint64 alps = AlbumId(kPro, u"Alpine Hikes"_s);
    // One upload succeeds and the next fails, so the album must hold four photos before: the fifth
    // reaches the premium limit of 5.
    ASSERT_TRUE(Upload(kPro, alps, MakeJpeg(64, 48)).success);
    const ServiceAnswer premiumFull = Upload(kPro, alps, MakeJpeg(64, 48));
    EXPECT_FALSE(premiumFull.success);
    EXPECT_FALSE(premiumFull.Has(u"URL"_s));
    // At the limit, 5 - 5 = 0 places are left.
    EXPECT_EQ(Albums(kPro).Number(u"PHOTOS_AVAILABLE"_s, Albums(kPro).Find(u"ID"_s, QString::number(alps))),
              0);
}

TEST_F(UploadTest, RefusesBadUploadsAndStoresNothing)
{
    const qint64 album = AlbumId(kDemo, u"New Album"_s);
    const QByteArray albumId = QByteArray::number(album);
    // With a good JPEG these fields make a valid request; each case below changes one thing from
    // it: the file, the album field or the endpoint.
    const Fields fields = {{"title", "t"}, {"caption", ""}, {"albumID", albumId}, {"resampled", "0"}};
    // Wraps bytes into a file part; the other FilePart members keep their defaults.
    auto file = [](const QByteArray& content) {
        FilePart part;
        part.content = content;
        return std::optional<FilePart>(part);
    };
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // A new image's pixels are not set: fill them, so that the picture is the same every run.
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::white);
        picture.save(&buffer, "PNG");
    }
    // Only the first 40 bytes of a valid JPEG are kept, so its image data is cut off.
    QByteArray damaged = MakeJpeg(200, 150);
    damaged.truncate(40);
    QByteArray big = MakeJpeg(1600, 1200);
    // Zero bytes are appended in 1000-byte steps until the file passes the 200000-byte cap set by
    // the fixture.
    while (big.size() <= 200000) {
        big += QByteArray(1000, '\0');
    }
    const QByteArray foreignAlbum = QByteArray::number(AlbumId(kPro, u"Street Art"_s));
    const struct {
        const char* what;
        Fields fields;
        std::optional<FilePart> part;
        QByteArray path;
    } cases[] = {
        {"a PNG picture", fields, file(png), "/client/clientUpload.cgi"},
        {"no picture at all", fields, file("hello, world"), "/client/clientUpload.cgi"},
        {"a damaged JPEG", fields, file(damaged), "/client/clientUpload.cgi"},
        {"an empty file", fields, file(""), "/client/clientUpload.cgi"},
        {"an upload over the limit", fields, file(big), "/client/clientUpload.cgi"},
        {"no file part", fields, std::nullopt, "/client/clientUpload.cgi"},
        {"another member's album",
         {{"title", "t"}, {"caption", ""}, {"albumID", foreignAlbum}, {"resampled", "0"}},
         file(MakeJpeg(64, 48)),
         "/client/clientUpload.cgi"},
        {"an album that does not exist",
         {{"title", "t"}, {"caption", ""}, {"albumID", "424242"}, {"resampled", "0"}},
         file(MakeJpeg(64, 48)),
         "/client/clientUpload.cgi"},
        {"no album",
         {{"title", "t"}, {"caption", ""}, {"resampled", "0"}},
         file(MakeJpeg(64, 48)),
         "/client/clientUpload.cgi"},
        {"the command endpoint", fields, file(MakeJpeg(64, 48)), "/client/kv1.fcgi"},
    };
    // Taken once before all cases, so a picture file left by any refused case shows in the final
    // check.
    const int files = PictureFiles(service);
    for (const auto& c : cases) {
        // Every case runs as the demo member with the addPhoto command; only the fields, the part
        // and the path change.
        const ServiceAnswer answer = Post(kDemo, "addPhoto", c.fields, c.part, c.path);
        EXPECT_FALSE(answer.success) << c.what;
        EXPECT_FALSE(answer["Error"].isEmpty())
            << c.what << ": " << answer.reply.bytes.left(200).toStdString();
    }
    EXPECT_EQ(Photos(kDemo, album).Records(), 0);
    // The other member's album, targeted by one case, must still hold its three photos.
    EXPECT_EQ(Photos(kPro, AlbumId(kPro, u"Street Art"_s)).Records(), 3);
    EXPECT_EQ(PictureFiles(service), files);

    // Other commands do not go to the upload endpoint.
    EXPECT_FALSE(Post(kDemo, "login", {}, std::nullopt, "/client/clientUpload.cgi").success);
}

TEST_F(UploadTest, AnUnforeseenFailureKeepsThePictureFilesInStepWithTheStore)
{
    // The fault fails each command with an error that is neither a refusal nor a database error,
    // after the command has written or deleted its pictures and before it is stored.
    const qint64 empty = AlbumId(kDemo, u"New Album"_s);
    const qint64 nice = AlbumId(kDemo, u"Été à Nice"_s);
    // The first photo of this album is the one the delPhoto case deletes; its full picture is
    // fetched at the end to show the file is still served.
    const ServiceAnswer photos = Photos(kDemo, nice);
    ASSERT_TRUE(photos.success);
    const int files = PictureFiles(service);
    const struct {
        QByteArray command;
        std::function<ServiceAnswer()> send;
    } cases[] = {
        {"addPhoto", [&] { return Upload(kDemo, empty, MakeJpeg(64, 48)); }},
        {"delPhoto",
         [&] {
             return Post(
                 kDemo, "delPhoto",
                 {{"photoID", photos.Field(u"ID"_s, 0).toLatin1()}, {"albumID", QByteArray::number(nice)}});
         }},
    };
    for (const auto& c : cases) {
        // The service's fault endpoint is armed, before the command is sent, for the command named
        // in match.
        ASSERT_EQ(service.Get("/admin/fault?fault=fail&match=" + c.command).status, 200);
        const ServiceAnswer failed = c.send();
        EXPECT_FALSE(failed.success) << c.command.toStdString();
        // The failure is reported in the Error field of an answer with status 200, not by the HTTP
        // status.
        EXPECT_EQ(failed.reply.status, 200) << c.command.toStdString();
        EXPECT_EQ(failed["Error"],
                  u"The service could not carry out your request. Please try again in a few minutes."_s)
            << c.command.toStdString() << ": " << failed.reply.body.toStdString();
        // After each case the count must match the start: the failed upload leaves no picture
        // files and the failed delete removes none.
        EXPECT_EQ(PictureFiles(service), files) << c.command.toStdString();
        EXPECT_EQ(Photos(kDemo, empty).Records(), 0);
        EXPECT_EQ(Photos(kDemo, nice).Records(), photos.Records());
    }
    EXPECT_EQ(Fetch(photos.Field(u"URL_FULL"_s, 0)).status, 200);
    EXPECT_TRUE(Upload(kDemo, empty, MakeJpeg(64, 48)).success);
    // One successful upload adds three picture files.
    EXPECT_EQ(PictureFiles(service), files + 3);
}

TEST_F(UploadTest, AnUploadFarOverTheLimitIsThrownAwayAndRefusedWithAnErrorTheClientReads)
{
    // Far more than the service keeps in memory (twice the limit and a megabyte), and more than it
    // reads after an answer before it closes: the client still sends all of it, then reads the Error.
    const qint64 body = 80LL * 1024 * 1024;
    // A hand-built HTTP/1.0 request head whose Content-Length announces the whole body. The body
    // sent after it is only 'x' bytes, with no multipart parts at all.
    const QByteArray head =
        "POST /client/clientUpload.cgi HTTP/1.0\r\nUser-Agent: VelmoraNetClient/1.0\r\nHost: " +
        service.HostPort().toLatin1() +
        "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary.toByteArray() +
        "\r\nContent-Length: " + QByteArray::number(body) + "\r\n\r\n";
    const int files = PictureFiles(service);
    const ClientExchange exchange = SendLikeTheClient(service.Port(), head, body);
    // Had the service reset the connection before the 80 MiB were written, the client would get a
    // connection error instead of the message.
    ASSERT_TRUE(exchange.sent) << "the service cut the connection while the upload was sent";
    RawHttpReply reply;
    // The body starts after the blank line that ends the HTTP headers; ParseAnswer reads the Error
    // field from it.
    reply.body = exchange.answer.sliced(std::max<qsizetype>(0, exchange.answer.indexOf("\r\n\r\n") + 4));
    const ServiceAnswer answer = ParseAnswer(reply);
    EXPECT_TRUE(exchange.answer.startsWith("HTTP/1.1 413 ")) << exchange.answer.toStdString();
    EXPECT_FALSE(answer.success);
    // 200000 bytes is 195.3 KB, given as 195 KB in the message.
    EXPECT_EQ(answer["Error"], u"The photo is too large: a photo may have at most 195 KB."_s)
        << exchange.answer.toStdString();
    EXPECT_EQ(PictureFiles(service), files);
    // A later request as the demo member must still work after the large upload.
    EXPECT_TRUE(Get(kDemo, "login").success);
}

TEST_F(UploadTest, AnUploadTooBigEvenToBeThrownAwayIsRefusedAtOnce)
{
    // 9000000000 bytes does not fit in 32 bits. Only the head and the first boundary are sent, so
    // the service has to refuse from the head alone.
    const QByteArray request =
        "POST /client/clientUpload.cgi HTTP/1.0\r\nHost: " + service.HostPort().toLatin1() +
        "\r\nContent-Type: multipart/form-data; boundary=" + kBoundary.toByteArray() +
        "\r\nContent-Length: 9000000000\r\n\r\n--" + kBoundary.toByteArray();
    const ServiceAnswer answer = ParseAnswer(service.Send(request));
    // The service closes the connection after its answer instead of waiting for the announced
    // body.
    EXPECT_TRUE(answer.reply.closed);
    EXPECT_FALSE(answer.success);
    EXPECT_FALSE(answer["Error"].isEmpty()) << answer.reply.bytes.toStdString();
    EXPECT_TRUE(Get(kDemo, "login").success);
}
