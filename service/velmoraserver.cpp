/*
 * Runs the service's HTTP server on the httplib server class. Each accepted socket is wrapped in a
 * connection stream, and an upload over the size limit is refused before any routing. Every other
 * connection carries one request to a handler for commands, uploads, pictures, pages, the update
 * package or the admin urls. Each handler first takes any armed fault that matches it: a stall
 * waits, an interrupting fault replaces or drops the answer, and SendBody can send the body slowly
 * or cut short. The stream is published as current for the request, so handlers, the logger and
 * the fault code reach its raw bytes. Bind must run before Serve; Shutdown sets the stop flag,
 * which wakes every Pause and stops the listener.
 */
#include "velmoraserver.h"

#include <cstdio>
#include <thread>

#include <QFile>

#include "answer.h"
#include "commandcall.h"
#include "connectionstream.h"
#include "demopicture.h"
#include "formdata.h"
#include "picturefiles.h"
#include "platform/codepage.h"
#include "requestfields.h"
#include "serviceoptions.h"
#include "velmorastore.h"
#include "webpages.h"

using namespace Qt::StringLiterals;

namespace {

// Limits for each read and each write on a connection stream.
constexpr auto kReadTimeout = std::chrono::seconds(30);
constexpr auto kWriteTimeout = std::chrono::seconds(30);
// Length of a stall whose fault gives a negative number of milliseconds.
constexpr auto kDefaultStall = std::chrono::seconds(60);
// A body far over the limit is still read to its end before the refusal is sent, so that the client,
// which reads nothing before it has sent everything, gets to read it: up to this size and for at most
// this long, beyond which the connection is cut.
constexpr qint64 kMostDiscardedBytes = 4LL * 1024 * 1024 * 1024;
// A body of 4 GiB or less is drained for at most three minutes; a larger one is not read at all.
constexpr auto kMostDiscardTime = std::chrono::minutes(3);
// Chunk size and pause for a slow answer whose fault leaves bytes at zero or below, or
// milliseconds negative.
constexpr int kDefaultSlowBytes = 256;
constexpr int kDefaultSlowMilliseconds = 100;
// Content type of key-value answers, which are encoded in code page 1252; HTML pages are sent as
// UTF-8.
constexpr const char* kAnswerType = "text/plain; charset=windows-1252";
constexpr const char* kHtmlType = "text/html; charset=utf-8";

// Bytes that are no answer at all: a binary start, NULs and stray line ends.
QByteArray GarbageBytes()
{
    // The length is given explicitly because the literal holds NULs, which would otherwise end it
    // early.
    QByteArray bytes("\x1f\x8b\x08\x00garbage\r\n\x00||", 15);
    // The state starts from a fixed seed, so every call returns the same 600 bytes.
    quint32 state = 12345;
    while (bytes.size() < 600) {
        state = state * 1103515245u + 12345u;
        // Each step appends the top byte of the new state until the array reaches 600 bytes.
        bytes.append(static_cast<char>(state >> 24));
    }
    return bytes;
}

// A Host header that may stand in an url: a name or address and a port, nothing else.
bool IsPlainHost(const std::string& host)
{
    // An empty Host header, or one longer than 255 characters, is refused, and BaseUrl then builds
    // the url from the bound address.
    if (host.empty() || host.size() > 255) {
        return false;
    }
    for (const char c : host) {
        // Only letters, digits, dots, dashes, colons and brackets pass, so a name, an IPv4 or
        // bracketed IPv6 address and a port fit; a slash, an at sign or a space makes the header
        // unusable.
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!allowed) {
            return false;
        }
    }
    return true;
}

// Copies the bytes into the response with the given content type.
void SetBytes(httplib::Response& response, const QByteArray& bytes, const char* contentType)
{
    response.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), contentType);
}

} // namespace

