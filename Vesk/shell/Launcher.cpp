#include "shell/Launcher.h"

#include "app/Flavor.h"
#include "base/Log.h"
#include "platform/AppInfo.h"
#include "platform/InstanceChannel.h"
#include "platform/Instances.h"
#include "shell/DeveloperModes.h"
#include "shell/Entries.h"
#include "shell/FleetShots.h"
#include "shell/LaunchSteps.h"
#include "shell/VeskApp.h"

#include <QApplication>
#include <QTimer>
#include <cstdio>
#include <ctime>

namespace Launcher {
namespace {

// For the start-up benchmark: the moment the event loop runs, on the monotonic clock.
void printStartupTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("startup-done %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    Log::setDefaultUrl(Flavor::logUrl());
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setApplicationName(Flavor::current().name());
    QApplication::setApplicationVersion(AppInfo::version());
    // The program lives in the tray and its links: closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (const auto folder = LaunchSteps::valueAfter(arguments, QStringLiteral("--fleet-shots"))) {
        QTimer::singleShot(0, &app, [folder = *folder] {
            QCoreApplication::exit(FleetShots::run(folder, Entries::fleetPicture, stdout));
        });
        return app.exec();
    }

    // A second launch hands its links (or a reopen) to the running instance and
    // ends; a developer mode always runs its own job.
    InstanceChannel channel(InstanceChannel::pathFor(AppInfo::bundleId()));
    if (!DevMode::pick(DeveloperModes::table(), arguments)) {
        switch (channel.claim(arguments)) {
        case InstanceChannel::Claim::handedOver: return 0;
        case InstanceChannel::Claim::noAnswer:
            std::fprintf(stderr, "%s is running but did not answer\n", qPrintable(Flavor::current().name()));
            Log::line(QStringLiteral("app: the running instance did not answer; not started"));
            return 1;
        case InstanceChannel::Claim::failed:
            Log::line(QStringLiteral("app: cannot listen at ") + channel.path() + QStringLiteral("; links go unheard"));
            break;
        case InstanceChannel::Claim::ours: break;
        }
    }

    Instances::registerSelf(AppInfo::bundleId(), AppInfo::version());
    VeskApp vesk(arguments, &channel);
    if (const auto status = vesk.start()) return *status;

    Log::line(QStringLiteral("app: started %1 %2 (edition %3, data %4)")
                  .arg(AppInfo::bundleId(), AppInfo::version(), Flavor::current().rawValue(), Flavor::data()));
    vesk.buildScenes();

    const QByteArray timing = qgetenv("VESK_TIME_STARTUP");
    if (!timing.isEmpty()) {
        QTimer::singleShot(0, &app, [stay = timing == "stay"] {
            printStartupTime();
            if (!stay) QCoreApplication::exit(0);
        });
    }
    return app.exec();
}

}  // namespace Launcher
