// The mission's commands as menu rows per marker state, and what they do with
// the stand-in engine and real folders.
#include "agents/AgentStore.h"
#include "hub/HubState.h"
#include "hub/MissionActions.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeWorkspace.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using MissionActions::Command;

// Dividers become "-", so a single list comparison checks the titles, their order and where the
// separators sit.
QStringList titles(const QList<MissionActions::Item>& items)
{
    QStringList out;
    for (const auto& i : items) out << (i.command == Command::divider ? QStringLiteral("-") : i.title);
    return out;
}

// The pointer leads into the given list and is valid only as long as that list lives; a temporary
// list lasts to the end of the full expression. Null means the menu has no such row, so callers
// that dereference it rely on the row being there.
const MissionActions::Item* find(const QList<MissionActions::Item>& items, Command command)
{
    for (const auto& i : items)
        if (i.command == command) return &i;
    return nullptr;
}

}  // namespace

TEST(MissionActions, RowsPerMarkerState)
{
    DataFolder data;
    AgentStore store(data.path(), TestHome::path() + "/no-engine");
    // The rows that every state shares. Only "Archive" changes its title, when the mission is
    // already archived.
    const QStringList tail{"Edit…", "-", "Show in File Manager", "-", "Archive", "-", "Move to Trash"};
    struct Case {
        const char* what;
        QJsonObject mission;
        // Written as the "done" marker, or left out when empty. Its text decides the second row:
        // "paused" and "vacation until" offer "Edit Status…", while "condition met" on a watch
        // offers "Resume". All of these disable the pull.
        QByteArray done;
        bool archived;
        bool inPane;
        // What the sidebar puts before the shared tail. On the mission's own page, and for an
        // archived mission, nothing is added.
        QStringList head;
        // Compared only when the menu has a pull row, so the value goes unread for the page and
        // the archived mission.
        bool pullEnabled;
    } table[] = {
        {"page", {{"title", "X"}}, "", false, true, {}, true},
        {"sidebar, active", {{"title", "X"}}, "", false, false, {"Pull now", "Set a Status…"}, true},
        {"sidebar, a watch", {{"title", "X"}, {"kind", "watch"}}, "", false, false, {"Check now", "Set a Status…"}, true},
        {"sidebar, paused", {{"title", "X"}}, "paused\n", false, false, {"Pull now", "Edit Status…"}, false},
        {"sidebar, on vacation", {{"title", "X"}}, "vacation until 2026-04-01T00:00:00\n", false, false, {"Pull now", "Edit Status…"}, false},
        {"sidebar, an ended watch", {{"title", "X"}, {"kind", "watch"}}, "condition met\n", false, false, {"Check now", "Resume"}, false},
        {"sidebar, archived", {{"title", "X"}}, "", true, false, {}, true},
    };
    for (const Case& c : table) {
        // A folder name of its own for each case, as all cases share one data folder and a marker
        // left by one would otherwise show up in the next.
        const QString name = QStringLiteral("mission-") + QString::number(qHash(QString::fromUtf8(c.what)));
        data.mission(name, c.mission);
        if (!c.done.isEmpty()) data.agentFile(name, "done", c.done);
        if (c.archived) data.agentFile(name, "archived", "1773000000");
        const auto items = MissionActions::items(data.record(name), store, c.inPane);
        QStringList expected = c.head + tail;
        if (c.archived) expected.replace(expected.indexOf("Archive"), "Unarchive");
        EXPECT_EQ(titles(items), expected) << c.what;
        if (const auto* pull = find(items, Command::pull)) {
            EXPECT_EQ(pull->enabled, c.pullEnabled) << c.what;
        }
        // Move to Trash is in the tail of every state, so the lookup can be dereferenced here.
        EXPECT_TRUE(find(items, Command::trash)->destructive);
    }

    // A chat reply in progress is a working run that is no pull: the sidebar's pull waits.
    data.mission("mission-busy", {{"title", "Busy"}});
    data.run("mission-busy", "20260309-080000").kind("chat").status("working");
    // The run was written to disk after the store was built, so it is loaded into the store's run
    // table before the rows are asked for.
    store.setRuns({{"mission-busy", store.runIndex().load(data.runsDir("mission-busy"))}});
    EXPECT_FALSE(find(MissionActions::items(data.record("mission-busy"), store, false), Command::pull)->enabled);
}