CVelmoraServer::CVelmoraServer(const ServiceOptions& options, CVelmoraStore& store,
                               const CPictureFiles& pictures)
    : m_options(options), m_store(store), m_pictures(pictures), m_processor(store, pictures, options)
{
    // Faults given in the options are armed before any route exists, so they apply from the first
    // request.
    for (const FaultPlan& fault : options.faults) {
        m_faults.Add(fault);
    }
    // The banner picture is built and encoded once, here, and every request for it serves the same
    // bytes.
    m_banner = CPictureFiles::EncodeJpeg(MakeDemoPicture(190, 35, 3), 85);
    // Stalled answers hold their thread; enough threads keep the others going meanwhile.
    new_task_queue = [] { return new httplib::ThreadPool(32); };
    // Uploads over the limit are still read to their end and looked at (so the client gets its
    // answer); past this point their body is thrown away unread instead of kept in memory.
    set_payload_max_length(static_cast<size_t>(options.maxUploadBytes) * 2 + 1024 * 1024);
    // Routes are added last, after the thread pool and the payload limit are set.
    AddRoutes();
}

CVelmoraServer::~CVelmoraServer() = default;

int CVelmoraServer::Bind()
{
    const std::string host = m_options.host.toStdString();
    // Port 0 lets the system pick a free port, and the chosen port is returned; a fixed port that
    // cannot be bound yields -1.
    m_port = m_options.port == 0 ? bind_to_any_port(host)
                                 : (bind_to_port(host, m_options.port) ? m_options.port : -1);
    return m_port;
}

bool CVelmoraServer::Serve()
{
    // Serving is announced before stopping is looked at, and Shutdown sets stopping before it looks
    // at serving: whichever comes first, a stop signal that arrives around the start is not lost.
    m_serving = true;
    // When Shutdown has already run, listening is skipped and Serve reports success.
    const bool ok = m_stopping || listen_after_bind();
    m_serving = false;
    return ok;
}

