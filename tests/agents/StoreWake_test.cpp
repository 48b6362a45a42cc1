// The store learns of changes from the file system and of a run's end from its
// process, and otherwise rests: no beat looks at the folders while nothing changes.
#include "agents/AgentStore.h"
#include "base/Files.h"
#include "support/Child.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

using Listed::ids;
using Listed::names;

// Spins the event loop until `done` holds; false after a generous limit.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

QString statusOf(const AgentStore& store, const QString& agent, const QString& id)
{
    for (const RunRecord& run : store.runs().value(agent))
        if (run.id == id) return run.status;
    return QStringLiteral("(none)");
}

QString summaryOf(const AgentStore& store, const QString& agent)
{
    const auto found = store.views().agentNamed(agent);
    return found ? found->summary : QStringLiteral("(none)");
}

}  // namespace

// Each kind of change reaches the store through the folders' reports: the store
// rests between them, with only its slow safety check running.
TEST(StoreWake, ChangesReachTheStoreFromTheFileSystemWithoutABeat)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat", "Talks.");
    data.run("chat", "20261003-080000").status("done");
    auto going = data.run("chat", "20261003-081000");
    going.status("working");
    AgentStore store(data.path(), engine.path());
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    EXPECT_TRUE(store.safetyTimer().isActive());
    EXPECT_GE(store.safetyTimer().interval(), 60 * 1000);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;
    };
    const QList<Case> cases{
        {"a new run", [&] { data.run("chat", "20261003-090000").status("done"); },
         [&] { return ids(store.runs().value("chat")).contains("20261003-090000"); }},
        {"a run going finishes", [&] { going.status("done"); },
         [&] { return statusOf(store, "chat", "20261003-081000") == "done"; }},
        {"a new agent", [&] { data.agent("newcomer", "Arrives."); },
         [&] { return names(store.agents()).contains("newcomer"); }},
        {"a persona rewritten", [&] { data.agent("chat", "Talks less."); },
         [&] { return summaryOf(store, "chat") == "Talks less."; }},
        {"an agent removed", [&] { QDir(data.agentDir("newcomer")).removeRecursively(); },
         [&] { return !names(store.agents()).contains("newcomer"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(waitUntil(c.seen));
        // Nothing left to look at on a beat.
        EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    }
}

// A run going whose engine process ends without a word in its folder is seen
// ended when the process ends; while it runs, the store rests.
TEST(StoreWake, ARunWhoseProcessEndsIsSeenEndedWithoutABeat)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/bin");
    ASSERT_TRUE(Files::writeAtomic(dir.path() + "/bin/vesk", "sleep 60\nexit 0\n"));
    Child process(QStringLiteral("/bin/sh"), {dir.path() + "/bin/vesk", QStringLiteral("run"), QStringLiteral("chat")});
    ASSERT_GT(process.pid(), 0);

    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.run("chat", "20261003-080000").status("working").pid(process.pid());
    AgentStore store(data.path(), engine.path());
    QList<AgentStore::EndedRun> ended;
    QObject::connect(&store, &AgentStore::runsEnded, [&](const QList<AgentStore::EndedRun>& runs) { ended += runs; });
    EXPECT_EQ(statusOf(store, "chat", "20261003-080000"), "working");
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    process.process.kill();
    process.process.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended.first().second.id, "20261003-080000");
    EXPECT_EQ(ended.first().second.status, "died");
}

// An engine root not there yet, nor the folder above it: the store rests on a
// watch of the nearest folder that is, and sees the agents folder when it comes,
// made a level at a time or all at once.
TEST(StoreWake, AnEngineRootMadeLaterIsSeenWithoutABeat)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    DataFolder data;
    data.agent("chat");
    const QString root = dir.path() + "/tools/engine";
    AgentStore store(data.path(), root);
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    auto arrive = [&](const QString& name) {
        QDir().mkpath(root + "/agents/" + name);
        ASSERT_TRUE(Files::writeAtomic(root + "/agents/" + name + "/persona.md", "# " + name.toUtf8() + "\n\n> Came later.\n"));
    };
    // A level at a time, the store taking in each level's report.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/tools"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_TRUE(QDir().mkpath(root));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    arrive("scout");
    EXPECT_TRUE(waitUntil([&] { return names(store.agents()).contains("scout"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    // Gone, then all at once.
    ASSERT_TRUE(QDir(dir.path() + "/tools").removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return !names(store.agents()).contains("scout"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    arrive("ranger");
    EXPECT_TRUE(waitUntil([&] { return names(store.agents()).contains("ranger"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
}

// The data folder's agents folder comes later, two levels at once, holding runs of an
// agent the engine root already lists: they are read, though no report named them.
TEST(StoreWake, AnAgentsFolderMadeLaterWithRunsOfAListedAgentIsRead)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    EngineRoot engine;
    ASSERT_TRUE(QDir().mkpath(engine.path() + "/agents/chat"));
    ASSERT_TRUE(Files::writeAtomic(engine.path() + "/agents/chat/persona.md", "# chat\n\n> Talks.\n"));
    const QString later = dir.path() + "/later/.vesk";
    AgentStore store(later, engine.path());
    ASSERT_TRUE(names(store.agents()).contains("chat"));
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    DataFolder data(later);
    data.run("chat", "20261003-080000").status("done");
    EXPECT_TRUE(waitUntil([&] { return ids(store.runs().value("chat")).contains("20261003-080000"); }));
}
