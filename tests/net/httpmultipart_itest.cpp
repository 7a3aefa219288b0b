/*
 * Checks that the blocking connection's multipart POST is read back correctly by cpp-httplib's
 * server rather than by a parser of our own. The fixture binds that server to a free loopback
 * port, serves it on a background thread, and records what the upload handler parsed. The test
 * then compares each field and the file part with what was sent. The handler and the test touch
 * the recorded state only while holding the fixture's mutex.
 */
#include <mutex>
#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

#include <QFile>

#include "net/blockinghttpconnection.h"
#include "platform/codepage.h"
#include "support/fakeuserinteraction.h"
#include "support/testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

// A standard multipart parser reads our form: cpp-httplib's server takes the upload.
class MultipartParsedByHttplib : public AlbrevoTest {
protected:
    MultipartParsedByHttplib()
    {
        m_server.Post("/client/clientUpload.cgi",
                      [this](const httplib::Request& request, httplib::Response& response) {
                          std::lock_guard lock(m_mutex);
                          m_multipart = request.is_multipart_form_data();
                          m_parts = request.files;
                          response.set_content("Status=OK\nphotoID=77\n", "text/plain");
                      });
        // Binding before the thread starts means the port is already known when Url() is first
        // called.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
    }
    ~MultipartParsedByHttplib() override
    {
        // stop() makes listen_after_bind() return, so join() does not wait forever.
        m_server.stop();
        m_thread.join();
    }

    QString Url() const
    {
        return u"http://127.0.0.1:"_s + QString::number(m_port) + u"/client/clientUpload.cgi"_s;
    }

    CFakeUserInteraction ui;
    // Guards m_multipart and m_parts, which the handler writes on the server thread and the test
    // reads afterwards.
    std::mutex m_mutex;
    bool m_multipart = false;
    httplib::MultipartFormDataMap m_parts;

private:
    httplib::Server m_server;
    int m_port = 0;
    std::thread m_thread;
};

TEST_F(MultipartParsedByHttplib, FieldsAndFileArriveIntact)
{
    ASSERT_GT(Url().size(), 0);
    // A real JPEG, copied under a name with apostrophes.
    const QString folder = MakeFolder(u"it's here"_s);
    const QString copy = CopyTestData(u"testimages/jpeg/testorig.jpg"_s, folder);
    const QString photoPath = folder + u"/sunset's 'best'.jpg"_s;
    ASSERT_TRUE(QFile::rename(copy, photoPath));
    QFile photoFile(photoPath);
    ASSERT_TRUE(photoFile.open(QIODevice::ReadOnly));
    const QByteArray photo = photoFile.readAll();

    const QString caption = u"Caf\u00e9 at dusk\r\nsecond line with \"quotes\" and -- dashes"_s;
    CBlockingHttpConnection connection;
    connection.Prepare(CHttpConnection::kPost, Url(), u"Uploading Sunset"_s, 0, nullptr, -1);
    connection.SetFormField(u"v"_s, u"1.0.0.3895"_s);
    connection.SetFormField(u"u"_s, u"member"_s);
    connection.SetFormField(u"title"_s, u"Sunset"_s);
    connection.SetFormField(u"caption"_s, caption);
    connection.SetFormField(u"empty"_s, QString());
    connection.AddFilePart(photoPath, u"photo"_s, CHttpConnection::ImageJpeg);

    // The first three arguments send the request directly, without a proxy.
    ASSERT_TRUE(connection.Request(false, QString(), 0, false, false));
    EXPECT_EQ(connection.ResponseBody(), "Status=OK\nphotoID=77\n"_ba);

    std::lock_guard lock(m_mutex);
    EXPECT_TRUE(m_multipart);
    const auto field = [&](const std::string& name) {
        const auto found = m_parts.find(name);
        return found == m_parts.end() ? std::string("<missing>") : found->second.content;
    };
    EXPECT_EQ(field("v"), "1.0.0.3895");
    EXPECT_EQ(field("u"), "member");
    EXPECT_EQ(field("title"), "Sunset");
    // The caption, with its accent, CR LF, quotes and dashes, must arrive as its Windows-1252
    // bytes rather than as UTF-8.
    EXPECT_EQ(field("caption"), EncodeCp1252(caption).toStdString());
    EXPECT_EQ(field("empty"), "");
    ASSERT_EQ(m_parts.count("photo"), 1u);
    const httplib::MultipartFormData& file = m_parts.find("photo")->second;
    EXPECT_TRUE(file.content == photo.toStdString());
    EXPECT_EQ(file.content.size(), static_cast<size_t>(photo.size()));
    // The part's filename is expected to be the full photo path with every apostrophe removed.
    EXPECT_EQ(file.filename, QString(photoPath).remove(u'\'').toStdString());
    EXPECT_EQ(file.content_type, "image/jpeg");
    // Five fields plus the photo, and no other part.
    EXPECT_EQ(m_parts.size(), 6u);
}

} // namespace