void CVelmoraServer::Shutdown()
{
    {
        std::lock_guard lock(m_wakeLock);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The library can only stop a server that is already listening; until then, try again.
    while (m_serving) {
        stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool CVelmoraServer::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_wakeLock);
    // Returns true after the full wait, and false as soon as m_stopping is set, including when it
    // is already set on entry; the lock makes Shutdown's flag and notify fall either before the
    // predicate check or during the wait.
    return !m_wake.wait_for(lock, duration, [this] { return m_stopping.load(); });
}

bool CVelmoraServer::process_and_close_socket(socket_t sock)
{
    CConnectionStream stream(sock, kReadTimeout, kWriteTimeout);
    // The head is read here, before httplib sees the request, so the declared Content-Length can
    // be checked against the payload limit.
    stream.ReadHead();
    // With maxUploadBytes at 10 MiB, the limit is 21 MiB, so only a body declared larger than that
    // takes this path.
    if (stream.ContentLength() > static_cast<qint64>(payload_max_length_)) {
        // Far too big to be kept: the body is thrown away as it comes, then refused. A body too big
        // even for that is refused at once; the client is then cut off before it reads the refusal.
        if (stream.ContentLength() <= kMostDiscardedBytes) {
            stream.DiscardBody(kMostDiscardTime);
        }
        // The raw target decides the answer's form: paths under /client/ get a key-value failure,
        // and everything else gets plain text.
        const bool command = stream.RawTarget().startsWith("/client/");
        const QByteArray body = command
                                    ? CAnswer::Failure(UploadTooLargeText(m_options.maxUploadBytes)).Encode()
                                    : QByteArray("The request is too large.\n");
        // The 413 answer is written straight to the stream, bypassing httplib's routing, handlers
        // and error handler.
        const QByteArray answer = "HTTP/1.1 413 Payload Too Large\r\nConnection: close\r\nContent-Type: " +
                                  QByteArray(command ? kAnswerType : "text/plain") +
                                  "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" +
                                  body;
        stream.write(answer.constData(), static_cast<size_t>(answer.size()));
        stream.Close();
        return true;
    }
    // Handlers, the logger, Interrupt and Stall find the stream through Current; it is cleared
    // before the local stream goes out of scope.
    CConnectionStream::SetCurrent(&stream);
    bool closed = false;
    // One request per connection: the answer ends where the connection does.
    const bool ok = process_request(stream, true, closed, nullptr);
    CConnectionStream::SetCurrent(nullptr);
    stream.Close();
    return ok;
}

QByteArray CVelmoraServer::RawQuery(const httplib::Request& request)
{
    // The target as the client sent it is preferred; request.target is used only when no stream is
    // current or its raw target is empty.
    const CConnectionStream* stream = CConnectionStream::Current();
    const QByteArray target = stream && !stream->RawTarget().isEmpty()
                                  ? stream->RawTarget()
                                  : QByteArray::fromStdString(request.target);
    const qsizetype question = target.indexOf('?');
    // "/go?abc" yields "abc", and a target with no question mark yields an empty array.
    return question < 0 ? QByteArray() : target.sliced(question + 1);
}

QString CVelmoraServer::BaseUrl(const httplib::Request& request) const
{
    const std::string host = request.get_header_value("Host");
    // A usable Host header is taken as it came, including any port, so links in answers point back
    // the way the client reached the service.
    if (IsPlainHost(host)) {
        return u"http://"_s + QString::fromStdString(host);
    }
    const QString address =
        m_options.host == u"0.0.0.0"_s || m_options.host == u"::"_s ? u"127.0.0.1"_s : m_options.host;
    return u"http://%1:%2"_s.arg(address).arg(m_port);
}

void CVelmoraServer::AddRoutes()
{
    using Endpoint = CCommandProcessor::Endpoint;
    Get("/client/kv1.fcgi",
        [this](const auto& request, auto& response) { HandleCommand(request, response, Endpoint::Command); });
    Post("/client/kv1.fcgi", [this](const httplib::Request& request, httplib::Response& response) {
        HandleCommand(request, response, Endpoint::Command);
    });
    Post("/client/clientUpload.cgi", [this](const httplib::Request& request, httplib::Response& response) {
        HandleCommand(request, response, Endpoint::Upload);
    });
    // A GET to the upload address gets a key-value failure with the default status, not a 404.
    Get("/client/clientUpload.cgi", [](const auto&, auto& response) {
        SetBytes(response, CAnswer::Failure(u"Photos are uploaded to this address with a POST."_s).Encode(),
                 kAnswerType);
    });
    Get(R"(/pictures/.*)", [this](const auto& request, auto& response) { HandlePicture(request, response); });
    Get("/promo/banner.jpg",
        [this](const auto&, auto& response) { HandleBytes(u"picture"_s, m_banner, "image/jpeg", response); });
    // The package file is read again on each request; a missing or unreadable file leaves the
    // optional empty, and HandleBytes turns that into a 404.
    Get("/update/update.dat", [this](const auto&, auto& response) {
        std::optional<QByteArray> package;
        QFile file(m_options.updatePackage);
        if (!m_options.updatePackage.isEmpty() && file.open(QIODevice::ReadOnly)) {
            package = file.readAll();
        }
        HandleBytes(u"update"_s, package, "application/octet-stream", response);
    });
    // All four page routes share HandlePage, which tells them apart by path.
    for (const char* page : {"/", "/go", R"(/r/Premium/.*)", R"(/albums/\d+)"}) {
        Get(page, [this](const auto& request, auto& response) { HandlePage(request, response); });
    }
    Get(R"(/admin/\w+)", [this](const auto& request, auto& response) { HandleAdmin(request, response); });

    set_error_handler([](const httplib::Request& request, httplib::Response& response) {
        // A body already set by a handler, such as a refusal's 503 text, is left as it is; only
        // empty error answers get a text here.
        if (!response.body.empty()) {
            return;
        }
        // Command paths get the failure in key-value form, so the client can read the reason;
        // other paths get UTF-8 plain text.
        const bool command = request.path.starts_with("/client/");
        QString text = u"The request could not be read (HTTP status %1)."_s.arg(response.status);
        if (response.status == 413) {
            text = u"The photo is too large to be sent."_s;
        } else if (response.status == 404) {
            text = u"There is nothing at this address."_s;
        }
        if (command) {
            SetBytes(response, CAnswer::Failure(text).Encode(), kAnswerType);
        } else {
            SetBytes(response, text.toUtf8() + '\n', "text/plain; charset=utf-8");
        }
    });
    if (m_options.verbose) {
        set_logger([](const httplib::Request& request, const httplib::Response& response) {
            const CConnectionStream* stream = CConnectionStream::Current();
            const QByteArray target =
                stream ? stream->RawTarget() : QByteArray::fromStdString(request.target);
            std::fprintf(stderr, "velmora-service: %s %s -> %d\n", request.method.c_str(), target.constData(),
                         response.status);
        });
    }
    // Any exception thrown by a handler becomes a 500 with a key-value failure, whatever the path.
    set_exception_handler([](const httplib::Request&, httplib::Response& response, std::exception_ptr) {
        response.status = 500;
        SetBytes(response,
                 CAnswer::Failure(u"The service met an unexpected problem. Please try again."_s).Encode(),
                 kAnswerType);
    });
}

void CVelmoraServer::HandleCommand(const httplib::Request& request, httplib::Response& response,
                                   CCommandProcessor::Endpoint endpoint)
{
    // Query fields come first; form parts then overwrite fields of the same name through Set, and
    // a url-encoded body is merged in.
    CRequestFields fields = CRequestFields::FromQuery(RawQuery(request));
    std::optional<QByteArray> upload;
    const CConnectionStream* stream = CConnectionStream::Current();
    // A form without a body (a GET that names one) has no parts.
    if (stream && !stream->FormType().isEmpty() && !request.body.empty()) {
        const std::optional<QList<FormPart>> parts =
            ParseFormData(stream->FormType(),
                          QByteArrayView(request.body.data(), static_cast<qsizetype>(request.body.size())));
        // A body that does not parse becomes a 400 with no body, which the error handler fills in.
        if (!parts) {
            response.status = 400;
            return;
        }
        for (const FormPart& part : *parts) {
            // The part named jpegFile becomes the upload; if several parts have that name, the
            // last one wins.
            if (part.name == "jpegFile") {
                upload = part.content;
            } else {
                fields.Set(part.name, part.content);
            }
        }
    } else if (request.get_header_value("Content-Type").starts_with("application/x-www-form-urlencoded")) {
        fields.Merge(CRequestFields::FromUrlEncoded(QByteArray::fromStdString(request.body)));
    }
    const QString command = fields.Text("a");
    const QString baseUrl = BaseUrl(request);
    const bool webAction = CCommandProcessor::IsWebAction(command);
    const std::optional<FaultPlan> fault =
        m_faults.Take(endpoint == CCommandProcessor::Endpoint::Upload ? u"upload"_s : u"command"_s, command);
    // A stall runs before any processing; if the client closes or the service stops meanwhile,
    // nothing runs and nothing is sent.
    if (fault && fault->kind == FaultPlan::Kind::Stall && !Stall(*fault)) {
        return;
    }
    // A fault without the process flag interrupts before the command runs, so the command leaves
    // no trace in the store.
    if (fault && !fault->process && Interrupt(*fault, response, !webAction)) {
        return;
    }
    QByteArray body;
    const char* contentType = kAnswerType;
    // Web actions on the command endpoint answer with HTML and a status of their own; on the
    // upload endpoint they go through Run like any command.
    if (webAction && endpoint == CCommandProcessor::Endpoint::Command) {
        int status = 200;
        body = m_processor.RunWebAction(fields, baseUrl, &status);
        response.status = status;
        contentType = kHtmlType;
    } else {
        const CAnswer answer =
            m_processor.Run(endpoint, fields, upload, baseUrl, fault && fault->kind == FaultPlan::Kind::Fail);
        const bool crlf = fault && fault->kind == FaultPlan::Kind::CrLf;
        body = answer.Encode(crlf ? "\r\n" : "\n");
    }
    // A fault with the process flag interrupts only after Run, so the change is stored but the
    // client never sees its answer.
    if (fault && fault->process && Interrupt(*fault, response, !webAction)) {
        return;
    }
    SendBody(response, body, contentType, fault);
}

void CVelmoraServer::HandlePicture(const httplib::Request& request, httplib::Response& response)
{
    qint64 photoId = 0;
    PictureSize size = PictureSize::Thumb;
    std::optional<QByteArray> bytes;
    if (CPictureFiles::ParseUrlPath(QString::fromStdString(request.path), m_store.Instance(), &photoId,
                                    &size)) {
        // A url that does not parse, or that names another instance, leaves bytes empty and ends
        // as a 404.
        bytes = m_pictures.Read(photoId, size);
    }
    if (bytes) {
        // A fetch is counted once the picture is read, even when a fault then drops or replaces
        // the answer.
        m_processor.CountPictureFetch(photoId, size);
    }
    HandleBytes(u"picture"_s, bytes, "image/jpeg", response);
}

void CVelmoraServer::HandleBytes(const QString& kind, const std::optional<QByteArray>& bytes,
                                 const char* contentType, httplib::Response& response)
{
    // Byte answers match faults by kind alone, with an empty command name.
    const std::optional<FaultPlan> fault = m_faults.Take(kind, QString());
    if (fault && fault->kind == FaultPlan::Kind::Stall && !Stall(*fault)) {
        return;
    }
    // Interrupt runs here whatever the fault's process flag, and before the 404 check, so a fault
    // also replaces a missing body.
    if (fault && Interrupt(*fault, response, false)) {
        return;
    }
    if (!bytes) {
        response.status = 404;
        return;
    }
    SendBody(response, *bytes, contentType, fault);
}

void CVelmoraServer::HandlePage(const httplib::Request& request, httplib::Response& response)
{
    const std::optional<FaultPlan> fault = m_faults.Take(u"page"_s, QString());
    if (fault && fault->kind == FaultPlan::Kind::Stall && !Stall(*fault)) {
        return;
    }
    if (fault && Interrupt(*fault, response, false)) {
        return;
    }
    const QString baseUrl = BaseUrl(request);
    const QString path = QString::fromStdString(request.path);
    int status = 200;
    QByteArray page;
    if (path == u"/"_s) {
        page = CWebPages::Home(baseUrl);
    } else if (path == u"/go"_s) {
        // The query is decoded from code page 1252; a name that Go does not know gives a 404 page
        // that names the query.
        const QString name = DecodeCp1252(RawQuery(request));
        const std::optional<QByteArray> known = CWebPages::Go(name, baseUrl);
        status = known ? 200 : 404;
        page = known ? *known : CWebPages::NotFound(u"/go?"_s + name);
    } else if (path.startsWith(u"/r/Premium/"_s)) {
        // Slicing off the 11 characters of "/r/Premium/" leaves the rest of the path, so
        // "/r/Premium/abc" gives "abc".
        page = CWebPages::Premium(path.sliced(11), baseUrl);
    } else {
        // Only the /albums/ route reaches this branch; slicing off its 8 characters leaves the
        // digits the route requires, which are read as the album id.
        page = m_processor.AlbumPage(path.sliced(8).toLongLong(), baseUrl, &status);
    }
    response.status = status;
    SendBody(response, page, kHtmlType, fault);
}

void CVelmoraServer::HandleAdmin(const httplib::Request& request, httplib::Response& response)
{
    // Faults are for tests on this machine; nobody else may arm them.
    if (!IsLoopbackAddress(request.remote_addr)) {
        response.status = 403;
        SetBytes(response, "The admin addresses answer only on this machine.\n", "text/plain");
        return;
    }
    if (request.path == "/admin/clear") {
        m_faults.Clear();
        SetBytes(response, "faults cleared\n", "text/plain");
        return;
    }
    if (request.path == "/admin/fault") {
        QString error;
        // The fault is parsed from the raw query; a parse error is returned to the caller as a 400
        // with its text.
        const std::optional<FaultPlan> fault = ParseFaultPlan(RawQuery(request), &error);
        if (!fault) {
            response.status = 400;
            SetBytes(response, error.toUtf8() + '\n', "text/plain");
            return;
        }
        m_faults.Add(*fault);
        SetBytes(response,
                 u"armed %1 for %2 (%3)\n"_s
                     .arg(FaultKindName(fault->kind), fault->match,
                          fault->count < 0 ? u"every request"_s : QString::number(fault->count))
                     .toUtf8(),
                 "text/plain");
        return;
    }
    // Any other admin path gets a 404, and the error handler writes its text.
    response.status = 404;
}

bool CVelmoraServer::Interrupt(const FaultPlan& fault, httplib::Response& response, bool keyValueAnswer)
{
    CConnectionStream* stream = CConnectionStream::Current();
    switch (fault.kind) {
    case FaultPlan::Kind::Drop:
        if (stream) {
            // Writes are thrown away, so the client gets no answer and the connection simply ends.
            stream->DiscardWrites();
        }
        return true;
    case FaultPlan::Kind::Reset:
        if (stream) {
            stream->DiscardWrites();
            // Writes are thrown away, and closing the stream then aborts the connection.
            stream->AbortOnClose();
        }
        return true;
    case FaultPlan::Kind::Garbage:
        // Fault text is sent as given, encoded in code page 1252; without text, the fixed junk
        // bytes are sent.
        SetBytes(response, fault.text.isEmpty() ? GarbageBytes() : EncodeCp1252(fault.text), kAnswerType);
        return true;
    case FaultPlan::Kind::Refuse: {
        const QString text =
            fault.text.isEmpty() ? u"The service is busy. Please try again in a few minutes."_s : fault.text;
        // A client expecting key-value answers gets a failure it can show, with the fault's link,
        // and the status stays at its default; other clients get a 503 in plain text.
        if (keyValueAnswer) {
            SetBytes(response, CAnswer::Failure(text, fault.url, fault.urlMessage).Encode(), kAnswerType);
        } else {
            response.status = 503;
            SetBytes(response, text.toUtf8() + '\n', "text/plain; charset=utf-8");
        }
        return true;
    }
    default:
        // Stall, Slow, Truncate, Fail and CrLf do not replace the answer; they are handled
        // elsewhere, and the answer goes on.
        return false;
    }
}

bool CVelmoraServer::Stall(const FaultPlan& fault)
{
    CConnectionStream* stream = CConnectionStream::Current();
    // A negative length means the 60-second default; zero ends at once with success.
    const auto length = fault.milliseconds >= 0 ? std::chrono::milliseconds(fault.milliseconds)
                                                : std::chrono::milliseconds(kDefaultStall);
    const auto end = std::chrono::steady_clock::now() + length;
    while (std::chrono::steady_clock::now() < end) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // Waits in slices of at most 50 ms, so a stop or a closed peer is noticed quickly: 120 ms
        // passes as 50, 50 and 20.
        if (!Pause(std::min<std::chrono::milliseconds>(left, std::chrono::milliseconds(50))) ||
            (stream && stream->PeerClosed())) {
            if (stream) {
                // Writes are discarded so that the answer httplib still sends after the handler
                // returns goes nowhere.
                stream->DiscardWrites();
            }
            return false;
        }
    }
    return true;
}

