// What the sidebar's rows say: mission captions from the marker files, the
// runs and the mission, the team row's count, a place's latest turn and marks.
#include "agents/AgentStore.h"
#include "hub/SidebarRows.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Compares the captions of the mission, team and place rows with exact strings, all measured from
// this one noon so that "5 minutes ago" stays true. The mission and place tests write marker files
// and runs into a data folder, refresh an AgentStore once and hand its contents to the static row
// functions. The files must be there before the refresh.
const QDateTime nowSidebarRows(QDate(2026, 3, 10), QTime(12, 0));

// An empty array is not the same as no team: team(0) gives "lead + 0", while a mission without the
// "satellites" key shows no lead part at all.
QJsonArray team(int n)
{
    QJsonArray out;
    for (int i = 0; i < n; ++i) out << QJsonObject{{"name", QString("Scout %1").arg(i)}, {"sources", QJsonObject{}}};
    return out;
}

}  // namespace

TEST(MissionRow, SubtitleFirstRuleThatApplies)
{
    FakeClock clock{nowSidebarRows};
    DataFolder data;
    const QJsonObject every4{{"everyHours", 4}};
    // One mission folder and the caption it must give. Where several rules could apply, the
    // expected text shows which one wins.
    struct Case {
        const char* name;
        QJsonObject mission;
        QStringList markers;      // marker files in the agent folder
        QString lastReport;       // run id of the one report run; empty: none
        QString subtitle;
    };
    // From 12:00, a run stamped 11:55 reads "5 minutes ago" and one from 09:00 the day before
    // reads "yesterday". "archived" beats both the done marker and a fresh report. A run id
    // without a readable time counts as no run.
    const QList<Case> cases{
        {"mission-routine", {{"title", "R"}, {"schedule", every4}, {"satellites", team(2)}}, {}, "20260310-115500-a",
         "pulled 5 minutes ago · every 4 hours · lead + 2"},
        {"mission-watch", {{"title", "W"}, {"kind", "watch"}}, {}, "20260309-090000-a", "checked yesterday"},
        {"mission-task", {{"title", "T"}, {"kind", "task"}}, {}, "20260310-110000-a", "pulled 1 hour ago"},
        {"mission-both", {{"title", "B"}}, {"archived", "done"}, "20260310-115500-a", "archived"},
        {"mission-paused", {{"title", "P"}}, {"done"}, {}, "paused"},
        {"mission-away", {{"title", "A"}}, {"vacation"}, {}, "🏖️ on vacation"},
        {"mission-fresh", {{"title", "F"}, {"satellites", team(0)}}, {}, {}, "not yet run · lead + 0"},
        {"mission-planned", {{"title", "S"}, {"schedule", every4}}, {}, {}, "not yet run · every 4 hours"},
        {"mission-undated", {{"title", "U"}}, {}, "notastamp-a", "not yet run"},
    };
    for (const Case& c : cases) {
        data.mission(c.name, c.mission);
        // Vacation is not a marker file of its own but text inside "done", which is why the loop
        // below skips it. The comparison is with the whole list, so it has to be a case's only
        // marker.
        if (c.markers == QStringList{"vacation"}) data.agentFile(c.name, "done", "vacation\n");
        for (const QString& m : c.markers)
            if (m != "vacation") data.agentFile(c.name, m, "");
        if (!c.lastReport.isEmpty()) data.run(c.name, c.lastReport).report("pull");
    }
    // All folders are written by now, so a single refresh serves every case.
    AgentStore store(data.path(), QString());
    store.refresh();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MissionRow::subtitle(store, data.record(c.name), nowSidebarRows), c.subtitle);
    }
    EXPECT_TRUE(MissionRow::archived(data.record("mission-both")));
    // Only the archived marker counts here; a paused mission is not archived.
    EXPECT_FALSE(MissionRow::archived(data.record("mission-paused")));
}

TEST(TeamRow, CaptionCountsMissions)
{
    EXPECT_EQ(TeamRow::caption(0), "Your team. Add a mission and it joins");
    // One mission takes the singular, and zero gets a sentence of its own instead of a count.
    EXPECT_EQ(TeamRow::caption(1), "Your team · 1 mission");
    EXPECT_EQ(TeamRow::caption(3), "Your team · 3 missions");
}

TEST(PlaceRow, CaptionAndMarks)
{
    FakeClock clock{nowSidebarRows};
    DataFolder data;
    data.agent("chat");
    // 11:40 is 20 minutes before the fixed noon. This run is finished but not seen, which makes
    // the place unread; the older one is marked as seen.
    data.run("chat", "20260310-114000-new").status("done");
    data.run("chat", "20260309-090000-old").status("done").seen();
    AgentStore store(data.path(), QString());
    store.refresh();
    QList<Conversation> chats = store.views().conversations("chat");
    // Stops the test here if a conversation is missing, since both are indexed below.
    ASSERT_EQ(chats.size(), 2);
    EXPECT_EQ(PlaceRow::caption(chats, nowSidebarRows), "latest 20 minutes ago · 2");
    EXPECT_TRUE(PlaceRow::unread(chats));
    EXPECT_FALSE(PlaceRow::working(chats));
    EXPECT_FALSE(PlaceRow::unread(chats.mid(1)));  // all read and idle: no mark

    chats[1].turns.last().status = "working";  // an older one working still shows
    EXPECT_TRUE(PlaceRow::working(chats));
    // Without conversations the time is left blank, but the separator and the count stay.
    EXPECT_EQ(PlaceRow::caption({}, nowSidebarRows), " · 0");
    // The time is taken from the first conversation: once it has no turns the time is blank,
    // although the second still has one. Both are still counted.
    chats[0].turns.clear();
    EXPECT_EQ(PlaceRow::caption(chats, nowSidebarRows), " · 2");
}
