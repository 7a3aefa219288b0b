#include <QApplication>

#include "app/clientapp.h"
#include "app/quietuserinteraction.h"
#include "app/stringtable.h"
#include "loginsession.h"
#include "mainframe.h"
#include "net/netcache.h"
#include "uiplatform.h"
#include "uistartup.h"
#include "uiuserinteraction.h"

using namespace Qt::StringLiterals;

namespace {

// Packaging and replacing the program arrive with the self-update; until then both modes say so.
class CPendingStartupModes : public CStartupModes {
public:
    void RunPackaging() override {
        UserInteraction().ShowMessage(u"Compression failed"_s, CUserInteraction::Icon::Exclamation);
    }
    bool RunUpdate(const QString&) override {
        UserInteraction().ShowMessage(LoadString(ids::UpdateFailed), CUserInteraction::Icon::Exclamation);
        return false;
    }
};

// The service session arrives with the community client. Until then no request can be made, and every
// login meets the Connection Error dialog, as it would with the service out of reach.
class CPendingLoginSession : public CLoginSession {
public:
    void SetCredentials(const QString&, const QString&) override {}
    bool Login(bool& loggedIn) override {
        loggedIn = false;
        for (;;) {
            switch (UserInteraction().AskConnectionError()) {
            case CUserInteraction::ConnectionChoice::Quit:
                UserInteraction().RequestCloseMainWindow();
                return false;
            case CUserInteraction::ConnectionChoice::ProxySettings:
                UserInteraction().EditProxySettings();
                break;
            case CUserInteraction::ConnectionChoice::TryAgain:
                break;
            }
        }
    }
    void NewInstall() override {}
};

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    SetPlatform(std::make_unique<CUiPlatform>());
    // The download cache exists before start-up and is pruned and saved when the program ends.
    SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory()));

    CUiUserInteraction seam;
    SetUserInteraction(&seam);

    CUiStartup host([] { return std::make_unique<CPendingLoginSession>(); });
    CPendingStartupModes modes;
    CClientApp clientApp(CClientApp::CommandLineFromArguments(QCoreApplication::arguments()), host, modes);
    int result = 0;
    if (clientApp.InitInstance()) {
        seam.SetMainWindow(host.MainFrame());
        result = QApplication::exec();
    }
    SetUserInteraction(nullptr);
    SetNetCache(nullptr);
    return result;
}