void CVelmoraServer::SendBody(httplib::Response& response, const QByteArray& body, const char* contentType,
                              const std::optional<FaultPlan>& fault)
{
    const bool slow = fault && fault->kind == FaultPlan::Kind::Slow;
    const bool truncate = fault && fault->kind == FaultPlan::Kind::Truncate;
    if (!slow && !truncate) {
        SetBytes(response, body, contentType);
        return;
    }
    // Chunk size and pause come from the fault only when it is Slow; a Truncate fault uses no
    // pacing.
    const size_t step = slow && fault->bytes > 0 ? static_cast<size_t>(fault->bytes) : kDefaultSlowBytes;
    const auto pause = std::chrono::milliseconds(slow && fault->milliseconds >= 0 ? fault->milliseconds
                                                                                  : kDefaultSlowMilliseconds);
    // With truncation the full length is still announced, but only its first half is sent: for
    // 1000 bytes, 500 are written and the stream then ends.
    const size_t cut = truncate ? static_cast<size_t>(body.size() / 2) : static_cast<size_t>(body.size());
    response.set_content_provider(
        static_cast<size_t>(body.size()), contentType,
        [this, body, step, pause, cut, slow](size_t offset, size_t length, httplib::DataSink& sink) {
            if (offset >= cut) {
                // The announced length is never reached: the client sees the connection end early.
                return false;
            }
            // A slow answer of 1000 bytes with the default settings goes out as 256, 256, 256 and
            // 232 bytes.
            const size_t chunk = std::min({slow ? step : length, length, cut - offset});
            if (!sink.write(body.constData() + offset, chunk)) {
                return false;
            }
            // There is no pause after the last chunk; a stop during a pause returns false and ends
            // the answer early.
            return !slow || offset + chunk >= static_cast<size_t>(body.size()) || Pause(pause);
        });
}
