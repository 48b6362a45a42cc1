// The program as the user runs it, timed from outside through the X server's events.
#include "ratios/ScreenSection.h"

#include "ratios/Bench.h"
#include "ratios/Children.h"
#include "ratios/Screen.h"
#include "ratios/Timing.h"
#include "ratios/UsersData.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QStringList>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace RatioBench {

namespace {

using namespace RatioParts;
using namespace RatioTiming;

// --- the program as the user runs it, timed from outside ----------------------------

// A program started by the bench, ended when it goes.
struct Started {
    QProcess p;
    Started(const QString& program, const QStringList& args, const QProcessEnvironment& env)
    {
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(program, args);
        if (!p.waitForStarted()) qFatal("cannot start %s", qPrintable(program));
    }
    ~Started()
    {
        p.terminate();
        if (!p.waitForFinished(10000)) p.kill();
        p.waitForFinished();
    }
    long long pid() const { return p.processId(); }
};

// With VESK_BENCH_OUTSIDE, each sample with the process it timed, for
// bench/outside/compare to set beside the outside watcher's account.
void sample(long long pid, double ms)
{
    if (qEnvironmentVariableIsEmpty("VESK_BENCH_OUTSIDE")) return;
    std::printf("ratios: sample %lld %.1f\n", pid, ms);
    std::fflush(stdout);
}

// The outside watcher (bench_window_watch) on the bench's display while the section
// runs, writing to the file VESK_BENCH_OUTSIDE names.
struct Outside {
    QProcess watcher;
    Outside(const QString& display, const QString& self, const QString& app)
    {
        const QString file = qEnvironmentVariable("VESK_BENCH_OUTSIDE");
        if (file.isEmpty()) return;
        watcher.setProcessChannelMode(QProcess::ForwardedChannels);
        watcher.start(QStringLiteral(VESK_WINDOW_WATCH_PATH), {"--display", display, "--out", file, app, self});
        if (!watcher.waitForStarted()) qFatal("cannot start the outside watcher");
        QThread::msleep(500);  // its marks and its root selection in place
    }
    ~Outside()
    {
        if (watcher.state() == QProcess::NotRunning) return;
        watcher.terminate();
        watcher.waitForFinished(5000);
    }
};

// From the start of `program` to its first window of at least 100 x 100 mapped and
// painted; the program is then left to settle and ended. `shown` gets the window.
double startShownMs(RatioScreen::Watcher& screen, const QString& program, const QStringList& args,
                    const QProcessEnvironment& env, QRect* shown = nullptr)
{
    screen.drop();
    const qint64 t0 = monotonicNs();
    Started child(program, args, env);
    const RatioScreen::Shown s = screen.waitShown([&] { return child.pid(); }, t0, 20000);
    if (s.ms < 0) std::fprintf(stderr, "ratios: %s showed no window\n", qPrintable(program));
    if (shown) *shown = s.rect;
    sample(child.pid(), s.ms);
    QThread::msleep(300);  // its first frame's aftermath, not the next start's
    return s.ms;
}

// From the start of a second launch, handing `args` to the running `runningPid`,
// to the running program's new window mapped and painted.
double handOverShownMs(RatioScreen::Watcher& screen, long long runningPid, const QString& program,
                       const QStringList& args, const QProcessEnvironment& env)
{
    screen.drop();
    const qint64 t0 = monotonicNs();
    QProcess launch;
    launch.setProcessEnvironment(env);
    launch.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    launch.start(program, args);
    const long long launched = launch.processId();
    const RatioScreen::Shown s = screen.waitShown([&] { return runningPid; }, t0, 20000);
    sample(launched, s.ms);
    launch.waitForFinished(10000);
    if (s.ms < 0) std::fprintf(stderr, "ratios: %s showed no window\n", qPrintable(args.join(' ')));
    return s.ms;
}

// A figure and its floor taken in turn, five times over, so that a machine growing
// busier or quieter weighs on both sides alike: the median of each.
std::pair<double, double> inTurn(const std::function<double()>& one, const std::function<double()>& floor)
{
    std::vector<double> ones, floors;
    for (int i = 0; i < 5; ++i) {
        if (i % 2) ones.push_back(one());
        floors.push_back(floor());
        if (!(i % 2)) ones.push_back(one());
    }
    return {median(ones), median(floors)};
}

// A home with one mission, for the flags that name one.
void addFlagData(Home& home)
{
    buildData(home.data(), 1, 3, false);
}

// The second start, the runs' cache written by a first: to the dock's first frame, to
// the dock with its agents painted, and the longest the program left a ping unanswered
// from its first frame to just past the agents.
void secondStart(RatioScreen::Watcher& screen, const QString& self, const QString& app, const QProcessEnvironment& env,
                 const char* size)
{
    QRect dock;
    {
        Started first(app, {}, env);
        settleQuiet(first.pid(), 4000, 900000);
        dock = screen.windowOf(first.pid());
    }
    std::printf("ratios: at %s the dock with its agents is %d x %d\n", size, dock.width(), dock.height());
    const QStringList panel{QString::number(std::max(dock.width(), 100)), QString::number(std::max(dock.height(), 100))};
    std::vector<double> firsts, stalls;
    auto grown = [&] {
        screen.drop();
        const qint64 t0 = monotonicNs();
        Started child(app, {}, env);
        const RatioScreen::Grown g = screen.waitGrown([&] { return child.pid(); }, t0, 20000, dock.height(), 300);
        if (g.fullMs < 0) std::fprintf(stderr, "ratios: the dock never showed its agents\n");
        firsts.push_back(g.firstMs);
        if (g.answered > 0) stalls.push_back(g.stallMs);
        sample(child.pid(), g.firstMs);
        QThread::msleep(300);
        return g.fullMs;
    };
    const auto [program, bare] =
        inTurn(grown, [&] { return startShownMs(screen, self, QStringList{"--bare-panel"} + panel, env); });
    const QByteArray label = QByteArray("second start ") + size + " to the dock with its agents (ms)";
    row(label.constData(), program, "ms", "bare like panel and tray icon", bare);
    row("  to the dock's first frame (ms)", median(firsts), "ms", "bare like panel and tray icon", bare);
    if (stalls.empty())
        std::printf("ratios: the program answered no ping (_NET_WM_PING): its stalls are not measured\n");
    else
        row("  longest stall after the first frame (ms)", median(stalls), "ms", nullptr, 0);
}

// The same start with the runs' cache removed before each: every run is read from its
// folder, the newest first and the rest in the background after the first frame. The
// longest the program left a ping unanswered from its first frame until 3 s past its
// agents, when that read is long over.
void startWithoutCache(RatioScreen::Watcher& screen, const QString& app, const Home& home, const QProcessEnvironment& env)
{
    QRect dock;
    {
        Started first(app, {}, env);
        settleQuiet(first.pid(), 4000, 900000);
        dock = screen.windowOf(first.pid());
    }
    std::vector<double> fulls, stalls;
    for (int i = 0; i < 3; ++i) {
        QDir(home.dir.path() + "/.cache/vesk").removeRecursively();
        screen.drop();
        const qint64 t0 = monotonicNs();
        Started child(app, {}, env);
        const RatioScreen::Grown g = screen.waitGrown([&] { return child.pid(); }, t0, 20000, dock.height(), 3000);
        fulls.push_back(g.fullMs);
        if (g.answered > 0) stalls.push_back(g.stallMs);
        // Its cache written again before it ends, as a user's program would.
        settleQuiet(child.pid(), 3000, 900000);
    }
    row("start without the runs' cache to the dock with its agents (ms)", median(fulls), "ms", nullptr, 0);
    if (!stalls.empty()) row("  longest stall after the first frame, to 3 s past (ms)", median(stalls), "ms", nullptr, 0);
}

// VESK_BENCH_HANDOVERS picks a few rows again without the rest: "link", flags such as
// "--usage", and homes ("light", "users"); the rows or the homes it does not name, all.
bool handOverWanted(const QString& what, bool home)
{
    const QStringList named = qEnvironmentVariable("VESK_BENCH_HANDOVERS").split(',', Qt::SkipEmptyParts);
    const auto isHome = [](const QString& n) { return n == QLatin1String("light") || n == QLatin1String("users"); };
    const bool any = std::any_of(named.begin(), named.end(), [&](const QString& n) { return isHome(n) == home; });
    return !any || named.contains(what);
}

// A link and each window's flag handed to a running program in one home, each row
// beside its floor.
void handOvers(RatioScreen::Watcher& screen, const QString& self, const QString& app, const char* home,
               const QProcessEnvironment& env, int settleMaxMs)
{
    std::printf("ratios: hand-overs in the %s\n", home);
    const QString link = "tromble://chat/mission/" + chatMission;
    // Each to a program just started, so every window opens for the first time.
    auto handOver = [&](const QStringList& args) {
        Started running(app, {}, env);
        settleQuiet(running.pid(), 3000, settleMaxMs);
        return handOverShownMs(screen, running.pid(), app, args, env);
    };
    auto bareHandOver = [&] {
        QProcess server;
        server.setProcessEnvironment(env);
        server.start(self, {"--bare-server", "vesk-bench-floor"});
        server.waitForReadyRead(10000);
        const double ms = handOverShownMs(screen, server.processId(), self, {"--bare-client", "vesk-bench-floor"}, env);
        server.terminate();
        server.waitForFinished();
        return ms;
    };
    if (handOverWanted("link", false)) {
        const auto [linked, bare] = inTurn([&] { return handOver({link}); }, bareHandOver);
        const QByteArray label = QByteArray("a link handed over, ") + home + ", to team chat painted (ms)";
        row(label.constData(), linked, "ms", "bare hand-over over a local socket", bare);
    }
    const QList<QStringList> flags{{"--team-chat"},         {"--lenses"},   {"--fleet"},
                                   {"--settings"},          {"--usage"},    {"--history"},
                                   {"--mission", chatMission}};
    // --checklist opens the board, which this edition withholds: it shows nothing by design.
    // Each beside the bare hand-over, in turn: the floor its goal is set against.
    for (const QStringList& flag : flags) {
        if (!handOverWanted(flag.first(), false)) continue;
        const QByteArray what = ("  " + flag.first() + " handed over (ms)").toUtf8();
        const auto [flagged, beside] = inTurn([&] { return handOver(flag); }, bareHandOver);
        row(what.constData(), flagged, "ms", "bare hand-over over a local socket", beside);
    }
}

}  // namespace

