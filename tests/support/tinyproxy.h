#pragma once

#include <memory>

#include <QProcess>
#include <QString>

// A real HTTP proxy for the tests: tinyproxy, started in the foreground on a free loopback port with
// a configuration generated in a test folder, accepting only loopback clients. Its log records the
// request line of every request it was sent. Stopped when the fixture goes.
class CTinyproxy {
public:
    // Starts the proxy, its files in the folder; Started() tells whether it accepts connections.
    explicit CTinyproxy(const QString& folder);
    ~CTinyproxy();
    CTinyproxy(const CTinyproxy&) = delete;
    CTinyproxy& operator=(const CTinyproxy&) = delete;

    // Whether tinyproxy is installed; under CI a missing one fails the test (see ToolAvailable).
    static bool Installed();

    bool Started() const { return m_started; }
    quint16 Port() const { return m_port; }
    // The proxy's log so far.
    QString Log() const;
    // What went wrong when it did not start.
    QString Problem() const { return m_problem; }

private:
    bool TryStart(const QString& folder);

    std::unique_ptr<QProcess> m_process;
    QString m_logPath;
    quint16 m_port = 0;
    bool m_started = false;
    QString m_problem;
};
