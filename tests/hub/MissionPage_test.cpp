// The mission page's texts and groups over real run folders: the status line
// in every case, the value line in tokens and dollars, the team's spend parts,
// the batches of a team, the open state of cards, the sources summary and replies.
#include "agents/AgentStore.h"
#include "hub/HubState.h"
#include "hub/MissionPage.h"
#include "platform/Defaults.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

// A Monday, so a run due one day later is expected as "Tue".
const QDateTime noon(QDate(2026, 3, 9), QTime(12, 0), Qt::LocalTime);

// A data folder with a store over it. The folder is declared first because the store's initializer
// needs its path. Tests write their missions and runs, then call load(), and only then ask for a
// page; without load() the store has no runs to show.
struct Fixture {
    DataFolder data;
    AgentStore store{data.path(), TestHome::path() + "/no-engine"};

    // Reads the run folders of the named agents as they are now and hands them to the store as one
    // table. Runs written afterwards stay unseen until the next call.
    void load(const QStringList& agents)
    {
        RunTable table;
        for (const QString& name : agents) table.insert(name, store.runIndex().load(data.runsDir(name)));
        store.setRuns(table);
    }
    // The mission is read from its folder at each call, while the runs are those of the last
    // load().
    MissionPage page(const QString& name) { return MissionPage(data.record(name), store); }
};

QStringList ids(const QList<RunRecord>& runs)
{
    QStringList out;
    for (const RunRecord& r : runs) out << r.id;
    return out;
}

// A team member with no sources of its own.
QJsonObject sat(const QString& name) { return {{"name", name}, {"sources", QJsonObject{}}}; }

}  // namespace

TEST(MissionPage, StatusLineInEveryCase)
{
    FakeClock clock(noon);
    const QJsonObject hours{{"everyHours", 6}};
    // Each row sets up the marker, the run and the next time independently, so the table also
    // fixes which one wins. A "done" marker beats a working run, a working run beats the schedule,
    // and being archived doesn't change the line at all.
    struct Case {
        const char* what;
        QJsonObject mission;
        // The marker's text and the mission's kind decide together: "stopped" reads as "Paused",
        // "finished" on a task as "Done", and "condition met" on a watch as "Ended: condition
        // met".
        QByteArray done;      // empty: no marker
        bool archived;
        QString run;          // "", "working", "done-watch" (a finished check whose condition is met), "done"
        // A time on the same day shows only the hour: noon plus 3 hours is "3:00 PM". On another
        // day the weekday goes before it. A watch says "next check", other missions "next run".
        std::optional<QDateTime> next;
        QString expected;
    } table[] = {
        {"paused alone", {{"title", "X"}}, "stopped\n", false, "", {}, "Paused"},
        {"paused with a schedule", {{"title", "X"}, {"schedule", hours}}, "stopped\n", false, "", {}, "Paused · Every 6 hours"},
        {"a task done", {{"title", "X"}, {"kind", "task"}}, "finished\n", false, "done", {}, "Done"},
        {"a watch ended", {{"title", "X"}, {"kind", "watch"}}, "condition met\n", false, "done-watch", {}, "Ended: condition met"},
        {"archived without done", {{"title", "X"}}, "", true, "", {}, "Active · Runs when you press ▶"},
        {"running", {{"title", "X"}, {"schedule", hours}}, "", false, "working", {}, "Running now…"},
        {"checking", {{"title", "X"}, {"kind", "watch"}}, "", false, "working", {}, "Checking now…"},
        {"done beats running", {{"title", "X"}}, "stopped\n", false, "working", {}, "Paused"},
        {"active with a schedule", {{"title", "X"}, {"schedule", hours}}, "", false, "done", {}, "Active · Every 6 hours"},
        {"next run today", {{"title", "X"}, {"schedule", hours}}, "", false, "", noon.addSecs(3 * 3600),
         "Active · Every 6 hours · next run 3:00 PM"},
        {"next check another day", {{"title", "X"}, {"kind", "watch"}, {"schedule", hours}}, "", false, "", noon.addDays(1),
         "Active · Every 6 hours · next check Tue 12:00 PM"},
    };
    for (const Case& c : table) {
        // A new fixture for each case, so the same mission name can be reused without markers or
        // runs of the case before.
        Fixture f;
        f.data.mission("mission-x", c.mission);
        if (!c.done.isEmpty()) f.data.agentFile("mission-x", "done", c.done);
        if (c.archived) f.data.agentFile("mission-x", "archived", "1773000000");
        if (c.run == "working") f.data.run("mission-x", "20260309-110000").kind("pull").status("working");
        if (c.run == "done") f.data.run("mission-x", "20260309-110000").report("pull");
        if (c.run == "done-watch") f.data.run("mission-x", "20260309-110000").report("check").watch("done");
        // Has to come after the run folders are written, or a working run would go unnoticed and
        // the line would read as active.
        f.load({"mission-x"});
        const MissionPage page = f.page("mission-x");
        // noon is passed as the present, so whether the next run falls on the same day doesn't
        // depend on the real date.
        EXPECT_EQ(page.statusLine(MissionPage::markers(page.agent()), c.next, noon), c.expected) << c.what;
    }
}

