// velmora-service: a local stand-in for the Velmora Community service.

#include <csignal>
#include <cstdio>
#include <pthread.h>
#include <thread>

#include <QCoreApplication>

#include "app/version.h"
#include "database.h"
#include "demoseeder.h"
#include "picturefiles.h"
#include "serviceoptions.h"
#include "velmorastore.h"
#include "velmoraserver.h"

namespace {

void PrintError(const QString& text)
{
    std::fprintf(stderr, "velmora-service: %s\n", text.toLocal8Bit().constData());
}

} // namespace

int main(int argc, char** argv)
{
    // The stop signals are taken by one thread of our own (below); every other thread, the
    // server's included, inherits this mask and never sees them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    std::signal(SIGPIPE, SIG_IGN);

    // The application object gives QImage its JPEG plugin; no event loop runs.
    QCoreApplication application(argc, argv);
    QString error;
    const std::optional<ServiceOptions> options = ParseServiceOptions(QCoreApplication::arguments(), &error);
    if (!options) {
        PrintError(error);
        std::fputs(ServiceUsage().toLocal8Bit().constData(), stderr);
        return 2;
    }
    if (options->help) {
        std::fputs(ServiceUsage().toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (options->version) {
        std::fputs(ALBREVO_VERSION "\n", stdout);
        return 0;
    }

    try {
        CVelmoraStore store(options->dataFolder);
        const CPictureFiles pictures(options->dataFolder);
        if (options->seedDemo && !CDemoSeeder::Seed(store, pictures, options->freePhotoLimit, &error)) {
            PrintError(QStringLiteral("cannot seed the demo data: ") + error);
            return 1;
        }
        CVelmoraServer server(*options, store, pictures);
        const int port = server.Bind();
        if (port < 0) {
            PrintError(QStringLiteral("cannot listen on %1 port %2").arg(options->host).arg(options->port));
            return 1;
        }
        if (options->printPort) {
            std::printf("%d\n", port);
            std::fflush(stdout);
        }
        std::fprintf(stderr, "velmora-service: listening on http://%s:%d, data in %s\n",
                     options->host.toLocal8Bit().constData(), port,
                     options->dataFolder.toLocal8Bit().constData());

        std::thread signalWaiter([&server, stopSignals] {
            int signal = 0;
            sigwait(&stopSignals, &signal);
            server.Shutdown();
        });
        const bool served = server.Serve();
        // When serving ended by itself, the waiter is woken as if a stop signal had come.
        pthread_kill(signalWaiter.native_handle(), SIGTERM);
        signalWaiter.join();
        if (!served) {
            PrintError(QStringLiteral("listening failed"));
            return 1;
        }
    } catch (const CDatabaseError& failure) {
        PrintError(QString::fromUtf8(failure.what()));
        return 1;
    }
    return 0;
}
