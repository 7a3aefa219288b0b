#include <cstdio>

#include <QApplication>
#include <QIcon>

#include "app/clientapp.h"
#include "app/selfupdate.h"
#include "ui/frame/communitysession.h"
#include "ui/frame/mainframe.h"
#include "net/netcache.h"
#include "net/updatetransport.h"
#include "ui/frame/uiplatform.h"
#include "ui/frame/uistartup.h"
#include "ui/frame/uiuserinteraction.h"

namespace {

// Without any display the program can still pack itself ("-compress") or finish an update
// ("-update"): their messages are printed, and the program ends after them.
bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// The program's icon in the sizes it is drawn in.
QIcon AppIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256}) {
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/com.velmora.AlbrevoAssistant.png").arg(size));
    }
    return icon;
}

} // namespace

int main(int argc, char** argv)
{
    const bool display = HasDisplay();
    if (!display) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    // The desktop matches the windows with the installed menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.velmora.AlbrevoAssistant"));
    QApplication::setWindowIcon(AppIcon());
    SetPlatform(std::make_unique<CUiPlatform>());
    // The download cache exists before start-up and is pruned and saved when the program ends.
    SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory()));

    CNetUpdateTransport transport;
    CSelfUpdate selfUpdate(transport);
    const QString commandLine = CClientApp::CommandLineFromArguments(QCoreApplication::arguments());
    int result = 0;
    if (!display) {
        const bool modes = AsksForMode(commandLine, u"-compress") || AsksForMode(commandLine, u"-update");
        if (!modes) {
            std::fputs("albrevo needs a display: set DISPLAY or WAYLAND_DISPLAY.\n", stderr);
        }
        result = modes && RunProgramModes(commandLine, selfUpdate) ? 0 : 1;
    } else {
        // From here on every message, question and dialog of the core is one of the program's windows.
        CUiUserInteraction seam;
        SetUserInteraction(&seam);
        CUiStartup host([&selfUpdate] { return std::make_unique<CCommunitySession>(&selfUpdate); });
        CClientApp clientApp(commandLine, host, selfUpdate);
        if (clientApp.InitInstance()) {
            seam.SetMainWindow(host.MainFrame());
            result = QApplication::exec();
        }
        SetUserInteraction(nullptr);
    }
    SetNetCache(nullptr);
    return result;
}
