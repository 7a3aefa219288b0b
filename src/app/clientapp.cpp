#include "clientapp.h"

#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include "programpaths.h"
#include "tempfiles.h"
#include "platform/singleinstance.h"
#include "serviceaddress.h"
#include "settingsstore.h"

using namespace Qt::StringLiterals;

CClientApp::CClientApp(const QString& commandLine, CMainWindowHost& host, CStartupModes& modes)
    : m_commandLine(commandLine), m_host(host), m_modes(modes)
{
}

CClientApp::~CClientApp() = default;

QString CClientApp::CommandLineFromArguments(const QStringList& arguments)
{
    // Only what the program was asked: an installation folder such as "/opt/albrevo-updates/" must
    // not start the update mode at every launch.
    return arguments.mid(1).join(u' ');
}

bool AsksForMode(const QString& commandLine, QStringView mode)
{
    // The folder of the program to replace ("/opt/x-compress/") asks for nothing.
    return QStringView(commandLine).left(commandLine.indexOf(u"-path="_s)).contains(mode);
}

bool RunProgramModes(const QString& commandLine, CStartupModes& modes)
{
    if (AsksForMode(commandLine, u"-compress")) {
        modes.RunPackaging();
    }
    if (AsksForMode(commandLine, u"-update") && !modes.RunUpdate(commandLine)) {
        return false;
    }
    // A copy left by an earlier update. When it is the very program running now (the new version
    // right after it replaced the old one), it stays until the installed program next starts.
    const QString staleCopy = GetProgramFolder() + u"temp.exe"_s;
    if (GetProgramPath() != staleCopy) {
        QFile::remove(staleCopy);
    }
    return true;
}

bool CClientApp::InitInstance()
{
    QCoreApplication::setApplicationName(QString::fromUtf16(kAppName));
    QCoreApplication::setOrganizationName(QString::fromUtf16(kRegistryKey));
    ReadServiceOverrides(m_commandLine);
    Settings().Write(settings::AppExePath, GetProgramPath());
    if (!RunProgramModes(m_commandLine, m_modes)) {
        return false;
    }
    const bool updating = AsksForMode(m_commandLine, u"-update");

    m_instance = std::make_unique<CSingleInstance>(GetTempFolder(), QString::fromUtf16(kWindowTitle),
                                                   Settings().FilePath());
    if (!m_instance->Claim()) {
        if (!updating) {
            m_instance->AskOtherToRaise();
            return false;
        }
        // While updating, the program being replaced may still be closing: do not give way to it, and
        // become the one the next start finds once it has gone.
        TakeOverWhenFree();
    }
    connect(m_instance.get(), &CSingleInstance::RaiseRequested, this, [this] { m_host.RaiseMainFrame(); });

    m_host.CreateMainFrame();
    const QSize stored(Settings().Read(settings::MainCx), Settings().Read(settings::MainCy));
    m_host.ShowMainFrame(stored == m_host.MaximisedSize());
    return true;
}

void CClientApp::TakeOverWhenFree()
{
    constexpr int kIntervalMs = 250;
    constexpr int kAttempts = 120;
    auto* retry = new QTimer(this);
    retry->setInterval(kIntervalMs);
    connect(retry, &QTimer::timeout, this, [this, retry, attempts = 0]() mutable {
        if (m_instance->Claim() || ++attempts >= kAttempts) {
            retry->stop();
            retry->deleteLater();
        }
    });
    retry->start();
}
