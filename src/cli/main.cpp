#include <QCoreApplication>

#include "app/clientapp.h"
#include "app/silentabandon.h"
#include "cliapp.h"
#include "cliuserinteraction.h"
#include "net/netcache.h"

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    // The same download cache as the desktop client; pruned and saved when the command ends.
    SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory()));
    CCliUserInteraction seam;
    SetUserInteraction(&seam);

    int result = CCliApp::kOk;
    try {
        CCliApp cli(QCoreApplication::arguments().mid(1), seam);
        result = cli.Run();
    } catch (const CSilentAbandon&) {
        result = CCliApp::kRefused;
    }
    SetUserInteraction(nullptr);
    SetNetCache(nullptr);
    return result;
}
