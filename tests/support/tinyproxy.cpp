/*
 * Runs tinyproxy as a child process for tests. The constructor makes up to five attempts. Each
 * attempt picks an unused loopback port, writes a config into the given folder, starts the proxy
 * in the foreground and polls until the port accepts a TCP connection. m_started records whether
 * an attempt succeeded; otherwise m_problem keeps the reason from the last attempt. The destructor
 * kills the process, and Log reads the log file named in the config.
 */
#include "tinyproxy.h"

#include <chrono>
#include <thread>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>

#include "scriptedserver.h"
#include "testenvironment.h"

using namespace Qt::StringLiterals;

namespace {

bool Accepts(quint16 port)
{
    const int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) {
        return false;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    const bool accepted = ::connect(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(probe);
    return accepted;
}

} // namespace

CTinyproxy::CTinyproxy(const QString& folder)
{
    // The free port is found by asking the system for one and handing it to the proxy; another
    // process may take it in between, so a few attempts are made.
    for (int attempt = 0; attempt < 5 && !m_started; ++attempt) {
        m_started = TryStart(folder);
    }
}

CTinyproxy::~CTinyproxy()
{
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
}

bool CTinyproxy::Installed()
{
    return ToolAvailable(u"tinyproxy"_s, {u"/usr/bin"_s, u"/usr/sbin"_s});
}

bool CTinyproxy::TryStart(const QString& folder)
{
    const QString program = QStandardPaths::findExecutable(u"tinyproxy"_s, {u"/usr/bin"_s, u"/usr/sbin"_s});
    if (program.isEmpty()) {
        m_problem = u"tinyproxy is not installed (tools/setup installs it)"_s;
        return false;
    }
    // Nothing reserves this port until tinyproxy binds it, which is why a lost race costs one
    // attempt rather than the whole fixture.
    m_port = UnusedLoopbackPort();
    m_logPath = folder + u"/tinyproxy.log"_s;
    const QString configPath = folder + u"/tinyproxy.conf"_s;
    QFile config(configPath);
    if (!config.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_problem = u"cannot write "_s + configPath;
        return false;
    }
    config.write("Port " + QByteArray::number(m_port) +
                 "\n"
                 "Listen 127.0.0.1\n"
                 "Allow 127.0.0.1\n"
                 "Timeout 30\n"
                 "MaxClients 20\n"
                 "LogLevel Connect\n"
                 "LogFile \"" +
                 m_logPath.toUtf8() + "\"\n");
    config.close();

    // A process left from an earlier failed attempt is stopped before its owner is replaced.
    if (m_process) {
        m_process->kill();
        m_process->waitForFinished(5000);
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
    // -d keeps tinyproxy in the foreground, so QProcess tracks the real proxy process and the
    // destructor's kill reaches it.
    m_process->start(program, {u"-d"_s, u"-c"_s, configPath});
    if (!m_process->waitForStarted(5000)) {
        m_problem = u"tinyproxy did not start: "_s + m_process->errorString();
        return false;
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 20 ms for up to 5 s. It stops early when the proxy has exited, reporting its
    // merged output as the problem.
    while (waited.elapsed() < 5000) {
        if (Accepts(m_port)) {
            return true;
        }
        if (m_process->state() == QProcess::NotRunning) {
            m_problem = u"tinyproxy ended: "_s + QString::fromLocal8Bit(m_process->readAll());
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    m_problem = u"tinyproxy does not accept connections on port "_s + QString::number(m_port);
    return false;
}

QString CTinyproxy::Log() const
{
    QFile log(m_logPath);
    if (!log.open(QIODevice::ReadOnly)) {
        // A log that does not exist yet reads as an empty string.
        return {};
    }
    return QString::fromUtf8(log.readAll());
}