bool screenPart(const char* part)
{
    return wanted("screen") || wanted(part);
}

void screenSection(const Desktop& desktop, const QString& self, const QString& app)
{
    RatioScreen::Watcher screen(desktop.display);
    const Outside outside(desktop.display, self, app);
    if (screenPart("starts")) {
        // The start to the dock beside a like window: empty data, then the users' home
        // (the assistant set up, missions with their people, 100 x 300 runs).
        Home empty;
        const std::pair<const char*, QProcessEnvironment> homes[] = {
            {"empty data", empty.environment(desktop)},
            {"users' home 100 x 300", fullHome().environment(desktop)},
        };
        for (const auto& home : homes) {
            const char* what = home.first;
            const QProcessEnvironment& env = home.second;
            QRect dock;
            {
                // The first start's own writes out of the way, the runs' cache among them:
                // written once the start has settled, so it is let settle.
                Started first(app, {}, env);
                settleQuiet(first.pid(), 4000, 900000);
                dock = screen.windowOf(first.pid());
            }
            const QStringList size{QString::number(std::max(dock.width(), 100)),
                                   QString::number(std::max(dock.height(), 100))};
            const auto [program, bare] =
                inTurn([&] { return startShownMs(screen, app, {}, env, &dock); },
                       [&] { return startShownMs(screen, self, QStringList{"--bare-panel"} + size, env); });
            std::printf("ratios: with %s the dock is %d x %d\n", what, dock.width(), dock.height());
            const QByteArray label = QByteArray("start to the dock painted, ") + what + " (ms)";
            row(label.constData(), program, "ms", "bare like panel and tray icon", bare);
        }
    }
    if (screenPart("starts")) {
        secondStart(screen, self, app, fullHome().environment(desktop), "100 x 300");
        startWithoutCache(screen, app, fullHome(), fullHome().environment(desktop));
        if (qEnvironmentVariableIntValue("VESK_BENCH_BIG")) {
            // The big set where the refresh section keeps it (VESK_BENCH_BIG_DATA).
            Home big;
            std::unique_ptr<QTemporaryDir> temporary;
            const QString data = bigData(temporary);
            QDir(big.data()).removeRecursively();
            if (!QFile::link(data, big.data())) qFatal("cannot link %s", qPrintable(data));
            secondStart(screen, self, app, big.environment(desktop), "300 x 1000");
        }
    }
    if (screenPart("handovers")) {
        // Hand-overs to a running program: a link, and each window's flag beside it; in a
        // light home (one mission) and in the users' home.
        Home light;
        addFlagData(light);
        struct Place {
            const char* name;
            QProcessEnvironment env;
            int settleMaxMs;
        };
        const Place places[] = {{"light home", light.environment(desktop), 30000},
                                {"users' home 100 x 300", fullHome().environment(desktop), 120000}};
        for (const Place& place : places) {
            const QString which = QString::fromLatin1(place.name).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('\''));
            if (!handOverWanted(which, true)) continue;
            handOvers(screen, self, app, place.name, place.env, place.settleMaxMs);
        }
    }
    if (screenPart("marks")) {
        // A run working, its chat open in team chat (the reply's working marks, the
        // composer): what is painted on the whole screen, and the CPU the program
        // spends, beside a bare mark painted at the marks' rate.
        Home working;
        buildData(working.data(), 1, 3, true);
        const QProcessEnvironment env = working.environment(desktop);
        struct Marks {
            double cpu = 0, paints = 0, pixels = 0;
        };
        auto marks = [&](const QString& program, const QStringList& args, bool small) {
            screen.drop();
            const qint64 t0 = monotonicNs();
            Started child(program, args, env);
            auto any = [](const QRect& r) { return r.width() > 0; };
            if (small) screen.waitShown([&] { return child.pid(); }, t0, 20000, any);
            else screen.waitShown([&] { return child.pid(); }, t0, 20000);
            // Past the caret's blinking after the window's opening, as a user who looks on.
            settleQuiet(child.pid(), 12000, 30000);
            const Usage a = usageOf(child.pid());
            const qint64 t1 = monotonicNs();
            const RatioScreen::Paints p = screen.paintsIn(QRect(0, 0, 1600, 1200), idleSeconds * 1000);
            const Usage b = usageOf(child.pid());
            const double seconds = double(monotonicNs() - t1) / 1e9;
            return Marks{100 * (b.cpuNs - a.cpuNs) / 1e9 / seconds, p.events / seconds, p.pixels / seconds};
        };
        const Marks bare = marks(self, {"--bare-mark"}, true);
        // The mission's chat in team chat, its run's reply at work.
        const Marks program = marks(app, {"tromble://chat/mission/" + chatMission}, false);
        row("a run working, its chat open: CPU (% of a core)", program.cpu, "%", "bare mark painted at the rate", bare.cpu);
        row("  paints a second on the screen", program.paints, "/s", "bare mark's paints a second", bare.paints);
        row("  pixels painted a second", program.pixels, "px", "bare mark's pixels a second", bare.pixels);
    }
}

}  // namespace RatioBench
