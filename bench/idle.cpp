// What the program costs while it waits, and what the team chat window costs
// the first time it opens, over the benchmarks' 100 missions of 300 runs each
// (MissionFolder.h), with windows drawn on a private X server (Xvfb):
// - the process's CPU time over a stretch of idle time with the hub showing a
//   mission whose team batch is in flight, with team chat showing a chat whose
//   run is working, and with both windows minimised;
// - team chat's first open: from `TeamChatWindows::open` until the window is shown and
//   drawn, with the store already read.
// Every case runs in a process of its own. The idle stretch is 60 s unless
// `--idle-seconds=N` or VESK_IDLE_SECONDS says otherwise (10 for a quick look).
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"
#include "platform/Defaults.h"
#include "teamchat/ChatID.h"
#include "teamchat/view/TeamChatWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWindow>
#include <benchmark/benchmark.h>

#include <memory>
#include <sys/resource.h>

namespace {

int idleSeconds = 60;
const QString batchMission = QStringLiteral("mission-bench-000");

// The data set with a team on the first mission and a batch of theirs in flight:
// alpha done, beta at work, gamma not started yet.
void addBatch(const QString& data)
{
    const QString agent = data + QStringLiteral("/agents/") + batchMission;
    QJsonArray satellites;
    for (const char* name : {"alpha", "beta", "gamma"})
        satellites.append(QJsonObject{{"name", name}, {"sources", QJsonObject{}}});
    put(agent + QStringLiteral("/mission.json"),
        Json::write(QJsonObject{{"title", batchMission}, {"brief", "Reads the news."}, {"satellites", satellites}}));
    const QByteArray step = Json::compact(QJsonObject{
        {"type", "assistant"},
        {"message", QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "tool_use"}, {"name", "WebSearch"},
                                                                     {"input", QJsonObject{{"query", "release notes"}}}}}}}}});
    const QString stamp = Time::runStamp(QDateTime(QDate(2027, 1, 1), QTime(8, 0), Qt::LocalTime));
    int i = 0;
    for (const char* name : {"alpha", "beta"}) {
        const QString run = agent + QStringLiteral("/runs/") + stamp + QString::asprintf("-team%d/", i++);
        QDir().mkpath(run);
        put(run + QStringLiteral("input.md"), "Pull the news.\n");
        put(run + QStringLiteral("kind"), "pull\n");
        put(run + QStringLiteral("satellite"), QByteArray(name) + '\n');
        put(run + QStringLiteral("batch"), "B-bench\n");
        put(run + QStringLiteral("events.jsonl"), step + '\n');
        put(run + QStringLiteral("status"), qstrcmp(name, "alpha") == 0 ? "done\n" : "working\n");
    }
}

// A home whose data folder holds the data set; built once per benchmark process.
struct Home {
    QTemporaryDir dir;
    Home()
    {
        if (!dir.isValid()) qFatal("no temporary folder");
        QDir().mkpath(dir.path() + "/engine");
        build(dir.path() + "/.vesk");
        addBatch(dir.path() + "/.vesk");
        QThread::msleep(2500);  // stamps settle, as they have long done when a user starts the program
    }
};

Home& home()
{
    static Home h;
    return h;
}

// A private X server for the children.
struct Display {
    QProcess server;
    QString name;
    Display()
    {
        const QString program = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (program.isEmpty()) return;
        server.start(program, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", "1600x1200x24"});
        while (!server.canReadLine() && server.state() != QProcess::NotRunning) server.waitForReadyRead(1000);
        const QString number = QString::fromUtf8(server.readLine()).trimmed();
        if (!number.isEmpty()) name = QLatin1Char(':') + number;
    }
    ~Display()
    {
        server.terminate();
        server.waitForFinished();
    }
};

Display& display()
{
    static Display d;
    return d;
}

QJsonObject inChild(const QString& mode)
{
    Home& h = home();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", h.dir.path());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) env.remove(name);
    env.insert("VESK_LOG", h.dir.path() + "/vesk.log");
    env.insert("VESK_ROOT", h.dir.path() + "/engine");
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", display().name);
    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {"--child", mode, QString::number(idleSeconds)});
    if (!child.waitForFinished((idleSeconds + 120) * 1000) || child.exitCode() != 0) return {};
    return Json::parseObject(child.readAllStandardOutput()).value_or(QJsonObject());
}

