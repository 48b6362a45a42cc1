// The quick edit's commit over real folders and the stand-in engine: the switch
// alone, the title alone, nothing at all, an emptied title, and the hand-over
// to the full form with the edits.
#include "agents/AgentStore.h"
#include "agents/People.h"
#include "base/Files.h"
#include "hub/HubState.h"
#include "hub/MissionPage.h"
#include "missions/QuickEditModel.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct Folders {
    EngineRoot engine;
    DataFolder data{TestHome::dataFolder()};
    AgentStore& store = AgentStore::shared();

    // Writes a mission that repeats every six hours, and a done marker only when text is given. An
    // empty argument writes no marker and removes none either. The refresh comes after both
    // writes, so the store sees them together.
    Agent mission(const QByteArray& done = {})
    {
        data.mission("mission-x", {{"title", "Daily news"}, {"brief", "Follow the news"}, {"schedule", QJsonObject{{"everyHours", 6}}}});
        if (!done.isEmpty()) data.agentFile("mission-x", "done", done);
        store.refresh();
        return data.record("mission-x");
    }
    QByteArray file(const QString& name) const { return Files::read(data.agentDir("mission-x") + "/" + name).value_or("<none>"); }
    // Keeps the first argument of each engine call, so a test can check which commands ran, and in
    // what order, without their other arguments.
    QStringList subcommands() const
    {
        QStringList out;
        for (const QStringList& args : engine.callArgs()) out << args.value(0);
        return out;
    }
};

}  // namespace

// Covers no marker and three different ones. The marker only decides where the switch starts, and
// a commit with the switch untouched must leave both files byte for byte as they were.
TEST(QuickEditModel, OpeningAndClosingChangesNothing)
{
    for (const QByteArray& done : {QByteArray(), QByteArray("vacation until 2026-04-01T00:00:00\n"), QByteArray("archived\n"),
                                   QByteArray("condition met\n")}) {
        Folders s;
        const Agent agent = s.mission(done);
        const QByteArray before = s.file("mission.json");
        QuickEditModel model(agent, !MissionPage::markers(agent).done);
        EXPECT_EQ(model.active(), done.isEmpty());
        model.commit(s.store);
        EXPECT_EQ(s.file("mission.json"), before);
        // The exact text matters: if an untouched "off" were written back as "paused", the
        // vacation's end date or the archived state would be lost.
        EXPECT_EQ(s.file("done"), done.isEmpty() ? QByteArray("<none>") : done);
        EXPECT_TRUE(s.engine.calls().isEmpty());
        // The rounds share one folder and mission() never deletes a marker, so this one goes
        // before anything else runs there.
        QFile::remove(s.data.agentDir("mission-x") + "/done");
    }
}

// Turning the switch off creates the marker and turning it on removes it. Both go around the
// mission file and the engine.
TEST(QuickEditModel, TheSwitchAloneWritesTheMarkerWithoutSaving)
{
    Folders s;
    const Agent agent = s.mission();
    const QByteArray before = s.file("mission.json");
    QuickEditModel off(agent, true);
    off.setActive(false);
    off.commit(s.store);
    off.commit(s.store);  // once only
    EXPECT_EQ(s.file("done"), "paused\n");
    EXPECT_EQ(s.file("mission.json"), before);
    EXPECT_TRUE(s.engine.calls().isEmpty());  // no save, no mission-init

    // This model gets the record read before the marker was written, so its "off" start comes from
    // the flag alone. Going from false to true is what makes the commit delete the file.
    QuickEditModel on(agent, false);
    on.setActive(true);
    on.commit(s.store);
    EXPECT_EQ(s.file("done"), "<none>");
}

// The reverse case: an edit to the draft goes through the engine, while the untouched switch
// leaves "paused" in place.
TEST(QuickEditModel, TheTitleAloneSavesInPlaceKeepingTheMarker)
{
    Folders s;
    const Agent agent = s.mission("paused\n");
    QuickEditModel model(agent, false);
    model.edit([](MissionDraft& d) { d.title = "Morning news"; });
    // The spy has to exist before the commit starts the run, or an early end would go unnoticed.
    QSignalSpy ended(&s.store.launcher(), &EngineLauncher::ended);
    model.commit(s.store);
    ASSERT_TRUE(ended.wait(10000));
    EXPECT_EQ(Mission::read(agent.dir + "/mission.json")->title, "Morning news");
    EXPECT_EQ(s.file("done"), "paused\n");
    // The list is exact, so a pull following the save would fail here: renaming a paused mission
    // must not run it.
    EXPECT_EQ(s.subcommands(), QStringList{"mission-init"});
    EXPECT_EQ(s.engine.callArgs().last(), (QStringList{"mission-init", "mission-x"}));
    EXPECT_TRUE(s.engine.waitUntilDone());
}