TEST(MissionPage, AnAgentWithoutAMissionRunsWhenPressed)
{
    Fixture f;
    f.data.agent("helper");
    f.load({"helper"});
    const MissionPage page = f.page("helper");
    const MissionPage::Shown s = page.shown(std::nullopt, noon, true);
    EXPECT_EQ(s.title, "Helper");
    EXPECT_EQ(s.status, "Active · Runs when you press ▶");
    // Without a mission there is no team to split the fuel between and no brief to show.
    EXPECT_TRUE(s.parts.isEmpty());
    EXPECT_TRUE(s.brief.isEmpty());
}

TEST(MissionPage, ValueLineInTokensAndDollars)
{
    Fixture f;
    f.data.mission("mission-x", {{"title", "X"}});
    // The three runs add up to 300 + 300 + 400 = 1000 tokens and $0.90. Divided by three useful
    // reports that is 333 tokens, the rest dropped, or $0.30 each. seen() is what makes a report
    // count as read.
    f.data.run("mission-x", "20260309-100000").report("pull", 0.30, 300).rating("useful").seen();
    f.data.run("mission-x", "20260308-100000").report("pull", 0.30, 300).rating("useful").seen();
    f.data.run("mission-x", "20260307-100000").report("pull", 0.30, 400).rating("useful").seen();
    f.load({"mission-x"});
    const MissionState::Worth worth = f.store.missionState().worth(f.data.record("mission-x"));
    EXPECT_EQ(MissionPage::worthLine(worth, true),
              "3 reports · 3 read · 3 useful, 0 not · fuel 1.0k tokens · 333 tokens per useful report");
    EXPECT_EQ(MissionPage::worthLine(worth, false),
              "3 reports · 3 read · 3 useful, 0 not · fuel $0.90 at API prices · $0.30 at API prices per useful report");

    // The worth is given by position: reports, read, useful, not useful, cost, tokens. With no
    // useful report nothing is divided and a text stands in its place. 25001 tokens over 2 useful
    // reports are 12500.5, shown as 12k and not 13k; $1.00 over 2 is $0.50.
    struct { MissionState::Worth worth; bool tokens; QString perReport; } table[] = {
        {{2, 1, 0, 2, 1.5, 5000}, true, "no useful report yet"},
        {{2, 1, 0, 2, 1.5, 5000}, false, "no useful report yet"},
        {{4, 4, 2, 0, 1.0, 25001}, true, "12k tokens per useful report"},
        {{4, 4, 2, 0, 1.0, 25001}, false, "$0.50 at API prices per useful report"},
    };
    for (const auto& c : table) EXPECT_EQ(MissionPage::perReport(c.worth, c.tokens), c.perReport);
    // Below a thousand, tokens are written out without a "k", and one report is singular.
    EXPECT_EQ(MissionPage::worthLine({1, 1, 1, 0, 0.3, 300}, true),
              "1 report · 1 read · 1 useful, 0 not · fuel 300 tokens · 300 tokens per useful report");
}