void IdleCpu(benchmark::State& state, const char* mode)
{
    if (display().name.isEmpty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    QJsonObject out;
    for (auto _ : state) out = inChild(QString::fromLatin1(mode));
    if (out.isEmpty()) {
        state.SkipWithError("the child failed");
        return;
    }
    state.counters["cpu_percent_of_a_core"] = out.value("cpu_percent").toDouble();
    state.counters["seconds"] = out.value("seconds").toDouble();
    state.counters["wakeups_per_s"] = out.value("wakeups_per_s").toDouble();
}

void TeamChatFirstOpen(benchmark::State& state)
{
    if (display().name.isEmpty()) {
        state.SkipWithError("no Xvfb");
        return;
    }
    QJsonObject out;
    for (auto _ : state) {
        out = inChild(QStringLiteral("chat-open"));
        if (out.isEmpty()) {
            state.SkipWithError("the child failed");
            return;
        }
        state.SetIterationTime(out.value("ms").toDouble() / 1000);
    }
    state.counters["open_ms"] = out.value("ms").toDouble();
    state.counters["chats"] = out.value("chats").toDouble();
}

// --- the child ---------------------------------------------------------------------

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long contextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

void runFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Until the older runs that the first refresh leaves for later have arrived.
void settle(AgentStore& store)
{
    settleAll(store);
    store.refresh();
}

void print(const QJsonObject& out)
{
    QFile stdOut;
    stdOut.open(stdout, QIODevice::WriteOnly);
    stdOut.write(Json::compact(out));
}

int child(const QString& mode, int seconds)
{
    AgentStore& store = AgentStore::shared();
    settle(store);
    if (mode == QLatin1String("chat-open")) {
        runFor(500);
        QElapsedTimer clock;
        clock.start();
        TeamChatWindows::open(ChatID::mission(batchMission));
        TeamChatWindow* window = TeamChatWindow::existing();
        while (!window->windowHandle() || !window->windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        // The first frame: what the exposure asked to be drawn.
        QCoreApplication::processEvents();
        window->repaint();
        print({{"ms", double(clock.nsecsElapsed()) / 1e6}, {"chats", double(store.agents().size())}});
        return 0;
    }

    std::unique_ptr<Defaults> defaults;
    std::unique_ptr<HubState> hubState;
    std::unique_ptr<HubView> hub;
    const bool minimised = mode.endsWith(QLatin1String("-minimised"));
    if (mode.startsWith(QLatin1String("hub"))) {
        defaults = std::make_unique<Defaults>(QDir::homePath() + QStringLiteral("/hub.json"));
        hubState = std::make_unique<HubState>(defaults.get());
        hubState->setSelection(HubSelection::mission(batchMission));
        hub = std::make_unique<HubView>(store, *hubState, People::shared());
        hub->resize(1200, 800);
        hub->show();
        if (minimised) hub->showMinimized();
    } else {
        TeamChatWindows::open(ChatID::mission(batchMission));
        if (minimised) TeamChatWindow::existing()->showMinimized();
    }
    runFor(3000);  // drawn, the store's first refreshes done
    const double before = cpuSeconds();
    const long switches = contextSwitches();
    QElapsedTimer wall;
    wall.start();
    runFor(seconds * 1000);
    const double elapsed = double(wall.nsecsElapsed()) / 1e9;
    print({{"cpu_percent", 100 * (cpuSeconds() - before) / elapsed},
           {"seconds", elapsed},
           {"wakeups_per_s", double(contextSwitches() - switches) / elapsed}});
    return 0;
}

}  // namespace

BENCHMARK_CAPTURE(IdleCpu, hub_batch_in_flight, "hub")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleCpu, hub_minimised, "hub-minimised")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleCpu, team_chat_run_working, "chat")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(IdleCpu, team_chat_minimised, "chat-minimised")->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(TeamChatFirstOpen)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0) {
        QApplication app(argc, argv);
        return child(QString::fromLocal8Bit(argv[2]), atoi(argv[3]));
    }
    if (const int seconds = qEnvironmentVariableIntValue("VESK_IDLE_SECONDS"); seconds > 0) idleSeconds = seconds;
    // Our own option, taken out before Google Benchmark reads the rest.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (qstrncmp(argv[i], "--idle-seconds=", 15) == 0) idleSeconds = std::max(1, atoi(argv[i] + 15));
        else argv[kept++] = argv[i];
    }
    argc = kept;
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
