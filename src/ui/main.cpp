#include <QApplication>

#include "app/clientapp.h"
#include "app/quietuserinteraction.h"
#include "app/stringtable.h"
#include "net/netcache.h"
#include "uiplatform.h"
#include "uistartup.h"

using namespace Qt::StringLiterals;

namespace {

// Packaging and replacing the program arrive with the self-update; until then both modes say so.
class CPendingStartupModes : public CStartupModes {
public:
    void RunPackaging() override
    {
        UserInteraction().ShowMessage(u"Compression failed"_s, CUserInteraction::Icon::Exclamation);
    }
    bool RunUpdate(const QString&) override
    {
        UserInteraction().ShowMessage(LoadString(ids::UpdateFailed), CUserInteraction::Icon::Exclamation);
        return false;
    }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    SetPlatform(std::make_unique<CUiPlatform>());
    // The download cache exists before start-up and is pruned and saved when the program ends.
    SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory()));

    CUiStartup host;
    CPendingStartupModes modes;
    CClientApp clientApp(CClientApp::CommandLineFromArguments(QCoreApplication::arguments()), host, modes);
    int result = 0;
    if (clientApp.InitInstance()) {
        result = QApplication::exec();
    }
    SetNetCache(nullptr);
    return result;
}