TEST(MissionPage, SpendPartsLeadFirstThenTheTeamInOrder)
{
    Fixture f;
    // beta is put before alpha on purpose: the parts have to follow the mission's order, not the
    // alphabet or the age of the runs.
    f.data.mission("mission-x", {{"title", "X"}, {"satellites", QJsonArray{sat("beta"), sat("alpha")}}});
    f.data.run("mission-x", "20260309-100000").report("pull", 0.5, 1000);
    f.data.run("mission-x", "20260309-090000").report("pull", 0.25, 200).satellite("alpha");
    f.data.run("mission-x", "20260309-080000").report("pull", 0.25, 300).satellite("alpha");
    f.data.run("mission-x", "20260309-070000").status("died").kind("pull").satellite("beta");  // nothing recorded
    // A member who is no longer in the mission gets no part, and its 9000 tokens aren't added to
    // anyone else's.
    f.data.run("mission-x", "20260309-060000").report("pull", 9, 9000).satellite("gone");
    // A lead run still working has no report yet and adds nothing, so the lead stays at 1000
    // tokens.
    f.data.run("mission-x", "20260309-050000").kind("pull").status("working");
    f.load({"mission-x"});
    const QList<MissionPage::SpendPart> parts = f.page("mission-x").fuelParts();
    ASSERT_EQ(parts.size(), 3);
    EXPECT_EQ(parts[0].id, "lead");
    EXPECT_EQ(parts[0].fuel, (Fuel{0.5, 1000}));
    EXPECT_EQ(parts[0].color, Palette::lead());
    EXPECT_EQ(parts[1].id, "beta");
    // beta's only run died with nothing recorded; the part stays in the list with zero fuel.
    EXPECT_EQ(parts[1].fuel, (Fuel{0, 0}));
    EXPECT_EQ(parts[2].id, "alpha");
    // alpha's two runs are summed: 0.25 + 0.25 dollars and 200 + 300 tokens.
    EXPECT_EQ(parts[2].fuel, (Fuel{0.5, 500}));
    // Colors go by the place in the team, not by the fuel or the name: alpha is second, so index
    // 1.
    EXPECT_EQ(parts[2].color, Palette::agentColors()[1]);

    Fixture solo;
    solo.data.mission("mission-y", {{"title", "Y"}});
    solo.data.run("mission-y", "20260309-100000").report("pull");
    solo.load({"mission-y"});
    // With the lead alone there is nothing to split, so even a finished report gives no parts.
    EXPECT_TRUE(solo.page("mission-y").fuelParts().isEmpty());
}

TEST(MissionPage, TeamGroupsByBatchNewestFirst)
{
    Fixture f;
    f.data.mission("mission-x", {{"title", "X"}, {"satellites", QJsonArray{sat("alpha"), sat("beta")}}});
    // The batch names are written with differing blanks and newlines. They are trimmed before
    // comparing, so " B1 \n" and "B1" are one batch.
    f.data.run("mission-x", "20260309-090000").kind("pull").status("working").file("batch", "B2\n");
    f.data.run("mission-x", "20260309-085900").report("pull").satellite("alpha").file("batch", "B2");
    f.data.run("mission-x", "20260309-080500").report("pull").file("batch", " B1 \n");
    f.data.run("mission-x", "20260309-080000").report("pull").file("batch", "B1");
    f.data.run("mission-x", "20260309-075900").report("pull").satellite("beta").file("batch", "B1");
    f.data.run("mission-x", "20260309-070000").report("pull").satellite("alpha");  // no batch: alone
    f.data.run("mission-x", "20260309-060000").report("chat");                    // not a pull
    f.load({"mission-x"});
    const QList<MissionPage::TeamGroup> groups = f.page("mission-x").teamGroups();
    // Six pulls fall into three groups: two in B2, three in B1 and one alone. The chat run isn't
    // part of any.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].id, "B2");
    // A group's report is its run without a member's name, and it counts even while it is still
    // working.
    EXPECT_EQ(groups[0].report->id, "20260309-090000");
    EXPECT_EQ(ids(groups[0].pulls), QStringList{"20260309-085900"});
    EXPECT_EQ(groups[1].id, "B1");
    EXPECT_EQ(groups[1].report->id, "20260309-080000");  // the older of the two lead runs
    EXPECT_EQ(ids(groups[1].pulls), QStringList{"20260309-075900"});
    // A pull without a batch file forms a group named after its own run id.
    EXPECT_EQ(groups[2].id, "20260309-070000");
    // That run belongs to a member, so the group has a pull but no lead's report.
    EXPECT_FALSE(groups[2].report);
    EXPECT_EQ(ids(groups[2].pulls), QStringList{"20260309-070000"});

    // The newest batch is in flight, so the finished one at position 1 starts closed.
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    // The state starts from a settings file that doesn't exist yet, so no card has been flipped
    // and the open state seen below is the default one.
    HubState state(&defaults);
    const QList<MissionPage::Entry> entries = f.page("mission-x").entries(state);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].kind, MissionPage::Entry::Kind::inFlight);
    EXPECT_EQ(entries[1].kind, MissionPage::Entry::Kind::card);
    // A finished group becomes a card under the id of its report run, not the batch's name; the
    // open state is kept by that id.
    EXPECT_EQ(entries[1].id, "20260309-080000");
    EXPECT_FALSE(entries[1].open);
    EXPECT_EQ(entries[1].author, "Lead");
    // The members' runs hang below the lead's card instead of getting cards of their own.
    EXPECT_EQ(ids(entries[1].members), QStringList{"20260309-075900"});
    ASSERT_EQ(entries[1].cc.size(), 1);
    EXPECT_EQ(entries[1].cc[0].first, "beta");
    // beta is second in the team here, so it has the second agent color although it is the only
    // one in this cc list.
    EXPECT_EQ(entries[1].cc[0].second, Palette::agentColors()[1]);
    // The last group has no report, so it stays in flight even though its one pull is done.
    EXPECT_EQ(entries[2].kind, MissionPage::Entry::Kind::inFlight);
}

