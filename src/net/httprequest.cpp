/*
 * Turns a url and a form into the bytes of an HTTP/1.0 request. SplitUrl and SplitHostPort take
 * the url apart into host, path and port, and IsRequestText screens text for characters that would
 * break a request line. BuildMultipartBody writes the form fields and then the file parts between
 * boundary lines. BuildRequestHeader writes the request line and headers, announcing that body's
 * length for a post. Names, values and url parts go out through EncodeCp1252.
 */
#include "httprequest.h"

#include <algorithm>
#include <array>
#include <limits>

#include <QFile>

#include "platform/codepage.h"

using namespace Qt::StringLiterals;

bool SplitUrl(const QString& url, QString& host, QString& path)
{
    QStringView rest(url);
    if (rest.startsWith(u"http://"_s)) {
        rest = rest.mid(7);
    }
    const qsizetype slash = rest.indexOf(u'/');
    // Also false when there is no slash (-1). The host must hold at least three characters, so
    // "ab/x" fails. On failure host and path keep their old values.
    if (slash < 3) {
        return false;
    }
    host = rest.left(slash).toString();
    path = rest.mid(slash).toString();
    return true;
}

bool IsRequestText(QStringView text)
{
    return std::none_of(text.begin(), text.end(),
                        [](QChar c) { return c == u'\r' || c == u'\n' || c == u'\0'; });
}

namespace {

// A port written after the host: decimal digits only, 1 to 65535.
bool ParsePort(QStringView text, quint16& port)
{
    // At most five digits keeps the sum below 100000, so the range check after the loop sees the
    // true number.
    if (text.isEmpty() || text.size() > 5) {
        return false;
    }
    int value = 0;
    for (const QChar c : text) {
        if (c < u'0' || c > u'9') {
            return false;
        }
        value = value * 10 + (c.unicode() - u'0');
    }
    if (value < 1 || value > 65535) {
        return false;
    }
    port = static_cast<quint16>(value);
    return true;
}

} // namespace

CHostPort SplitHostPort(const QString& host, quint16 defaultPort)
{
    CHostPort result{host, defaultPort};
    if (host.startsWith(u'[')) {
        // An IPv6 address is written in brackets so that its colons are not taken for the port's.
        const qsizetype close = host.indexOf(u']');
        // Without a closing bracket, the whole text stays the name, with the default port.
        if (close < 0) {
            return result;
        }
        result.name = host.mid(1, close - 1);
        if (close + 1 < host.size() && host[close + 1] == u':') {
            // "[::1]:8080" gives name "::1" and port 8080. A port that does not parse leaves the
            // default in place.
            ParsePort(QStringView(host).mid(close + 2), result.port);
        }
        return result;
    }
    const qsizetype colon = host.lastIndexOf(u':');
    // Two or more colons mean a bare IPv6 address, so the whole text stays the name. "host:81"
    // gives "host" and 81; "host:x" gives "host" and the default port.
    if (colon < 0 || host.indexOf(u':') != colon) {
        // No port, or a bare IPv6 address.
        return result;
    }
    result.name = host.left(colon);
    ParsePort(QStringView(host).mid(colon + 1), result.port);
    return result;
}

QByteArray ContentTypeText(int code)
{
    switch (code) {
    case 0:
        return "text/plain"_ba;
    case 1:
        return "text/html"_ba;
    case 2:
        return "image/jpeg"_ba;
    case 3:
        return "image/gif"_ba;
    default:
        // An unknown code gives empty bytes, which BuildMultipartBody treats as failure.
        return {};
    }
}

bool BuildMultipartBody(const std::vector<CHttpFormField>& fields, const std::vector<CHttpFilePart>& files,
                        QByteArray& body, qint64 maxFileBytes)
{
    const QByteArray prefix = "--"_ba + kHttpBoundary + "\r\nContent-Disposition: form-data; name="_ba;
    QByteArray built;
    for (const CHttpFormField& field : fields) {
        built += prefix;
        built += '"' + EncodeCp1252(field.name) + "\"\r\n\r\n" + EncodeCp1252(field.value) + "\r\n";
    }
    for (const CHttpFilePart& part : files) {
        const QByteArray type = ContentTypeText(part.contentType);
        if (type.isEmpty()) {
            return false;
        }
        QString shownName = part.filePath;
        // The shown filename is the full path as given, with apostrophes removed.
        shownName.remove(u'\'');
        built += prefix;
        built += '"' + EncodeCp1252(part.fieldName) + "\"; filename=\"" + EncodeCp1252(shownName) +
                 "\"\r\nContent-Type: " + type + "\r\n\r\n";
        QFile file(part.filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            return false;
        }
        // Read straight into the body: a photo is held once, not twice.
        const qsizetype at = built.size();
        const qint64 expected = file.size();
        // A size that is negative, above the limit, or past what the array can address is refused
        // before any room is made.
        if (expected < 0 || expected > maxFileBytes ||
            expected > std::numeric_limits<qsizetype>::max() - at) {
            return false;
        }
        built.resize(at + expected);
        const qint64 got = file.read(built.data() + at, expected);
        if (got < 0) {
            return false;
        }
        built.resize(at + got);
        // A file that grew since its size was taken, or one whose size says nothing (a device that
        // never ends), is read on in pieces, up to one byte past the limit.
        std::array<char, 64 * 1024> piece{};
        for (;;) {
            const qint64 read = built.size() - at;
            // Asks for at most one byte past the limit. With maxFileBytes 100 and 100 bytes
            // already read, it asks for 1; if that byte comes, 101 > 100 and the build fails.
            const qint64 more =
                file.read(piece.data(), std::min(static_cast<qint64>(piece.size()), maxFileBytes - read + 1));
            if (more < 0) {
                return false;
            }
            if (more == 0) {
                break;
            }
            built.append(piece.data(), more);
            if (read + more > maxFileBytes) {
                return false;
            }
        }
        built += "\r\n";
    }
    built += "--"_ba + kHttpBoundary + "--\r\n";
    // The body is only appended to once everything has been built, so a failed build leaves it as
    // it was.
    body += built;
    return true;
}

QByteArray BuildRequestHeader(bool post, const QString& host, const QString& path, bool viaProxy,
                              qsizetype bodyLength)
{
    const QByteArray wireHost = EncodeCp1252(host);
    QByteArray target = EncodeCp1252(path);
    if (viaProxy) {
        target = "http://" + wireHost + target;
    }
    QByteArray header = (post ? "POST "_ba : "GET "_ba) + target + " HTTP/1.0\r\n";
    header += "User-Agent: "_ba + kHttpUserAgent + "\r\n";
    header += "Host: " + wireHost + "\r\n";
    if (post) {
        header += "Content-Type: multipart/form-data; boundary="_ba + kHttpBoundary + "\r\n";
        // Only a post carries a length; a GET sends no body headers.
        header += "Content-Length: " + QByteArray::number(bodyLength) + "\r\n";
    }
    header += "\r\n";
    return header;
}
