// The program's costs beside the floors they compare with: bare programs doing
// the same work, measured in the same run on the same machine (a shared machine:
// read the ratios, not the absolute figures). Prints one table.
//
// - idle CPU (% of a core) with nothing working: the program (dock, tray) with a
//   fresh home vs a bare Qt window with no timer;
// - idle CPU with a run working: vs a bare program repainting one 26 x 6 mark at
//   the marks' rate (ThinkingDotsClock::kStepsPerSecond);
// - wake-ups a second while idle (context switches of all its threads);
// - start to the event loop, empty data and the users' home (the assistant set up,
//   missions with their people, 100 x 300 runs): vs a bare Qt Widgets program showing
//   one window;
// - the store's first refresh with 100 x 300 runs, all read: vs a bare read of
//   the same files (one open and read per file), and a second start with the
//   runs' cache files in place; each in a process of its own, without (as the
//   program) and with the heap setting (Heap::keepLargeBlocksApart), with its
//   resident memory;
// - resident memory of the program once quiet, with what the processes it keeps
//   (children, the group watcher) hold of their own, empty and at 10 x 30 and 100 x 300
//   runs (300 x 1000 with VESK_BENCH_BIG=1: it writes 2.4 million files, kept in
//   VESK_BENCH_BIG_DATA when that names a folder, for this section and the refresh
//   alike; VESK_BENCH_FULL_DATA keeps the 100 x 300 set likewise);
// - team chat's first open over 100 x 300 runs: vs a bare window showing a list of
//   100 names and a thread of 300 messages; each after the process's first widget
//   text and, for the program, the dock's team chat badge (the chat list built, the
//   runs' notes read ahead), as the program's dock does long before, and again with
//   both inside;
// - `vesk-maps nearby` and `eta`, offline: vs the place library's own query in a
//   program of one call per name (bench_floor_geonames); with the towns index (goal:
//   under 50 ms) and without it, as the tool was before it had one; the tool's start
//   alone vs a program that does nothing.
//
// - the program as the user runs it, timed from outside through the X server's
//   events (a window mapped, then painted over half its area, DAMAGE on the root):
//   the start (empty, and in the users' home) and the second start at 100 x 300 to
//   the dock painted, vs a bare
//   program showing a like panel (frameless, the dock's size, ten labels in the
//   dock's two text styles) and a tray icon; a link handed to the running program
//   to team chat painted, vs a bare hand-over over a local socket; each window's
//   flag handed over, vs the bare hand-over (in a light home and in the users'); a run working with its chat open in team chat:
//   the CPU and what is painted on the screen, vs a bare mark painted at the
//   marks' rate.
//
// The programs run on a private X server with openbox and a tray host. Idle
// windows are VESK_IDLE_SECONDS long (default 10 s, not 60: the whole bench
// stays within a few minutes). VESK_BENCH_ONLY=idle,start,refresh,memory,chat,maps,screen
// runs some of the sections (screen's parts alone: starts, handovers, marks).
// VESK_BENCH_LOAD=N runs each section again beside N busy loops (a loaded machine).
#include "ratios/Arguments.h"
#include "ratios/Bench.h"
#include "ratios/Children.h"
#include "ratios/Load.h"
#include "ratios/Screen.h"
#include "ratios/ScreenSection.h"
#include "ratios/Timing.h"
#include "ratios/UsersData.h"

#include "agents/RunCache.h"
#include "platform/Heap.h"
#include "teamchat/ChatID.h"
#include "teamchat/view/TeamChatWindow.h"
#include "ui/ThinkingDotsClock.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using namespace RatioBench;
using namespace RatioParts;
using namespace RatioTiming;



// The floor of the first refresh: every file a run's record takes, opened and read once.
double bareReadMs(const QString& agents)
{
    const qint64 t0 = monotonicNs();
    char buffer[4096];
    qint64 bytes = 0;
    for (const QString& agent : QDir(agents).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray runs = QFile::encodeName(agents + "/" + agent + "/runs/");
        DIR* dir = ::opendir(runs.constData());
        if (!dir) continue;
        while (const dirent* e = ::readdir(dir)) {
            if (e->d_name[0] == '.') continue;
            const QByteArray run = runs + e->d_name + '/';
            for (const char* name : {"input.md", "status", "pid", "resume", "session_id", "kind"}) {
                const int fd = ::open((run + name).constData(), O_RDONLY | O_CLOEXEC);
                if (fd < 0) continue;
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                if (n > 0) bytes += n;
                ::close(fd);
            }
            bytes += ::access((run + "seen").constData(), F_OK) == 0;
        }
        ::closedir(dir);
    }
    if (bytes == 0) qFatal("the bare read found nothing");
    return double(monotonicNs() - t0) / 1e6;
}

