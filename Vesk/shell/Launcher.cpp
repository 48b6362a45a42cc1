#include "shell/Launcher.h"

#include "app/Flavor.h"
#include "app/InterfaceLocale.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "platform/AccessibilityRegistry.h"
#include "platform/AppInfo.h"
#include "platform/InstanceChannel.h"
#include "platform/Instances.h"
#include "shell/AppIcon.h"
#include "shell/CommandLine.h"
#include "shell/DeveloperModes.h"
#include "fleet/view/FleetShots.h"
#include "shell/LaunchSteps.h"
#include "shell/QuitSignals.h"
#include "shell/StartWarmUp.h"
#include "shell/StartupSchedule.h"
#include "shell/VeskApp.h"
#include "ui/CaretRest.h"
#include "ui/ComboBoxName.h"
#include "ui/WindowRole.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <optional>

namespace Launcher {
namespace {

int noAnswer()
{
    std::fprintf(stderr, "%s is running but did not answer\n", qPrintable(Flavor::current().name()));
    Log::line(QStringLiteral("app: the running instance did not answer; not started"));
    return 1;
}

// For the start-up benchmark: the moment the event loop runs, on the monotonic clock.
void printStartupTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    std::printf("startup-done %lld\n", (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    std::fflush(stdout);
}

// For the start-up benchmark: the longest the main loop went without turning while
// the start-up steps ran (a 5 ms timer's gaps), each step's own time, then the end.
void watchStalls(QObject* owner, qint64 forMs)
{
    StartupSchedule::setReport([](const QString& name, qint64 ns) {
        std::printf("startup-step %s %.1f\n", qPrintable(name), double(ns) / 1e6);
    });
    auto* ticker = new QTimer(owner);
    ticker->setTimerType(Qt::PreciseTimer);
    ticker->setInterval(5);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(ticker, &QTimer::timeout, owner, [clock, forMs, last = qint64(0), worst = qint64(0)]() mutable {
        const qint64 now = clock->nsecsElapsed();
        // Each stall past 50 ms, with when it ended, to be matched with the log.
        if (now - last > 50000000) std::printf("startup-stall %.0f %.1f\n", double(now) / 1e6, double(now - last) / 1e6);
        worst = std::max(worst, now - last);
        last = now;
        if (now < forMs * 1000000) return;
        std::printf("startup-longest-stall %.1f\n", double(worst) / 1e6);
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    ticker->start();
}

// A launch while a copy runs: its arguments handed over on the bare socket before
// the application is made, so a link costs no display connection and no toolkit
// set-up. None when the launch goes on to start (no copy answered, a developer mode,
// the toolkit's own options to read); else the status to end with.
std::optional<int> handOverFirst(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        // "-display", "-platform" and the like: the application takes them out first.
        if (argument.startsWith(QLatin1Char('-')) && !argument.startsWith(QLatin1String("--"))) return std::nullopt;
        arguments << argument;
    }
    if (arguments.contains(QStringLiteral("--fleet-shots")) || DevMode::pick(DeveloperModes::table(), arguments))
        return std::nullopt;
    switch (InstanceChannel::handOverBare(InstanceChannel::pathFor(AppInfo::bundleId()), arguments)) {
    case InstanceChannel::Sent::taken: return 0;
    case InstanceChannel::Sent::noAnswer: return noAnswer();
    case InstanceChannel::Sent::noInstance: break;
    }
    return std::nullopt;
}

// A launch's mistakes, handed to the copy that runs, which opens nothing for them. Not
// when the edition itself is the mistake: which copy it meant is not known.
bool handMistakesOver(int argc, char** argv, const QStringList& given)
{
    for (const QString& argument : given)
        if (argument.startsWith(QLatin1String("--edition")) && CommandLine::check({argument}).verdict == CommandLine::Verdict::error)
            return false;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    if (CommandLine::mistakes(arguments).isEmpty()) return false;
    return InstanceChannel::handOverBare(InstanceChannel::pathFor(AppInfo::bundleId()), arguments)
        == InstanceChannel::Sent::taken;
}

}  // namespace

void takeEdition(int& argc, char** argv)
{
    static constexpr char flag[] = "--edition=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], flag, sizeof flag - 1) == 0) setenv("VESK_FLAVOR", argv[i] + sizeof flag - 1, 1);
        else argv[kept++] = argv[i];
    }
    if (kept < argc) argv[kept] = nullptr;
    argc = kept;
}

int main(int argc, char** argv)
{
    // A user's SIGTERM ends the program as Quit does, however early it comes.
    QuitSignals::catchEarly();
    // --help, --version and a mistake answer before anything starts, the edition's
    // name checked too; a mistake is said in the log as well, where a link opened
    // from the desktop, whose standard error nobody reads, leaves its trace.
    QStringList given;
    for (int i = 1; i < argc; ++i) given << QString::fromLocal8Bit(argv[i]);
    // The edition given by a desktop entry is taken out before the program reads the rest.
    takeEdition(argc, argv);
    if (const CommandLine::Checked checked = CommandLine::check(given); checked.verdict != CommandLine::Verdict::start) {
        if (!checked.mistakes.isEmpty()) {
            Log::setDefaultUrl(Flavor::logUrl());
            // A copy that runs says it in a notice, which its user sees, and in the log;
            // the launch says it there itself when none runs.
            if (!handMistakesOver(argc, argv, given))
                for (const QString& mistake : checked.mistakes) Log::line(QStringLiteral("command line: ") + mistake);
        }
        return CommandLine::answer(checked);
    }
    Log::setDefaultUrl(Flavor::logUrl());
    if (const std::optional<int> status = handOverFirst(argc, argv)) return *status;
    StartWarmUp::Early early;
    QApplication app(argc, argv);
    InterfaceLocale::install();
    // Fonts get ready beside the start; waited for before the application goes.
    StartWarmUp warmUp(early);
    // The settings, the store and the models live here: destroyed newest first, after
    // the windows (VeskApp below goes first) and before the application.
    Owner owner;
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setApplicationName(Flavor::current().name());
    QApplication::setApplicationVersion(AppInfo::version());
    // Every window, the collapsed dock and the scenes that show the program's icon.
    AppIcon::install();
    // Each window a window to a screen reader, each drop-down named by its label.
    WindowRole::install();
    ComboBoxName::install();
    // The program lives in the tray and its links: closing a window does not end it.
    QApplication::setQuitOnLastWindowClosed(false);
    const QStringList arguments = QCoreApplication::arguments().mid(1);

    if (const auto folder = LaunchSteps::valueAfter(arguments, QStringLiteral("--fleet-shots"))) {
        QTimer::singleShot(0, &app, [folder = *folder] {
            QCoreApplication::exit(FleetShots::run(folder, FleetShots::pane, stdout));
        });
        return app.exec();
    }

    // A second launch hands its links (or a reopen) to the running instance and
    // ends; a developer mode always runs its own job.
    InstanceChannel channel(InstanceChannel::pathFor(AppInfo::bundleId()));
    if (!DevMode::pick(DeveloperModes::table(), arguments)) {
        switch (channel.claim(arguments)) {
        case InstanceChannel::Claim::handedOver: return 0;
        case InstanceChannel::Claim::noAnswer: return noAnswer();
        case InstanceChannel::Claim::failed:
            Log::line(QStringLiteral("app: cannot listen at ") + channel.path() + QStringLiteral("; links go unheard"));
            break;
        case InstanceChannel::Claim::ours: break;
        }
    }

    // Where the desktop starts its accessibility registry only when first asked, it
    // comes up beside the start rather than after it, when the first window registers.
    AccessibilityRegistry registry;
    Instances::registerSelf(AppInfo::bundleId(), AppInfo::version());
    // Asked to end (a session ending, `kill`), it ends as on Quit, clearing what it registered.
    QuitSignals::install(&app);
    CaretRest caret(&app);
    VeskApp vesk(arguments, &channel);
    if (const auto status = vesk.start()) {
        // A developer mode ran its job without the main loop: what goes when the
        // program quits (sessions' prompts among it) goes now as well.
        QMetaObject::invokeMethod(&app, "aboutToQuit", Qt::DirectConnection);
        return *status;
    }

    Log::line(QStringLiteral("app: started %1 %2 (edition %3, data %4)")
                  .arg(AppInfo::bundleId(), AppInfo::version(), Flavor::current().rawValue(), Flavor::data()));
    vesk.buildScenes();

    // "1": print when the event loop runs and end; "stay": print and go on; "stalls":
    // print, then watch the main loop through the start-up steps.
    const QByteArray timing = qgetenv("VESK_TIME_STARTUP");
    if (!timing.isEmpty()) {
        if (timing == "stalls") watchStalls(&app, 9000);
        QTimer::singleShot(0, &app, [end = timing == "1"] {
            printStartupTime();
            if (end) QCoreApplication::exit(0);
        });
    }
    return app.exec();
}

}  // namespace Launcher
