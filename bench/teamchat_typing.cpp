// What a keystroke in team chat costs over the benchmarks' 100 missions of 300
// runs each (MissionFolder.h): the team chat window's content showing one mission
// chat, one character typed per iteration into one of its text fields (the
// composer, the list's search, the new-chat pane's search and message, a new
// group's topic), and the events it posts handled before the next. Reports the main-thread time per keystroke and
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
#include "profiles/view/FlowChips.h"
#include "profiles/view/TeamAddMembers.h"
#include "profiles/view/TeamNameGroup.h"
#include "shell/TeamChatPartsLive.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/TeamChatView.h"
#include "teamchat/view/TeamComposer.h"
#include "teamchat/view/TeamSidebar.h"
#include "voice/Voice.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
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

// A text field of the window, readied: the window shows it and it is answered.
struct Field {
    const char* name;
    QWidget* (*ready)(TeamChatView& view, TeamChatState& chat);
};

const Field fields[] = {
    {"composer", [](TeamChatView& view, TeamChatState&) -> QWidget* {
         auto* composer = view.findChild<TeamComposer*>();
         return composer && composer->isVisible() ? composer->field() : nullptr;
     }},
    {"list_search", [](TeamChatView& view, TeamChatState&) -> QWidget* { return view.sidebar()->searchField(); }},
    {"new_chat_search", [](TeamChatView& view, TeamChatState& chat) -> QWidget* {
         chat.newChat();
         QCoreApplication::processEvents();
         auto* pane = view.findChild<TeamAddMembers*>();
         return pane ? pane->chips()->field() : nullptr;
     }},
    {"new_chat_message", [](TeamChatView& view, TeamChatState& chat) -> QWidget* {
         chat.newChat();
         chat.form().setPicks({QStringLiteral("mirel")});
         QCoreApplication::processEvents();
         auto* pane = view.findChild<TeamAddMembers*>();
         return pane ? pane->message() : nullptr;
     }},
    {"group_topic", [](TeamChatView& view, TeamChatState& chat) -> QWidget* {
         chat.newChat();
         chat.form().setPicks({QStringLiteral("mission-bench-001")});
         chat.setPane(TeamChatState::Pane::nameGroup);
         QCoreApplication::processEvents();
         auto* pane = view.findChild<TeamNameGroup*>();
         return pane ? pane->agenda() : nullptr;
     }},
};

void type(QWidget* field)
{
    if (auto* line = qobject_cast<QLineEdit*>(field)) line->insert(QStringLiteral("a"));
    else if (auto* box = qobject_cast<QPlainTextEdit*>(field)) box->insertPlainText(QStringLiteral("a"));
}

// One field of the window showing one mission chat's thread (behind the pane
// for the new-chat fields), one character typed into it per iteration.
void TeamChatKeystroke(benchmark::State& state, const Field& f)
{
    AgentStore& s = store();
    Defaults defaults(QDir::homePath() + QStringLiteral("/teamchat.json"));
    TeamChatState chat(&defaults);
    chat.open(ChatID::mission(QStringLiteral("mission-bench-001")));
    TeamChatView view(s, chat, Voice::shared(), People::shared(), [] {});
    view.resize(1200, 800);
    view.show();
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    QWidget* field = f.ready(view, chat);
    if (!field || !field->isVisible()) {
        state.SkipWithError("the field is not on screen");
        return;
    }
    field->setFocus();
    // One keystroke first, so what the first one alone does is not counted.
    type(field);
    QCoreApplication::processEvents();
    // What the list reads ahead of the runs' folders is read by then: those reads are no keystroke's.
    QElapsedTimer warm;
    warm.start();
    while (TeamChatCaches::shared().warming() && warm.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }

    const long long calls = fileCalls.load();
    const qint64 reads = RunFiles::reads();
    std::vector<double> ms;
    QElapsedTimer clock;
    for (auto _ : state) {
        clock.start();
        type(field);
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

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) qFatal("no temporary folder");
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) qunsetenv(name);
    QApplication app(argc, argv);
    TeamChatPartsLive::install();  // the new-chat and group panes, as the program's start does
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    store();  // built and read before timing starts
    for (const Field& f : fields)
        benchmark::RegisterBenchmark((std::string("TeamChatKeystroke/") + f.name).c_str(), TeamChatKeystroke, f)
            ->Unit(benchmark::kMicrosecond)
            ->Iterations(300);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