TEST(MissionActions, CommandsWithTheStandInEngine)
{
    EngineRoot engine;
    DataFolder data(TestHome::dataFolder());
    data.mission("mission-x", {{"title", "X"}});
    FakeWorkspace workspace;
    QTemporaryDir dir;
    // The hub state gets a settings file in a temporary folder, apart from Defaults::shared(),
    // which holds the model set below.
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    AgentStore& store = AgentStore::shared();
    store.refresh();
    // Taken once and passed to every command below, although the folder changes in between. The
    // second archive command still finds the mission archived, so perform() can't be going by this
    // value alone.
    const Agent agent = data.record("mission-x");

    // The chosen model has to turn up as "--model sonnet" at the end of the pull's arguments.
    Defaults::shared().setText(QStringLiteral("model.agents"), QStringLiteral("sonnet"));
    // Listens before the first command starts, so the end of a quick engine call can't be missed.
    QSignalSpy ended(&store.launcher(), &EngineLauncher::ended);
    MissionActions::perform(Command::pull, agent, store, state, {});
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"pull", "mission-x", "--model", "sonnet"}));
    MissionActions::stop(agent, store);
    // stop() is an engine call of its own, so it needs a second wait before its arguments are
    // looked up.
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(engine.callArgs().last(), (QStringList{"stop", "mission-x"}));

    bool sheet = false;
    // For a status the work is left to the callback, which would open the sheet; the other
    // commands here are given an empty one.
    MissionActions::perform(Command::status, agent, store, state, [&] { sheet = true; });
    EXPECT_TRUE(sheet);
    MissionActions::perform(Command::reveal, agent, store, state, {});
    EXPECT_EQ(workspace.revealed, QStringList{agent.dir});

    // Editing both opens the mission's page and marks it for quick editing.
    MissionActions::perform(Command::edit, agent, store, state, {});
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-x"));
    EXPECT_EQ(state.quickEdit(), std::optional<QString>("mission-x"));

    MissionActions::perform(Command::archive, agent, store, state, {});
    EXPECT_TRUE(QFile::exists(agent.dir + "/archived"));
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-x"));  // archiving leaves the page open
    // The same command works both ways: the first call creates the "archived" file, the second
    // removes it.
    MissionActions::perform(Command::archive, agent, store, state, {});
    EXPECT_FALSE(QFile::exists(agent.dir + "/archived"));

    // Resuming is checked by the marker's disappearance: without a "done" file the mission counts
    // as active again.
    data.agentFile("mission-x", "done", "condition met\n");
    MissionActions::perform(Command::resume, agent, store, state, {});
    EXPECT_FALSE(QFile::exists(agent.dir + "/done"));

    // From the sidebar while another page shows, the selection stays.
    data.mission("mission-y", {{"title", "Y"}});
    MissionActions::perform(Command::trash, data.record("mission-y"), store, state, {});
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-x"));
    // From its own page, the hub moves to the shelf.
    MissionActions::perform(Command::trash, agent, store, state, {});
    EXPECT_EQ(state.selection(), HubSelection::shelf());
    EXPECT_FALSE(QFile::exists(agent.dir));
    // The folder is moved under its own name, not erased, so the mission can still be found in the
    // trash.
    EXPECT_TRUE(QFile::exists(store.recentlyDeleted().trashDir() + "/mission-x"));
    // Trashing may leave engine calls running. They have to end while the engine root and the
    // folders still exist, as both are destroyed when the test returns.
    EXPECT_TRUE(engine.waitUntilDone());
}
