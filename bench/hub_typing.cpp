// What a keystroke in the mission chat costs: the hub showing a mission of 20
// reports with its chat open, one character typed into the chat's field per
// iteration. Reports the time per keystroke and the run-folder files read per
// keystroke (none: only the field follows the typed text).
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "agents/Run.h"
#include "hub/HubState.h"
#include "hub/view/HubView.h"
#include "platform/Defaults.h"
#include "reports/view/Composer.h"
#include "reports/view/MissionChat.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int reports = 20;
// Names the folder and also the selection in the hub, so the two cannot drift apart.
const QString mission = QStringLiteral("mission-typing");

// Writes one mission with finished runs only; main calls it before the store is first read.
void layMission(const QString& data)
{
    const QString agent = data + QStringLiteral("/agents/") + mission;
    QDir().mkpath(agent + QStringLiteral("/runs"));
    put(agent + QStringLiteral("/persona.md"), "# Typing\n\n> A mission for the benchmark.\n");
    put(agent + QStringLiteral("/mission.json"), Json::write(QJsonObject{{"title", "Typing"}, {"brief", "Reads the news."}}));
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    for (int r = 0; r < reports; ++r) {
        // Runs start an hour apart to get separate folders: the first at 08:00, the twentieth 19
        // hours later, at 03:00 the next day.
        const QString run = agent + QStringLiteral("/runs/") + Time::runStamp(start.addSecs(qint64(r) * 3600)) + QLatin1Char('/');
        QDir().mkpath(run);
        put(run + QStringLiteral("input.md"), "Pull the news.\n");
        put(run + QStringLiteral("kind"), "pull\n");
        put(run + QStringLiteral("status"), "done\n");
        put(run + QStringLiteral("seen"), "");
        put(run + QStringLiteral("result.md"), "## Today\n\nNothing much happened.\n");
    }
}

void MissionChatKeystroke(benchmark::State& state)
{
    AgentStore& store = AgentStore::shared();
    store.refresh();
    // The home path is the temporary folder set in main, so this settings file goes away with it.
    Defaults defaults(QDir::homePath() + QStringLiteral("/hub.json"));
    HubState hub(&defaults);
    // The mission is selected and its chat opened before the view is built, so the view starts out
    // in the state to be measured.
    hub.setSelection(HubSelection::mission(mission));
    hub.setMissionChatOpen(true);
    HubView view(store, hub, People::shared());
    view.resize(1200, 800);
    view.show();
    // Lets the pending show and layout events run before the chat is looked up and the timing
    // starts.
    QCoreApplication::processEvents();
    auto* chat = view.findChild<MissionChat*>();
    if (!chat) {
        state.SkipWithError("no mission chat");
        return;
    }
    QPlainTextEdit* field = chat->composer()->field();
    // The counter runs for the whole process, so its value after the setup is subtracted at the
    // end.
    const qint64 reads = RunFiles::reads();
    qint64 keys = 0;
    for (auto _ : state) {
        // Inserts straight into the field without a key event. The text is never cleared, so
        // iteration 1000 types into a field of 999 characters.
        field->insertPlainText(QStringLiteral("a"));
        ++keys;
    }
    // The lower bound of 1 avoids a division by zero if the loop never ran.
    state.counters["run_file_reads_per_key"] = double(RunFiles::reads() - reads) / double(std::max<qint64>(keys, 1));
}

}  // namespace

BENCHMARK(MissionChatKeystroke)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) qFatal("no temporary folder");
    // Must come before the store or QDir::homePath() is first used, or the benchmark would work on
    // the user's own home.
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) qunsetenv(name);
    layMission(home.path() + QStringLiteral("/.vesk"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
