// What a keystroke in team chat costs over the benchmarks' 100 missions of 300
// runs each (MissionFolder.h): the team chat window's content showing one mission
// chat, one character typed into its composer per iteration, and the events it
// posts handled before the next. Reports the main-thread time per keystroke and
// the file calls (opens, stats, folder listings) and run-folder reads it made,
// beside the floor: a bare text field alone on screen taking the same keystroke.
// The target is no file call and under a millisecond a keystroke.
//
// VESK_BENCH_DATA=<folder> keeps the data set there between runs.
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/Run.h"
#include "platform/Defaults.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamChatView.h"
#include "teamchat/view/TeamComposer.h"
#include "voice/Voice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

// The file calls of the whole program, counted on their way to the C library.
// The program's own symbols come first, so Qt's calls land here too.
namespace {
std::atomic<long long> fileCalls{0};

template <typename F>
F next(const char* name)
{
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}
}  // namespace

extern "C" {
int open(const char* path, int flags, ...)
{
    static auto real = next<int (*)(const char*, int, ...)>("open");
    ++fileCalls;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real(path, flags, mode);
}
int open64(const char* path, int flags, ...)
{
    static auto real = next<int (*)(const char*, int, ...)>("open64");
    ++fileCalls;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real(path, flags, mode);
}
int openat(int dir, const char* path, int flags, ...)
{
    static auto real = next<int (*)(int, const char*, int, ...)>("openat");
    ++fileCalls;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real(dir, path, flags, mode);
}
int openat64(int dir, const char* path, int flags, ...)
{
    static auto real = next<int (*)(int, const char*, int, ...)>("openat64");
    ++fileCalls;
    va_list args;
    va_start(args, flags);
    const mode_t mode = (flags & (O_CREAT | O_TMPFILE)) ? mode_t(va_arg(args, int)) : 0;
    va_end(args);
    return real(dir, path, flags, mode);
}
int stat(const char* path, struct stat* out)
{
    static auto real = next<int (*)(const char*, struct stat*)>("stat");
    ++fileCalls;
    return real(path, out);
}
int stat64(const char* path, struct stat64* out)
{
    static auto real = next<int (*)(const char*, struct stat64*)>("stat64");
    ++fileCalls;
    return real(path, out);
}
int lstat(const char* path, struct stat* out)
{
    static auto real = next<int (*)(const char*, struct stat*)>("lstat");
    ++fileCalls;
    return real(path, out);
}
int lstat64(const char* path, struct stat64* out)
{
    static auto real = next<int (*)(const char*, struct stat64*)>("lstat64");
    ++fileCalls;
    return real(path, out);
}
int fstatat(int dir, const char* path, struct stat* out, int flags)
{
    static auto real = next<int (*)(int, const char*, struct stat*, int)>("fstatat");
    ++fileCalls;
    return real(dir, path, out, flags);
}
int fstatat64(int dir, const char* path, struct stat64* out, int flags)
{
    static auto real = next<int (*)(int, const char*, struct stat64*, int)>("fstatat64");
    ++fileCalls;
    return real(dir, path, out, flags);
}
int statx(int dir, const char* path, int flags, unsigned int mask, struct statx* out)
{
    static auto real = next<int (*)(int, const char*, int, unsigned int, struct statx*)>("statx");
    ++fileCalls;
    return real(dir, path, flags, mask, out);
}
int access(const char* path, int mode)
{
    static auto real = next<int (*)(const char*, int)>("access");
    ++fileCalls;
    return real(path, mode);
}
DIR* opendir(const char* path)
{
    static auto real = next<DIR* (*)(const char*)>("opendir");
    ++fileCalls;
    return real(path);
}
}

namespace {

AgentStore& store()
{
    static AgentStore* made = [] {
        auto* s = new AgentStore(dataSet().data, dataSet().root);
        settleAll(*s);
        s->refresh();
        return s;
    }();
    return *made;
}

void TeamChatKeystroke(benchmark::State& state)
{
    AgentStore& s = store();
    Defaults defaults(QDir::homePath() + QStringLiteral("/teamchat.json"));
    TeamChatState chat(&defaults);
    chat.open(ChatID::mission(QStringLiteral("mission-bench-001")));
    TeamChatView view(s, chat, Voice::shared(), People::shared(), [] {});
    view.resize(1200, 800);
    view.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    auto* composer = view.findChild<TeamComposer*>();
    if (!composer || !composer->isVisible()) {
        state.SkipWithError("no composer on screen");
        return;
    }
    QPlainTextEdit* field = composer->field();
    field->setFocus();
    // One keystroke first, so what the first one alone does is not counted.
    field->insertPlainText(QStringLiteral("a"));
    QCoreApplication::processEvents();

    const long long calls = fileCalls.load();
    const qint64 reads = RunFiles::reads();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        field->insertPlainText(QStringLiteral("a"));
        QCoreApplication::processEvents();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    const double keys = double(std::max<std::size_t>(ms.size(), 1));
    std::sort(ms.begin(), ms.end());
    state.counters["file_calls_per_key"] = double(fileCalls.load() - calls) / keys;
    state.counters["run_file_reads_per_key"] = double(RunFiles::reads() - reads) / keys;
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["worst_ms"] = ms.back();
    }
}

// The floor: the same keystroke into a bare field with nothing listening.
void BareFieldKeystroke(benchmark::State& state)
{
    QPlainTextEdit field;
    field.resize(600, 80);
    field.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    field.setFocus();
    const long long calls = fileCalls.load();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        field.insertPlainText(QStringLiteral("a"));
        QCoreApplication::processEvents();
        ms.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["file_calls_per_key"] = double(fileCalls.load() - calls) / double(std::max<std::size_t>(ms.size(), 1));
    if (!ms.empty()) {
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["worst_ms"] = ms.back();
    }
}

BENCHMARK(BareFieldKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(300);
BENCHMARK(TeamChatKeystroke)->Unit(benchmark::kMicrosecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) qFatal("no temporary folder");
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) qunsetenv(name);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    store();  // built and read before timing starts
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
