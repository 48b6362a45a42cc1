// What the fleet pane's update costs after a store refresh: 100 missions of
// five members each, every mission with a daily schedule and a report run of
// each member. Each iteration reads the nodes and the next runs again and sets
// the shown chart in place (the focus moves between two missions, so the chart
// has something to change). One benchmark per layout; the target is under 30 ms.
#include "MissionFolder.h"
#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "fleet/FleetLayout.h"
#include "fleet/view/FleetPane.h"
#include "hub/HubState.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// With five members to a mission this makes 500 run folders on disk.
constexpr int missions = 100;
constexpr int members = 5;

// Both the folder writer and the timed loop build ids here, so the missions the loop selects are
// ones that exist.
QString name(int m) { return QStringLiteral("mission-fleet-%1").arg(m); }

// Lays the whole data set on disk. main calls it before any benchmark runs, so the first store
// refresh finds every mission.
void layFleet(const QString& data)
{
    const QDateTime start(QDate(2026, 1, 1), QTime(8, 0), Qt::LocalTime);
    for (int m = 0; m < missions; ++m) {
        const QString agent = data + QStringLiteral("/agents/") + name(m);
        QDir().mkpath(agent + QStringLiteral("/runs"));
        put(agent + QStringLiteral("/persona.md"), "# Fleet\n\n> A mission for the benchmark.\n");
        QJsonArray team;
        for (int s = 0; s < members; ++s) team.append(QJsonObject{{"name", QStringLiteral("member%1").arg(s)}});
        // The remainder spreads the missions over ten circles of ten: missions 3, 13 and so on up
        // to 93 share "Team 3".
        const QJsonObject mission{{"title", QStringLiteral("Mission %1").arg(m)},
                                  {"brief", "Reads the news."},
                                  {"circle", QStringLiteral("Team %1").arg(m % 10)},
                                  {"satellites", team},
                                  {"schedule", QJsonObject{{"dailyAt", "08:00"}}}};
        put(agent + QStringLiteral("/mission.json"), Json::write(mission));
        for (int s = 0; s < members; ++s) {
            // The folder is named by its start time, so each member gets a minute of its own:
            // member 0 at 08:00, member 4 at 08:04. With one shared time the five runs would
            // overwrite each other.
            const QString run = agent + QStringLiteral("/runs/") + Time::runStamp(start.addSecs(qint64(s) * 60)) + QLatin1Char('/');
            QDir().mkpath(run);
            put(run + QStringLiteral("input.md"), "Pull the news.\n");
            put(run + QStringLiteral("kind"), "pull\n");
            put(run + QStringLiteral("status"), "done\n");
            put(run + QStringLiteral("seen"), "");
            // Must match a name in the team list above, as this is what ties the run to its
            // member.
            put(run + QStringLiteral("satellite"), QStringLiteral("member%1\n").arg(s).toUtf8());
            put(run + QStringLiteral("result.md"), "Nothing much happened.\n");
        }
    }
}

void FleetPaneUpdate(benchmark::State& state)
{
    const FleetLayout layout = FleetLayout::all().at(int(state.range(0)));
    // Both settings are in place before the pane is built on the same Defaults. They are shared by
    // the whole process, so each layout's benchmark overwrites the key the last one left.
    Defaults::shared().set(Feature(Feature::missions).setting(), true);
    Defaults::shared().set(FleetLayout::key, layout.rawValue());
    AgentStore& store = AgentStore::shared();
    store.refresh();
    HubState hub(&Defaults::shared());
    FleetPane pane(store, hub, Defaults::shared());
    pane.resize(960, 620);
    pane.show();
    QCoreApplication::processEvents();
    if (!pane.chart()) {
        state.SkipWithError("no chart");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        // Alternates between missions 0 and 1, so no two iterations in a row select the same one.
        hub.setSelection(HubSelection::mission(name(turn++ % 2)));
        pane.refresh();
    }
    state.SetLabel(layout.rawValue().toStdString());
}

}  // namespace

// The range includes both ends, giving six runs, and each argument is used as an index into
// FleetLayout::all().
BENCHMARK(FleetPaneUpdate)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QTemporaryDir home;
    if (!home.isValid()) qFatal("no temporary folder");
    // The home is switched before the application or the store exists, so that settings and data
    // are looked up in the temporary folder.
    qputenv("HOME", home.path().toLocal8Bit());
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "VESK_DATA"}) qunsetenv(name);
    layFleet(home.path() + QStringLiteral("/.vesk"));
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
