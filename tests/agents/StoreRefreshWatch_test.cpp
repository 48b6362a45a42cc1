// The store's refresh with its folders watched: every kind of change shows at
// the next pass, and a pass while nothing changes looks at no agent folder.
#include "agents/StoreRefresh.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

using Listed::ids;
using Listed::names;

// Rewrites a file in place: same inode, no rename, as an editor or a shell redirection does.
void rewriteInPlace(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

struct Refresher {
    RunIndex index;
    StoreRefresh refresh;
    Refresher(const DataFolder& data, const EngineRoot& engine)
        : refresh(data.agents(), engine.path() + "/agents", data.path() + "/mode", index)
    {
    }
};

QStringList summaries(const QList<Agent>& agents)
{
    QStringList out;
    for (const Agent& a : agents) out << a.name + ": " + a.summary;
    return out;
}

}  // namespace

// Every kind of change shows at the next pass, whether the folders are watched,
// partly watched (the system's limit reached) or not at all; while nothing
// changes, a watched pass looks at no agent folder.
TEST(StoreRefresh, WatchedFoldersMissNothingAndIdlePassesLookAtNothing)
{
    for (const int limit : {-1, 5, 0}) {
        SCOPED_TRACE(limit);
        StoreRefresh::setWatchLimitForTesting(limit);
        // A root of its own each round: the last round's steps add an engine agent.
        QTemporaryDir root;
        EngineRoot engine(root.path());
        DataFolder data;
        data.agent("alpha", "First.");
        data.agent("beta", "Second.");
        data.mission("mission-m", {{"title", "M"}});
        data.run("alpha", "20261003-080000").status("done");
        data.run("beta", "20261003-080000").status("done");
        // A run going without a process to look after: its folder is watched like the rest.
        data.run("alpha", "20261003-070000").status("working");
        Refresher r(data, engine);
        StoreRefresh::Found found = r.refresh.read();
        ASSERT_EQ(names(found.agents), (QStringList{"alpha", "beta", "mission-m"}));
        // The next pass reads the run going once more, its folder now watched.
        found = r.refresh.read();

        const qint64 looked = r.refresh.counters().agentsRead;
        const qint64 reads = r.index.counters().reads;
        for (int i = 0; i < 3; ++i) found = r.refresh.read();
        if (limit < 0) {
            EXPECT_EQ(r.refresh.counters().agentsRead, looked);
            EXPECT_EQ(r.index.counters().reads, reads);
            EXPECT_EQ(r.refresh.counters().quiet, 3);
            EXPECT_EQ(r.refresh.counters().unwatched, 0);  // the engine root watches for its agents folder
        } else {
            EXPECT_GT(r.refresh.counters().agentsRead, looked);
            EXPECT_GT(r.refresh.counters().unwatched, 1);
        }

        const struct {
            const char* what;
            std::function<void()> change;
            std::function<bool(const StoreRefresh::Found&)> shows;
        } steps[] = {
            {"a run appears", [&] { data.run("alpha", "20261003-090000").status("done"); },
             [](const StoreRefresh::Found& f) { return ids(f.runs.value("alpha")).contains("20261003-090000"); }},
            {"a run going finishes", [&] { data.run("beta", "20261003-100000").status("working"); }, [](const StoreRefresh::Found& f) {
                 return !f.runs.value("beta").isEmpty() && f.runs.value("beta").first().status == "working";
             }},
            {"", [&] { rewriteInPlace(data.runsDir("beta") + "/20261003-100000/status", "done\n"); },
             [](const StoreRefresh::Found& f) { return f.runs.value("beta").first().status == "done"; }},
            {"a watched run going finishes", [&] { rewriteInPlace(data.runsDir("alpha") + "/20261003-070000/status", "done\n"); },
             [](const StoreRefresh::Found& f) { return f.runs.value("alpha").last().status == "done"; }},
            {"persona rewritten in place", [&] { rewriteInPlace(data.agentDir("alpha") + "/persona.md", "# A\n\n> Changed in place.\n"); },
             [](const StoreRefresh::Found& f) { return summaries(f.agents).contains("alpha: Changed in place."); }},
            {"mission rewritten in place",
             [&] { rewriteInPlace(data.agentDir("mission-m") + "/mission.json", Json::write(QJsonObject{{"title", "Renamed"}})); },
             [](const StoreRefresh::Found& f) {
                 for (const Agent& a : f.agents)
                     if (a.name == "mission-m") return a.mission && a.mission->title == "Renamed";
                 return false;
             }},
            {"settings written atomically", [&] { data.agentFile("beta", "agent.json", R"({"hidden": true})"); },
             [](const StoreRefresh::Found& f) { return f.hidden.contains("beta") && !names(f.agents).contains("beta"); }},
            {"an archived marker", [&] { data.agentFile("mission-m", "archived", ""); },
             [](const StoreRefresh::Found& f) { return names(f.archived) == QStringList{"mission-m"}; }},
            {"a folder renamed", [&] { ASSERT_TRUE(QDir().rename(data.agentDir("alpha"), data.agentDir("gamma"))); },
             [](const StoreRefresh::Found& f) {
                 return names(f.agents).contains("gamma") && !names(f.agents).contains("alpha") &&
                        ids(f.runs.value("gamma")).contains("20261003-090000");
             }},
            {"a run folder deleted", [&] { ASSERT_TRUE(QDir(data.runsDir("gamma") + "/20261003-090000").removeRecursively()); },
             [](const StoreRefresh::Found& f) { return ids(f.runs.value("gamma")) == QStringList{"20261003-080000", "20261003-070000"}; }},
            {"a runs folder deleted", [&] { ASSERT_TRUE(QDir(data.runsDir("gamma")).removeRecursively()); },
             [](const StoreRefresh::Found& f) { return f.runs.contains("gamma") && f.runs.value("gamma").isEmpty(); }},
            {"a folder deleted", [&] { ASSERT_TRUE(QDir(data.agentDir("gamma")).removeRecursively()); },
             [](const StoreRefresh::Found& f) { return !names(f.agents).contains("gamma") && !f.runs.contains("gamma"); }},
            {"an agent appears", [&] { data.agent("delta", "New."); },
             [](const StoreRefresh::Found& f) { return summaries(f.agents).contains("delta: New."); }},
            {"an engine agent appears", [&] { engine.addAgent("omega", "# O\n> Built in.\n"); },
             [](const StoreRefresh::Found& f) { return summaries(f.agents).contains("omega: Built in."); }},
            {"the user's copy of it", [&] { data.agent("omega", "Mine."); },
             [](const StoreRefresh::Found& f) { return summaries(f.agents).contains("omega: Mine."); }},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.what);
            step.change();
            // The very next pass shows it: the watches are read at its start.
            found = r.refresh.read();
            EXPECT_TRUE(step.shows(found));
        }
        // Quiet again once nothing changes.
        found = r.refresh.read();
        found = r.refresh.read();
        const qint64 after = r.refresh.counters().agentsRead;
        found = r.refresh.read();
        if (limit < 0) {
            EXPECT_EQ(r.refresh.counters().agentsRead, after);
        }
    }
    StoreRefresh::setWatchLimitForTesting(-1);
}

// A look at an agent asks for its persona's stamp once where it lies: twice only
// when the user's folder has none and the engine's copy is looked for.
TEST(StoreRefresh, APassAsksForEachPersonaOnce)
{
    QTemporaryDir root;
    EngineRoot engine(root.path());
    engine.addAgent("omega", "# O\n> Built in.\n");
    DataFolder data;
    data.agent("alpha", "First.");
    data.agent("beta", "Second.");
    Refresher r(data, engine);
    const StoreRefresh::Found found = r.refresh.read();
    ASSERT_EQ(names(found.agents), (QStringList{"alpha", "beta", "omega"}));
    EXPECT_EQ(r.refresh.counters().personaStamps, 1 + 1 + 2);
}
