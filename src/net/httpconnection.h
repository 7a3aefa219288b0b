#pragma once

#include <array>
#include <chrono>
#include <functional>
#include <vector>

#include <QByteArray>
#include <QIODevice>
#include <QMetaObject>
#include <QObject>
#include <QString>

#include "net/httpnotifyreceiver.h"
#include "net/httprequest.h"
#include "net/httpresponsereader.h"

// One HTTP/1.0 exchange at a time: the request goes out (a GET, or a multipart form POST), the whole
// response body comes in. The client speaks the protocol itself, directly to the url's host or
// through an HTTP proxy, reports its progress, can be cancelled, and answers a GET from the download
// cache when it can. Two kinds share this request logic: CBlockingHttpConnection runs the whole
// exchange inside Request (service operations, the update download); CAsyncHttpConnection starts it
// and is driven by socket events (pictures, the backup).
//
// The end of a response is the end of the stream: the server closes the connection. Any status
// counts as data; callers judge the body. An exchange ends without success when the peer cannot be
// reached, when nothing moves in either direction for Timeout(), when the stream breaks or ends
// before the length its header declared, when the header grows past 64 KiB, when the body grows (or
// its header declares it) past MaxBody(), and when the url holds a character that would end a line
// of the request (CR, LF) or cut its text (NUL): such a request is never sent.
//
// Progress reports: the HttpProgress signal, carrying the connection. A blocking connection emits it
// during its exchange (the receivers run before the exchange goes on); an event-driven connection
// posts it, so it is emitted from the event loop, and at most one report waits at a time (receivers
// read the state as it is when they run). The receiver given to Prepare is connected to the signal.
// Never destroy a connection from inside its own report; deleteLater it.
// Whether a complete, lower-cased response header's status line says the request succeeded (2xx).
bool HttpStatusIsSuccess(QByteArrayView header);

class CHttpConnection : public QObject {
    Q_OBJECT
public:
    // Method codes as callers pass them: 0 is POST, any other value (callers use 1) GET.
    static constexpr int kPost = 0;
    static constexpr int kGet = 1;
    // Content-type codes of file parts.
    enum ContentType { TextPlain = 0, TextHtml = 1, ImageJpeg = 2, ImageGif = 3 };

    ~CHttpConnection() override;

    // Readies the connection for a new exchange: stores the method, label (the start of every
    // progress line), cache lifetime in days (0 or less: the answer is not cached), receiver and tag,
    // splits the url into host and path (a url that does not split leaves them as they were), then
    // Reset. Form fields and file parts stay.
    void Prepare(int method, const QString& url, const QString& label, int cacheLifetime,
                 CHttpNotifyReceiver* notify, int tag);
    // Clears the results and the status line of the last exchange: ready for another attempt. Form
    // fields, file parts and the request body stay.
    void Reset();
    // Sets one text field of a form post; setting a name again replaces its value in its place.
    // Fields are sent in the order they were first set.
    void SetFormField(const QString& name, const QString& value);
    // Appends one file to a form post; it is read when the request is sent.
    void AddFilePart(const QString& filePath, const QString& fieldName, int contentType);

    // Blocking kind: runs the whole exchange and returns its success. Event-driven kind: starts it
    // and returns whether it started. The proxy arguments come from ReadProxySettings right before
    // the call. The two "show" flags (a progress window for the whole exchange; the "Uploading Data"
    // window while a form is sent) matter to the blocking kind only.
    virtual bool Request(bool useProxy, const QString& proxyHost, int proxyPort, bool showProgressWindow,
                         bool showUploadProgress) = 0;

    // Results.
    bool Success() const { return m_success; }
    bool Cancelled() const { return m_cancelled; }
    bool Done() const { return m_done; }
    // The whole response body, from its start.
    const QByteArray& ResponseBody() const { return m_body; }
    int Tag() const { return m_tag; }
    void SetTag(int tag) { m_tag = tag; }

    // Progress, as a report shows it.
    QString StatusText() const;
    // Body bytes received so far, or bytes sent while a form goes out.
    qint64 Transferred() const { return m_transferred; }
    // -1 until known; the response's declared length; while a form goes out, the request body's
    // length; 0 after a form was sent.
    qint64 ContentLength() const { return m_contentLength; }

    // What Prepare stored.
    int Method() const { return m_method; }
    bool IsGet() const { return m_method != kPost; }
    QString Label() const { return m_label; }
    int CacheLifetime() const { return m_cacheLifetime; }
    QString Host() const { return m_host; }
    QString Path() const { return m_path; }
    bool ViaProxy() const { return m_viaProxy; }
    CHttpNotifyReceiver* NotifyReceiver() const { return m_notify; }
    const std::vector<CHttpFormField>& FormFields() const { return m_formFields; }
    const std::vector<CHttpFilePart>& FileParts() const { return m_fileParts; }
    // The response header, in lower case once complete.
    const QByteArray& ResponseHeader() const { return m_reader.Header(); }
    bool HeaderComplete() const { return m_reader.HeaderComplete(); }

    // An exchange in which nothing moves in either direction for this long ends without success.
    // New connections take the default; tests shorten it.
    std::chrono::milliseconds Timeout() const { return m_timeout; }
    void SetTimeout(std::chrono::milliseconds timeout) { m_timeout = timeout; }
    static std::chrono::milliseconds DefaultTimeout();
    static void SetDefaultTimeout(std::chrono::milliseconds timeout);