struct StoreRead {
    double ms = 0, cpuMs = 0, rssMb = 0, peakMb = 0;
};

// A store in a process of its own, with the heap setting or without.
StoreRead storeRead(const QString& data, qint64 expected, bool heapSetting)
{
    const QString self = QCoreApplication::applicationFilePath();
    const QByteArray out = runToEnd(self, {heapSetting ? "--store-heap-setting" : "--store", data, QString::number(expected)},
                                    QProcessEnvironment::systemEnvironment());
    return {valueAfter(out, "store-ms"), valueAfter(out, "store-cpu-ms"), valueAfter(out, "store-rss-kb") / 1024,
            valueAfter(out, "store-peak-kb") / 1024};
}

void idleSection(const Desktop& desktop, const QString& self, const QString& app)
{
    {
        Home empty;
        const QProcessEnvironment env = empty.environment(desktop);
        const Idle bare = idleOf(self, {"--bare-window"}, env, 2000);
        const Idle program = idleOf(app, {}, env, 4000, 30000);
        row("idle CPU, nothing working (% of a core)", program.cpuPercent, "%", "bare Qt window, no timer", bare.cpuPercent);
        row("wake-ups a second, idle", program.wakeups, "/s", "bare Qt window, no timer", bare.wakeups);
        row("resident memory, empty data", program.rssMb, "MB", "bare Qt window", bare.rssMb);
        row("  of it the process's own (anonymous)", program.anonMb, "MB", "bare Qt window", bare.anonMb);
    }
    {
        // The persona wizard left open, past the caret's blinking, as a user who walked away.
        Home wizard;
        const QProcessEnvironment env = wizard.environment(desktop);
        const Idle bare = idleOf(self, {"--bare-window"}, env, 2000);
        const Idle program = idleOf(app, {"--mirel"}, env, 14000, 40000);
        row("idle CPU, the persona wizard open (% of a core)", program.cpuPercent, "%", "bare Qt window, no timer",
            bare.cpuPercent);
        row("wake-ups a second, the persona wizard open", program.wakeups, "/s", "bare Qt window, no timer", bare.wakeups);
    }
}

void startSection(const Desktop& desktop, const QString& self, const QString& app)
{
    {
        Home empty;
        const QProcessEnvironment env = empty.environment(desktop);
        const double bare = startMs(self, {"--bare-start"}, env);
        const double program = startMs(app, {}, env);
        row("start to the event loop, empty data (ms)", program, "ms", "bare Qt Widgets, one window", bare);
    }
    {
        // The users' home: the assistant set up, missions with their people, 100 x 300 runs.
        const QProcessEnvironment env = fullHome().environment(desktop);
        const double bare = startMs(self, {"--bare-start"}, env);
        const double program = startMs(app, {}, env);
        row("start to the event loop, users' home 100 x 300 (ms)", program, "ms", "bare Qt Widgets, one window", bare);
    }
}