// A title of one space counts as emptied. The saved title stays "Daily news", and the brief edited
// in the same step is still written.
TEST(QuickEditModel, AnEmptiedTitleKeepsTheOtherEdits)
{
    Folders s;
    const Agent agent = s.mission();
    QuickEditModel model(agent, true);
    model.edit([](MissionDraft& d) { d.title = " "; d.brief = "Only the headlines"; });
    QSignalSpy ended(&s.store.launcher(), &EngineLauncher::ended);
    model.commit(s.store);
    ASSERT_TRUE(ended.wait(10000));
    const std::optional<Mission> saved = Mission::read(agent.dir + "/mission.json");
    EXPECT_EQ(saved->title, "Daily news");
    EXPECT_EQ(saved->brief, "Only the headlines");
    EXPECT_TRUE(s.engine.waitUntilDone());
}

TEST(QuickEditModel, MoreOptionsOpensTheFormOnTheEditedDraft)
{
    Folders s;
    const Agent agent = s.mission();
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    // Set first so that the check below proves moreOptions() closes the quick edit.
    state.setQuickEdit(QStringLiteral("mission-x"));
    QuickEditModel model(agent, true);
    model.edit([](MissionDraft& d) { d.title = "Morning news"; });
    model.moreOptions(state, People::shared());
    EXPECT_FALSE(state.quickEdit());
    EXPECT_EQ(state.selection(), HubSelection::editMission("mission-x"));
    EXPECT_EQ(state.draft().title, "Morning news");
    // Comparing the whole missions built from both drafts catches a field lost in the hand-over,
    // not just the title.
    EXPECT_EQ(state.draft().mission(), model.d().mission());
}

TEST(QuickEditModel, RowsByKindAndRepeat)
{
    using R = QuickEditModel::Rows;
    // Builds a draft from only the fields that decide the rows, with defaults that let each case
    // below name just what differs.
    auto rows = [](const QString& kind, int schedule, const QString& unit = "hours", bool ends = false, bool startNow = true) {
        MissionDraft d;
        d.kind = kind;
        d.schedule = schedule;
        d.customUnit = unit;
        d.ends = ends;
        d.startNow = startNow;
        return QuickEditModel::rows(d);
    };
    // Rows left out of the braces keep their defaults and are compared too, so each case also
    // checks what stays hidden. A task ignores its schedule of 3 and shows no repeat row.
    EXPECT_EQ(rows("task", 3), (R{.runs = true}));
    EXPECT_EQ(rows("task", 3, "hours", false, false), (R{.runs = true, .startAt = true}));
    EXPECT_EQ(rows("orbit", 0), (R{.repeat = true}));
    EXPECT_EQ(rows("orbit", 2), (R{.repeat = true, .endRepeat = true}));
    EXPECT_EQ(rows("orbit", 2, "hours", true), (R{.repeat = true, .endRepeat = true, .endAt = true}));
    // From here the schedule adds rows: 6 brings the time, 7 the weekday as well, and 8 the custom
    // interval. In hours, 8 has no time row; the watch in days has one, plus its until row.
    EXPECT_EQ(rows("orbit", 6), (R{.repeat = true, .at = true, .endRepeat = true}));
    EXPECT_EQ(rows("orbit", 7), (R{.repeat = true, .at = true, .on = true, .endRepeat = true}));
    EXPECT_EQ(rows("orbit", 8), (R{.repeat = true, .every = true, .endRepeat = true}));
    EXPECT_EQ(rows("watch", 8, "days"), (R{.repeat = true, .every = true, .at = true, .endRepeat = true, .until = true}));
    EXPECT_EQ(QuickEditModel::activeNote(false), "Paused: nothing runs until you turn it on");
}