    // A response body past this many bytes ends the exchange without success, and its bytes are
    // dropped: bodies are held whole in memory, and a peer that keeps sending never lets the
    // time-out run out. New connections take the default; tests lower it.
    static constexpr qint64 kDefaultMaxBody = qint64(1) << 30;
    qint64 MaxBody() const { return m_maxBody; }
    void SetMaxBody(qint64 bytes);
    static qint64 DefaultMaxBody();
    static void SetDefaultMaxBody(qint64 bytes);

    // The most one receive takes from the socket, and the size of each piece of a form sent.
    static constexpr qsizetype kReceiveChunk = 4096;
    static constexpr qsizetype kSendChunk = 2048;
    // The most memory a declared Content-Length reserves ahead of the body.
    static constexpr qint64 kMaxReservedBody = 256 * 1024 * 1024;

signals:
    void HttpProgress(CHttpConnection* connection);

protected:
    explicit CHttpConnection(QObject* parent = nullptr);

    // Tells the receivers: emitted now (blocking kind) or posted (event-driven kind).
    virtual void Report() = 0;

    // The download cache's key: the host as written followed by the path.
    QString CacheKey() const { return m_host + m_path; }
    // A GET whose answer the cache holds (and whose url may be sent): the body is filled, the
    // exchange is done and succeeded.
    bool AnswerFromCache();
    // Keeps a successful answer in the cache when its lifetime asks for it.
    void StoreInCache();

    // Whether the request may go out at all: false when the url given to Prepare, or the host or
    // path taken from it, holds CR, LF or NUL. The url is written into the request unescaped, so
    // such a character would end the request line early or smuggle in lines of its own.
    bool RequestSendable() const;
    // Where to connect: the proxy when asked for (false when its name or port cannot be used),
    // else the url's host, on the port written after it or 80.
    bool Destination(bool useProxy, const QString& proxyHost, int proxyPort, CHostPort& target) const;

    // Builds the request afresh (the form body for a post, then the header text): false, with
    // nothing to send, when the body cannot be built.
    bool BuildRequest(QByteArray& header);
    const QByteArray& RequestBody() const { return m_requestBody; }
    // Counts a piece of the form as sent and sets the "Sent" progress line; returns the percentage.
    int CountSent(qsizetype bytes);
    // After the form: transferred and content length start again for the answer.
    void FinishSending();

    // Receives one chunk of at most kReceiveChunk bytes from the socket into header and body and
    // sets the "Received" progress line. False when the socket failed or the answer was refused (see
    // ReceiveWith); the exchange must then end without success.
    bool ReceiveChunk(QIODevice& socket);

    // Reads at most so many bytes into a place: returns how many, 0 at the end of the stream,
    // kReadFailed when the stream broke, kNothingYet when nothing is waiting.
    using ReadFunction = std::function<qint64(char* data, qint64 size)>;
    static constexpr qint64 kReadFailed = -1;
    static constexpr qint64 kNothingYet = -2;
    // One read: while the header is incomplete at most one chunk, which is split into header and
    // body; after it, up to `most` bytes (as the body's room allows) straight into the body.
    // Returns what the read returned, or kReadFailed when the answer is refused: a header past its
    // limit, a body past MaxBody() or a declared length beyond it. Nothing of a failed read reaches
    // the body, and a refused body is dropped whole.
    qint64 ReceiveWith(qint64 most, const ReadFunction& read);
    // The "Received" progress line for so many body bytes.
    void SetReceivedStatus(qint64 transferred);
    // The bar position of the "Received" line: 0 while the length is unknown.
    int ReceivedPercent() const;
    // Whether a stream that ended here delivered what its header declared.
    bool BodyComplete() const;
    // Whether the complete header declared the body's length.
    bool LengthDeclared() const { return m_reader.HeaderComplete() && m_reader.ContentLength() >= 0; }

    void SetStatusText(const QString& text)
    {
        m_statusText = text;
        m_statusKind = StatusKind::Text;
    }
    void SetConnectingStatus();
    void SetViaProxy(bool viaProxy) { m_viaProxy = viaProxy; }
    // The outcome of the exchange.
    void SetOutcome(bool done, bool success)
    {
        m_done = done;
        m_success = success;
    }
    void SetCancelled() { m_cancelled = true; }

private:
    // The progress lines of sending and receiving change with every chunk, so they are kept as their
    // numbers and written out only when somebody reads them.
    enum class StatusKind { Text, Sent, Received, ReceivedPercent };

    void ConnectReceiver(CHttpNotifyReceiver* notify);
    bool TakeChunk(QByteArrayView chunk);
    qint64 RefuseAnswer();

    QByteArray m_body;
    qint64 m_transferred = 0;
    qint64 m_contentLength = -1;
    bool m_cancelled = false;
    bool m_done = false;
    bool m_success = false;
    QString m_statusText;
    StatusKind m_statusKind = StatusKind::Text;
    qint64 m_statusPercent = 0;
    qint64 m_statusKb = 0;
    int m_tag = 0;
    bool m_viaProxy = false;
    QString m_label;
    int m_cacheLifetime = 0;
    std::vector<CHttpFormField> m_formFields;
    std::vector<CHttpFilePart> m_fileParts;
    int m_method = kGet;
    QString m_path;
    CHttpNotifyReceiver* m_notify = nullptr;
    QMetaObject::Connection m_notifyLink;
    QString m_host;
    bool m_urlSendable = true;
    CHttpResponseReader m_reader;
    QByteArray m_requestBody;
    std::chrono::milliseconds m_timeout;
    qint64 m_maxBody;
    std::array<char, kReceiveChunk> m_receiveBuffer{};
};
