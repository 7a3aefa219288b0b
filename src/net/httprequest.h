#pragma once

#include <vector>

#include <QByteArray>
#include <QString>
#include <QStringView>

// The wire format of a request: how a url is split, the header lines, and the multipart body of a
// form post. Both kinds of connection build their requests here, so they send the same bytes.

// The multipart boundary the service's upload endpoint knows.
inline constexpr char kHttpBoundary[] = "7d012231wpdif078e";
// The agent every request names.
inline constexpr char kHttpUserAgent[] = "VelmoraNetClient/1.0";

// One text field of a form.
struct CHttpFormField {
    QString name;
    QString value;
};

// One file sent with a form: the file's path, its form field name and its content-type code.
struct CHttpFilePart {
    QString filePath;
    QString fieldName;
    int contentType = 0;
};

// Drops a leading "http://" (case-sensitive), then splits at the first "/": host before it, path from
// it on. A url whose first "/" comes before position 3 does not split; host and path then keep
// their values and false is returned.
bool SplitUrl(const QString& url, QString& host, QString& path);

// Whether a text may go into the request's header as it stands: it holds no CR or LF, which would
// end a line of the header early (and let the rest pass for lines of its own), and no NUL, which
// cuts the text short for many servers. Urls are written into the request unescaped.
bool IsRequestText(QStringView text);

// Where to connect for a host as a url writes it: "name" or "name:port" ("[v6 address]:port" too).
// Without a port, or with one that is not a number from 1 to 65535, the port is the default.
struct CHostPort {
    QString name;
    quint16 port = 80;
};
CHostPort SplitHostPort(const QString& host, quint16 defaultPort = 80);

// The type text of a content-type code: 0 "text/plain", 1 "text/html", 2 "image/jpeg",
// 3 "image/gif"; empty for any other code.
QByteArray ContentTypeText(int code);

// The largest file a form sends. The form is held whole in memory; a photo is a few megabytes, so a
// file past this is a mistake (or a device that never ends), not something to upload.
inline constexpr qint64 kMaxFilePartBytes = qint64(256) * 1024 * 1024;

// Appends the multipart form body: the fields in their order, then the files in their order (each
// read whole from its path; the file name shown to the server is the path without apostrophes),
// then the closing boundary. Fails, leaving the body as it was, on an unknown content-type code, a
// file that cannot be read, or a file of more than `maxFileBytes` bytes.
bool BuildMultipartBody(const std::vector<CHttpFormField>& fields, const std::vector<CHttpFilePart>& files,
                        QByteArray& body, qint64 maxFileBytes = kMaxFilePartBytes);

// The request's header text, up to and including the empty line. A post names the multipart type
// and the body's length; through a proxy the target is the absolute url, and the Host line names
// the url's host either way.
QByteArray BuildRequestHeader(bool post, const QString& host, const QString& path, bool viaProxy,
                              qsizetype bodyLength);