// The first refresh and the heap setting's gain and cost, at 100 x 300 (and 300 x 1000).
void refreshSection()
{
    struct Size {
        int missions, runs;
    };
    std::vector<Size> sizes{{100, 300}};
    if (qEnvironmentVariableIntValue("VESK_BENCH_BIG")) sizes.push_back({300, 1000});
    std::vector<std::pair<qint64, double>> smaller;  // runs and the store's resident memory, by size
    for (const Size& s : sizes) {
        std::unique_ptr<QTemporaryDir> dir;
        QString data;
        if (s.missions == 100) {
            data = fullHome().data();
        } else {
            data = bigData(dir);
        }
        QDir().mkpath(data + "/engine");
        // The users' home holds the assistant's chats too.
        const qint64 expected = qint64(s.missions) * s.runs + (s.missions == 100 ? assistantRuns : 0);
        ::sync();  // the new files written out, so that no write-back weighs on one side only
        bareReadMs(data + "/agents");  // both read from the page cache
        double bare = 0;
        StoreRead set, plain, cached;
        for (int i = 0; i < 2; ++i) {  // the best of two of each, side by side, without the runs' cache
            const double b1 = bareReadMs(data + "/agents");
            bare = i == 0 ? b1 : std::min(bare, b1);
            QDir(RunCache::folderFor(data)).removeRecursively();
            const StoreRead a = storeRead(data, expected, true);
            QDir(RunCache::folderFor(data)).removeRecursively();
            const StoreRead b = storeRead(data, expected, false);
            if (i == 0 || a.ms < set.ms) set = a;
            if (i == 0 || b.ms < plain.ms) plain = b;
        }
        // Twice with the cache files the first refresh left: two samples on a shared machine.
        cached = storeRead(data, expected, false);
        const StoreRead again = storeRead(data, expected, false);
        QDir(RunCache::folderFor(data)).removeRecursively();
        const QByteArray size = QString::asprintf("%d x %d", s.missions, s.runs).toUtf8();
        auto label = [&](const char* what) { return QByteArray(what).replace("%s", size); };
        row(label("first refresh %s, all read (ms)").constData(), plain.ms, "ms", "bare read of the same files", bare);
        row(label("  with the heap setting (ms)").constData(), set.ms, "ms", "bare read of the same files", bare);
        row(label("second start %s, runs' cache in place (ms)").constData(), cached.ms, "ms", "bare read of the same files", bare);
        row(label("  of it CPU, all threads (ms)").constData(), cached.cpuMs, "ms", nullptr, 0);
        row(label("  a third start (ms)").constData(), again.ms, "ms", "bare read of the same files", bare);
        row(label("  of it CPU, all threads (ms)").constData(), again.cpuMs, "ms", nullptr, 0);
        row(label("store's resident memory %s, heap setting").constData(), set.rssMb, "MB", "without the heap setting", plain.rssMb);
        row(label("store's peak memory %s, heap setting").constData(), set.peakMb, "MB", "without the heap setting", plain.peakMb);
        if (!smaller.empty()) {
            // What each run beyond the smaller set adds to the store's process once all are read.
            const double runs = double(expected - smaller.back().first);
            row(label("store's memory a run, beyond 100 x 300 (kB)").constData(),
                (plain.rssMb - smaller.back().second) * 1024 / runs, "kB", nullptr, 0);
        }
        smaller.emplace_back(expected, plain.rssMb);
    }
}

void memorySection(const Desktop& desktop, const QString& self, const QString& app)
{
    {
        // Empty data beside the bare window, twice each, side by side: the figure the
        // start-up's cuts are judged by.
        Home empty;
        const QProcessEnvironment env = empty.environment(desktop);
        for (int i = 0; i < 2; ++i) {
            const Idle bare = idleOf(self, {"--bare-window"}, env, 2000);
            const Idle program = idleOf(app, {}, env, 4000, 30000);
            row("resident memory, empty data", program.rssMb, "MB", "bare Qt window", bare.rssMb);
            row("  of it the process's own (anonymous)", program.anonMb, "MB", "bare Qt window", bare.anonMb);
            row("  of it the processes it keeps (private)", program.keptMb, "MB", nullptr, 0);
        }
    }
    struct Size {
        const char* name;
        int missions, runs;
    };
    std::vector<Size> sizes{{"resident memory at 10 x 30 runs", 10, 30}, {"resident memory at 100 x 300 runs", 100, 300}};
    if (qEnvironmentVariableIntValue("VESK_BENCH_BIG")) sizes.push_back({"resident memory at 300 x 1000 runs", 300, 1000});
    std::vector<Idle> seen;
    for (const Size& s : sizes) {
        std::unique_ptr<Home> own;
        std::unique_ptr<QTemporaryDir> big;
        Home* home = &fullHome();
        if (s.missions != 100) {
            own = std::make_unique<Home>();
            home = own.get();
            if (s.missions == 300) {
                // The big set where the refresh section keeps it (VESK_BENCH_BIG_DATA).
                const QString data = bigData(big);
                QDir(home->data()).removeRecursively();
                if (!QFile::link(data, home->data())) qFatal("cannot link %s", qPrintable(data));
            } else {
                buildUsersData(home->data(), s.missions, s.runs);
            }
        }
        QDir(RunCache::folderFor(home->data())).removeRecursively();  // every run read from its folder
        seen.push_back(idleOf(app, {}, home->environment(desktop), 4000, 900000));
        row(s.name, seen.back().rssMb, "MB", nullptr, 0);
        row("  of it the process's own (anonymous)", seen.back().anonMb, "MB", nullptr, 0);
        row("  of it the processes it keeps (private)", seen.back().keptMb, "MB", nullptr, 0);
    }
    // What each run beyond the smallest set adds.
    const double runs = double(sizes.back().missions * sizes.back().runs - sizes.front().missions * sizes.front().runs);
    row("resident memory a run, beyond 10 x 30 (kB)", (seen.back().rssMb - seen.front().rssMb) * 1024 / runs, "kB",
        nullptr, 0);
}