TEST(MissionPage, OpenStateFlipsByRunId)
{
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    // The last argument is the default, which holds for an id that was never flipped.
    EXPECT_TRUE(MissionPage::isOpen(state, "r1", true));
    EXPECT_FALSE(MissionPage::isOpen(state, "r2", false));
    // Only the fact that the id was flipped is kept, not whether it is open, and isOpen() turns
    // the default around for such an id. With r1 flipped, true gives closed and false gives open.
    MissionPage::flipOpen(state, "r1");
    EXPECT_FALSE(MissionPage::isOpen(state, "r1", true));
    // Closed while newest, so it shows open once a newer entry arrives.
    EXPECT_TRUE(MissionPage::isOpen(state, "r1", false));
    MissionPage::flipOpen(state, "r1");
    EXPECT_TRUE(MissionPage::isOpen(state, "r1", true));
    // The second flip takes the id out again, so cards back at their default leave nothing behind
    // in the state.
    EXPECT_TRUE(state.toggled().isEmpty());
}

TEST(MissionPage, SourcesSummary)
{
    // Goes through the decoder so the table can be written as the JSON of a mission. The result is
    // dereferenced, so the rest of the mission has to be valid, hence the title and brief.
    auto sources = [](const QJsonObject& o) { return Mission::decode(QJsonObject{{"title", "t"}, {"brief", ""}, {"sources", o}})->sources; };
    // Several sources are joined with " · ". In "web", an entry that is an address stands bare,
    // while search words are quoted after "web". No sources at all read as "the web", and so does
    // "mine" set to false.
    struct { QJsonObject sources; QString summary; } table[] = {
        {{}, "the web"},
        {{{"reddit", QJsonArray{"rust", "cpp"}}}, "r/rust · r/cpp"},
        {{{"hn", "agents"}}, "HN “agents”"},
        {{{"web", QJsonArray{"https://example.com/news", "rust releases"}}}, "https://example.com/news · web “rust releases”"},
        {{{"track", QJsonArray{"9400"}}, {"mine", true}}, "USPS 9400 · your calendar and inbox"},
        {{{"mine", true}}, "your calendar and inbox"},
        {{{"mine", false}}, "the web"},
    };
    for (const auto& c : table) EXPECT_EQ(MissionPage::sources(sources(c.sources)), c.summary);

    Fixture f;
    // Two members share the name "a", one with a source and one without.
    f.data.mission("mission-x", {{"title", "X"},
                                 {"satellites", QJsonArray{QJsonObject{{"name", "a"}, {"sources", QJsonObject{{"hn", "x"}}}},
                                                           QJsonObject{{"name", "a"}, {"sources", QJsonObject{}}}}}});
    f.load({"mission-x"});
    const QMap<QString, QString> cc = f.page("mission-x").ccSources();
    // The map has one entry per name and the first member keeps it; had the second replaced it,
    // the text would be "the web".
    EXPECT_EQ(cc, (QMap<QString, QString>{{"a", "HN “x”"}}));
}

