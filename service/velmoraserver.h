#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include <httplib.h>

#include <QByteArray>
#include <QString>

#include "commandprocessor.h"
#include "faultinjector.h"

class CVelmoraStore;
class CPictureFiles;
struct ServiceOptions;

// The HTTP side of the service: the two command endpoints, picture urls, the web site's pages, the
// update package and the loopback-only admin urls that arm faults.
class CVelmoraServer : public httplib::Server {
public:
    CVelmoraServer(const ServiceOptions& options, CVelmoraStore& store, const CPictureFiles& pictures);
    ~CVelmoraServer() override;

    // Binds the listening socket; returns the port, or -1 when the address cannot be had.
    int Bind();
    // Serves until Shutdown; false when listening failed.
    bool Serve();
    // Stops accepting, wakes every stalled or slow answer and lets the running requests end.
    void Shutdown();

private:
    bool process_and_close_socket(socket_t sock) override;

    void AddRoutes();
    void HandleCommand(const httplib::Request& request, httplib::Response& response,
                       CCommandProcessor::Endpoint endpoint);
    void HandlePicture(const httplib::Request& request, httplib::Response& response);
    void HandleBytes(const QString& kind, const std::optional<QByteArray>& bytes, const char* contentType,
                     httplib::Response& response);
    void HandlePage(const httplib::Request& request, httplib::Response& response);
    void HandleAdmin(const httplib::Request& request, httplib::Response& response);

    // The part of a fault that replaces the answer (drop, reset, garbage, refuse); true when it did.
    bool Interrupt(const FaultPlan& fault, httplib::Response& response, bool keyValueAnswer);
    // Waits out a stall; false when the client gave up or the service stops meanwhile.
    bool Stall(const FaultPlan& fault);
    // Sends a body, slowly or cut short when the fault asks for it.
    void SendBody(httplib::Response& response, const QByteArray& body, const char* contentType,
                  const std::optional<FaultPlan>& fault);
    // Sleeps, unless the service is stopping; false then.
    bool Pause(std::chrono::milliseconds duration);

    QString BaseUrl(const httplib::Request& request) const;
    static QByteArray RawQuery(const httplib::Request& request);

    const ServiceOptions& m_options;
    CVelmoraStore& m_store;
    const CPictureFiles& m_pictures;
    CCommandProcessor m_processor;
    CFaultInjector m_faults;
    QByteArray m_banner;
    int m_port = 0;
    std::atomic<bool> m_stopping = false;
    std::atomic<bool> m_serving = false;
    std::mutex m_wakeLock;
    std::condition_variable m_wake;
};
