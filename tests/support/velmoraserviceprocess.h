#pragma once

#include <memory>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include "rawhttp.h"
#include "service/faultinjector.h"

// A velmora-service of the build, started for a test on a free loopback port with a data folder of
// its own, and stopped (and checked for a clean exit) at the end. Test targets that use it depend on
// the velmora-service target.
//
// The demo data is seeded once into a template folder in the build tree, for this build of the
// service and this day, and every service that wants the demo starts on a copy of it: seeding takes
// several times as long as starting.
class CVelmoraServiceProcess {
public:
    struct Options {
        // The data folder starts as a copy of the demo template (the folder must not exist yet).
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
    bool InjectFault(const FaultPlan& fault);
    bool ClearFaults();

    // One raw exchange with the service (see SendRawHttp).
    RawHttpReply Send(const QByteArray& request, int timeoutMs = 15000) const;
    // A GET as the client sends it: HTTP/1.0, its agent and Host lines, the target unescaped.
    RawHttpReply Get(const QByteArray& target, int timeoutMs = 15000) const;

    static QString BinaryPath();
    // The demo folder seeded with this free photo limit by this build of the service, made by the
    // first test that asks for it (under a lock, as tests run in parallel processes); empty with error
    // set when it cannot be made.
    static QString DemoTemplate(const QString& freePhotoLimit, QString& error);

private:
    // Starts the binary on the data folder and reads the port it prints.
    bool Launch();

    Options m_options;
    std::unique_ptr<QTemporaryDir> m_ownFolder;
    QString m_dataFolder;
    std::unique_ptr<QProcess> m_process;
    int m_port = 0;
    QString m_error;
    // The data folder was filled from the demo template (once: Restart keeps what the test did).
    bool m_filled = false;
};