void chatSection(const Desktop& desktop, const QString& self)
{
    const QProcessEnvironment env = fullHome().environment(desktop);
    const double bare = openMs(self, {"--bare-chat-open"}, env);
    const double program = openMs(self, {"--chat-open"}, env);
    row("team chat first open, 100 x 300 (ms)", program, "ms", "bare list of 100, thread of 300", bare);
    // With the process's first text inside the open, on both sides.
    const double bareCold = openMs(self, {"--bare-chat-open", "--cold"}, env);
    const double programCold = openMs(self, {"--chat-open", "--cold"}, env);
    row("  with the process's first text (ms)", programCold, "ms", "the same, first text included", bareCold);
}

void mapsSection()
{
    const QString maps = QStringLiteral(VESK_MAPS_PATH);
    const QString floor = QStringLiteral(VESK_GEONAMES_FLOOR_PATH);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("VESK_MAPS_SEARCH_URL");
    env.remove("VESK_MAPS_TOWNS");
    // The tool as it was before its towns index: the library asked, its log kept out of
    // the user's home.
    QTemporaryDir state;
    QProcessEnvironment library = env;
    library.insert("VESK_MAPS_TOWNS", state.path() + "/no-towns.index");
    library.insert("XDG_STATE_HOME", state.path());
    runToEnd(floor, {"Paris"}, env);  // the library's data in the page cache
    runToEnd(maps, {"nearby", "Paris", "48.8566", "2.3522"}, env);  // and the index's
    const double bareOne = wallMs(floor, {"Paris"}, env);
    // What any process costs to start and end here: the floor of the tool's own start.
    const double nothing = wallMs(QStringLiteral("/bin/true"), {}, env);
    // What is left of a run once the question is gone: loading the tool and its libraries.
    const double startOnly = wallMs(maps, {}, env);
    const double nearby = wallMs(maps, {"nearby", "Paris", "48.8566", "2.3522"}, env);
    const double nearbyLibrary = wallMs(maps, {"nearby", "Paris", "48.8566", "2.3522"}, library);
    const double bareTwo = wallMs(floor, {"Paris", "Lyon"}, env);
    const double eta = wallMs(maps, {"eta", "Paris", "Lyon"}, env);
    const double etaLibrary = wallMs(maps, {"eta", "Paris", "Lyon"}, library);
    row("vesk-maps nearby, offline (ms)", nearby, "ms", "the library's query, one call", bareOne);
    row("  without the towns index (ms)", nearbyLibrary, "ms", "the library's query, one call", bareOne);
    row("vesk-maps start and usage error alone (ms)", startOnly, "ms", "a program that does nothing", nothing);
    row("vesk-maps eta, offline (ms)", eta, "ms", "the library's query, two calls", bareTwo);
    row("  without the towns index (ms)", etaLibrary, "ms", "the library's query, two calls", bareTwo);
}

int measure()
{
    const QString self = QCoreApplication::applicationFilePath();
    // VESK_BENCH_APP measures another build of the program (an earlier commit's) with the same floors.
    const QString app = qEnvironmentVariable("VESK_BENCH_APP", QStringLiteral(VESK_APP_PATH));
    Desktop desktop;
    std::printf("ratios: idle windows of %d s, on %s\n", idleSeconds, qPrintable(desktop.display));
    std::fflush(stdout);
    // Each section quiet, then again beside VESK_BENCH_LOAD busy loops, ended with it.
    const int load = loadWanted();
    auto section = [&](bool asked, const char* name, const std::function<void()>& measure) {
        if (!asked) return;
        measure();
        if (load == 0) return;
        Load busy(load);
        std::printf("ratios: %s again at load, %d busy loop%s beside it\n", name, load, load == 1 ? "" : "s");
        measure();
    };
    section(wanted("idle"), "idle", [&] { idleSection(desktop, self, app); });
    section(wanted("start"), "start", [&] { startSection(desktop, self, app); });
    section(wanted("refresh"), "refresh", [&] { refreshSection(); });
    section(wanted("memory"), "memory", [&] { memorySection(desktop, self, app); });
    section(wanted("chat"), "chat", [&] { chatSection(desktop, self); });
    section(wanted("maps"), "maps", [&] { mapsSection(); });
    section(screenPart("starts") || screenPart("handovers") || screenPart("marks"), "screen",
            [&] { screenSection(desktop, self, app); });
    dropFullHome();
    return 0;
}

}  // namespace

