/*
 * Entry point of the command-line program. It sets the application identity, installs the shared
 * download cache and the CLI interaction as process-wide services, and dispatches on the first
 * argument. Program modes and --version run on their own; anything else runs RunProgramModes with
 * an empty command line, then CCliApp on the remaining arguments. Both globals are cleared before
 * main returns.
 */
#include <cstdio>

#include <QCoreApplication>

#include "app/clientapp.h"
#include "app/selfupdate.h"
#include "app/silentabandon.h"
#include "app/version.h"
#include "cliapp.h"
#include "cliuserinteraction.h"
#include "net/netcache.h"
#include "net/updatetransport.h"

using namespace Qt::StringLiterals;

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QString::fromUtf16(CClientApp::kRegistryKey));
    QCoreApplication::setApplicationName(QString::fromUtf16(CClientApp::kAppName));
    QCoreApplication::setApplicationVersion(QStringLiteral(ALBREVO_VERSION));
    // The same download cache as the desktop client; pruned and saved when the command ends.
    SetNetCache(std::make_unique<CNetCache>(CNetCache::DefaultDirectory()));
    CCliUserInteraction seam;
    SetUserInteraction(&seam);
    CNetUpdateTransport transport;
    CSelfUpdate selfUpdate(transport);

    // The program modes come as the first argument, so that a title holding "-update" means nothing.
    const QStringList arguments = QCoreApplication::arguments();
    const QString first = arguments.value(1);
    int result = CCliApp::kOk;
    if (first == u"-compress"_s || first == u"-update"_s) {
        // RunProgramModes' boolean result becomes kOk or kRefused.
        result = RunProgramModes(CClientApp::CommandLineFromArguments(arguments), selfUpdate)
                     ? CCliApp::kOk
                     : CCliApp::kRefused;
    } else if (first == u"--version"_s) {
        std::fputs(ALBREVO_VERSION "\n", stdout);
    } else {
        // Its result is ignored here; the command's own result decides the exit code.
        RunProgramModes(QString(), selfUpdate);
        try {
            CCliApp cli(arguments.mid(1), seam, selfUpdate);
            result = cli.Run();
        } catch (const CSilentAbandon&) {
            result = CCliApp::kRefused;
        }
    }
    // Cleared while seam is still in scope, before its destructor runs at the end of main.
    SetUserInteraction(nullptr);
    SetNetCache(nullptr);
    return result;
}
