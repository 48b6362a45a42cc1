#include "shell/Launcher.h"

#include "app/Flavor.h"
#include "shell/DeveloperModes.h"
#include "base/Log.h"
#include "platform/AppInfo.h"
#include "platform/Instances.h"

#include <QApplication>
#include <cstdio>
#include <ctime>

namespace Launcher {

int main(int argc, char** argv)
{
    Log::setDefaultUrl(Flavor::logUrl());
    QApplication app(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setApplicationName(Flavor::current().name());
    QApplication::setApplicationVersion(AppInfo::version());

    Instances::registerSelf(AppInfo::bundleId(), AppInfo::version());
    Flavor::migrateSettings();
    Flavor::moveDataHome();

    // A developer mode runs its one job and ends the process before the application comes up.
    if (const auto status = DeveloperModes::run(QCoreApplication::arguments().mid(1))) return *status;

    if (qEnvironmentVariableIsSet("VESK_TIME_STARTUP")) {
        // For the start-up benchmark: the moment the settings and edition are set up.
        timespec ts;
        clock_gettime(CLOCK_MONOTONIC, &ts);
        std::printf("startup-done %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
        std::fflush(stdout);
        return 0;
    }

    Log::line(QStringLiteral("app: started %1 %2 (edition %3, data %4)")
                  .arg(AppInfo::bundleId(), AppInfo::version(), Flavor::current().rawValue(), Flavor::data()));
    // Windows, the tray item and the start-up schedule come with the shell.
    return 0;
}

}  // namespace Launcher
