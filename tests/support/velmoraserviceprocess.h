#pragma once

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "rawhttp.h"

// The faults velmora-service can play on its next requests (see the service's README section).
enum class ServiceFault { Drop, Reset, Stall, Garbage, CrLf, Refuse, Slow, Truncate };

struct ServiceFaultRequest {
    ServiceFault fault = ServiceFault::Drop;
    // "all", a kind of request ("command", "upload", "picture", "page", "update") or a command name.
    QString match = QStringLiteral("all");
    // How many requests; -1 for every request until the faults are cleared.
    int count = 1;
    // Stall: how long; Slow: the pause between pieces. -1 keeps the service's default.
    int milliseconds = -1;
    // Slow: the size of each piece. -1 keeps the service's default.
    int bytes = -1;
    // Refuse: the Error text and its link; Garbage: the bytes to answer (Windows-1252).
    QString text;
    QString url;
    QString urlMessage;
    // Drop, Reset, Garbage, Refuse: carry the command out first, then lose its answer.
    bool process = false;
};

// A velmora-service of the build, started for a test on a free loopback port with a data folder of
// its own, and stopped (and checked for a clean exit) at the end. Test targets that use it depend on
// the velmora-service target.
class CVelmoraServiceProcess {
public:
    struct Options {
        bool seedDemo = true;
        // Further command-line options, for example an offered update.
        QStringList arguments;
        // Empty: a fresh temporary folder that goes with the fixture.
        QString dataFolder;
    };

    CVelmoraServiceProcess();
    explicit CVelmoraServiceProcess(Options options);
    ~CVelmoraServiceProcess();
    CVelmoraServiceProcess(const CVelmoraServiceProcess&) = delete;
    CVelmoraServiceProcess& operator=(const CVelmoraServiceProcess&) = delete;

    // Starts the service and waits until it listens. On failure Error() says why.
    bool Start();
    // Stops it with SIGTERM; false when it did not end cleanly with exit code 0 (a sanitizer report
    // makes the exit code non-zero).
    bool Stop();
    // Stops and starts again on the same data folder (on a new port).
    bool Restart();
    bool IsRunning() const;
    QString Error() const { return m_error; }

    int Port() const { return m_port; }
    // "127.0.0.1:port", as the client's service-host setting takes it.
    QString HostPort() const;
    // "http://127.0.0.1:port".
    QString BaseUrl() const;
    QString DataFolder() const { return m_dataFolder; }

    // Arms a fault through the loopback admin url; false when the service refused it.
    bool InjectFault(const ServiceFaultRequest& fault);
    bool ClearFaults();

    // One raw exchange with the service (see SendRawHttp).
    RawHttpReply Send(const QByteArray& request, int timeoutMs = 15000) const;
    // A GET as the client sends it: HTTP/1.0, its agent and Host lines, the target unescaped.
    RawHttpReply Get(const QByteArray& target, int timeoutMs = 15000) const;

    static QString BinaryPath();

private:
    Options m_options;
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_dataFolder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
};