const char usageText[] =
    "usage: bench_ratios [--help] [--benchmark_... (ignored)]\n"
    "Runs the program and the floors it compares with on a private X server and prints\n"
    "each figure beside its floor with the ratio. Sections, all unless VESK_BENCH_ONLY\n"
    "names some (comma-separated):\n"
    "  idle       idle CPU and wake-ups: nothing working, the persona wizard open\n"
    "  start      start to the event loop, empty data and the users' home (the\n"
    "             assistant set up, missions with their people, 100 x 300 runs)\n"
    "  refresh    the store's first refresh and second start at 100 x 300\n"
    "  memory     resident memory, empty and at 10 x 30 and 100 x 300 runs\n"
    "  chat       team chat's first open at 100 x 300\n"
    "  maps       vesk-maps nearby and eta, offline\n"
    "  screen     all three below, timed on the screen from outside:\n"
    "  starts     the start, empty and in the users' home, and the second start at\n"
    "             100 x 300 (and 300 x 1000 with VESK_BENCH_BIG=1) to the dock with its\n"
    "             agents; at 100 x 300 again with the runs' cache removed\n"
    "  handovers  a link and each window's flag handed to a running program, in a\n"
    "             light home and in the users' home\n"
    "  marks      a run working, its chat open in team chat\n"
    "Settings: VESK_IDLE_SECONDS (idle windows, default 10), VESK_BENCH_BIG=1 (adds\n"
    "300 x 1000 runs), VESK_BENCH_BIG_DATA and VESK_BENCH_FULL_DATA (folders that keep\n"
    "the large data sets between runs), VESK_BENCH_APP (another build of the program to\n"
    "measure, for a before and after), VESK_BENCH_LOAD=N (each section again beside N\n"
    "busy loops, at most twice the cores the bench may use, ended with the section;\n"
    "a taskset in force holds them too), VESK_BENCH_HANDOVERS (some hand-over rows\n"
    "alone: \"link\", flags such as \"--usage\", homes \"light\" and \"users\"),\n"
    "VESK_BENCH_OUTSIDE=FILE (the outside watcher, bench_window_watch, writes its own\n"
    "account of the screen rows there; bench/outside/compare sets the two side by side).\n";

int main(int argc, char** argv)
{
    if (BenchArguments::asked(argc, argv) == BenchArguments::Asked::help) {
        std::fputs(usageText, stdout);
        return 0;
    }
    if (argc == 2 && qstrcmp(argv[1], "--busy") == 0) return busyLoop();
    if (argc == 4 && qstrncmp(argv[1], "--store", 7) == 0) {
        // Where it is asked for, first thing in main, as it would be in the program.
        if (qstrcmp(argv[1], "--store-heap-setting") == 0) Heap::keepLargeBlocksApart();
        QCoreApplication app(argc, argv);
        return storeChild(QString::fromLocal8Bit(argv[2]), QByteArray(argv[3]).toLongLong());
    }
    if (argc >= 2 && qstrncmp(argv[1], "--bare-", 7) == 0) {
        QApplication app(argc, argv);
        if (qstrcmp(argv[1], "--bare-window") == 0) return bareWindow();
        if (qstrcmp(argv[1], "--bare-mark") == 0) return bareMark();
        if (qstrcmp(argv[1], "--bare-start") == 0) return bareStart();
        if (qstrcmp(argv[1], "--bare-panel") == 0 && argc >= 4) return barePanel(atoi(argv[2]), atoi(argv[3]));
        if (qstrcmp(argv[1], "--bare-server") == 0 && argc >= 3) return bareServer(QString::fromLocal8Bit(argv[2]));
        if (qstrcmp(argv[1], "--bare-client") == 0 && argc >= 3) return bareClient(QString::fromLocal8Bit(argv[2]));
        if (qstrcmp(argv[1], "--bare-chat-open") == 0) return bareChatOpen(argc >= 3 && qstrcmp(argv[2], "--cold") == 0);
        return 2;
    }
    if (argc >= 2 && qstrcmp(argv[1], "--chat-open") == 0) {
        QApplication app(argc, argv);
        QApplication::setStyle(QStringLiteral("Fusion"));
        return chatOpen(argc >= 3 && qstrcmp(argv[2], "--cold") == 0);
    }
    // Google Benchmark's options, which scripts/bench passes to every program, mean nothing
    // here; anything else is a mistake, not a reason to run for ten minutes.
    if (const auto wrong = BenchArguments::mistake(argc, argv)) {
        std::fprintf(stderr, "bench_ratios: unknown argument %s\n%s", wrong->c_str(), usageText);
        return 2;
    }
    if (const int seconds = qEnvironmentVariableIntValue("VESK_IDLE_SECONDS"); seconds > 0) idleSeconds = seconds;
    QCoreApplication app(argc, argv);
    return measure();
}
