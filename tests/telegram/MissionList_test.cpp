// The mission list, the lookup by a typed name and the missions note, over a real data folder.
#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/TestHome.h"
#include "telegram/MissionList.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// The tests write missions and runs into a real data folder, let the store read it with refresh(),
// and check the texts Telegram makes from it. The time is fixed here, so that ages such as "2 hr.
// ago" come out the same on every run. Files must be written before refresh(), since the list, the
// lookup and the note are all made from what the store has read. Lookups compare a reduced form of
// the typed name with the missions' names and titles.
const QDateTime now(QDate(2026, 10, 5), QTime(12, 0));

// Members are built from top to bottom: the clock is set and root exists before the store, which
// takes root's path. The destructor's body runs while they all still live, so engine processes end
// before the folder and the store go.
struct Missions {
    FakeClock clock{now};
    EngineRoot root;
    DataFolder data{TestHome::dataFolder()};
    AgentStore store{TestHome::dataFolder(), root.path()};

    Missions() { Features::set(Feature::missions, true); }
    ~Missions() { EXPECT_TRUE(root.waitUntilDone()); }
    QString named(const QString& typed)
    {
        // A lookup without a match gives "none", so a table row can state a miss as plainly as a
        // hit.
        const std::optional<Agent> found = Telegram::mission(store, typed);
        return found ? found->name : QStringLiteral("none");
    }
};

}  // namespace

TEST(TelegramMissions, WithoutMissionsTheListSaysHowToMakeOneAndTheNoteIsEmpty)
{
    Missions m;
    m.store.refresh();
    EXPECT_EQ(Telegram::missionsList(m.store, now),
              "Nothing in flight. Make a mission in " + AppName::shown() +
                  ": Chats → New mission (turn Missions on in Settings → Labs).");
    EXPECT_EQ(Telegram::topicsNote(m.store), "");
}

TEST(TelegramMissions, TheListShowsEachMissionsSignStateSourcesAndCommands)
{
    Missions m;
    // The sources become short words in the list: reddit names get r/ in front, hn becomes HN, and
    // mine reads "your calendar and mail". Each satellite is named before its sources.
    const QJsonArray satellites{
        QJsonObject{{"name", "Scout"}, {"sources", QJsonObject{{"reddit", QJsonArray{"rust", "cpp"}}, {"hn", "top"}}}},
        QJsonObject{{"name", "Mail"}, {"sources", QJsonObject{{"mine", true}, {"track", QJsonArray{"9400"}}}}}};
    m.data.mission("mission-watcher", {{"title", "Price watch"}, {"kind", "watch"}, {"sources", QJsonObject{{"web", QJsonArray{"a", "b"}}}}})
        .mission("mission-team", {{"title", "Team"}, {"satellites", satellites}})
        .mission("mission-once", {{"title", "Once"}, {"kind", "task"}})
        .mission("mission-old", {{"title", "Old"}, {"kind", "heartbeat"}})
        .agentFile("mission-old", "done", "");
    // A run's id is its start time, and the age comes from it: 10:00 against the fixed 12:00 gives
    // 2 hours, 3 October against 5 October gives 2 days.
    m.data.run("mission-watcher", "20261005-100000").report("check");
    m.data.run("mission-team", "20261003-120000").report("report");
    m.data.run("mission-old", "20261004-120000").report("report");
    m.store.refresh();
    // A mission without a kind shows as a routine. A watch speaks of its last check, others of
    // their last pull, and a finished mission says "complete" in place of an age. Commands use the
    // name without its "mission-" part.
    const QHash<QString, QString> blocks{
        {"mission-old", "📌 Old (heartbeat) · no schedule · complete\n\n/pull old · /ask old \u2026"},
        {"mission-once", "\u2611\uFE0F Once (task) · no schedule · not run yet\n\n/pull once · /ask once \u2026"},
        {"mission-team", "📌 Team (routine) · no schedule · last pull 2 days ago\nScout: r/rust, r/cpp, HN · Mail: your "
                         "calendar and mail, USPS 9400\n/pull team · /ask team \u2026"},
        {"mission-watcher", "👁 Price watch (watch) · no schedule · last check 2 hr. ago\nweb\n/pull watcher · /ask watcher \u2026"},
    };
    // The blocks follow the store's list order; a finished mission is listed but not counted as up.
    QStringList ordered;
    // A name missing from the table falls back to itself, so the comparison then shows which
    // mission was not expected.
    for (const Agent& a : m.store.allMissions()) ordered << blocks.value(a.name, a.name);
    ASSERT_EQ(ordered.size(), 4);
    // Up are watcher, team and once, which has not run yet; old has a done file and is left out.
    // Only the watcher is a watch.
    EXPECT_EQ(Telegram::missionsList(m.store, now), "🛰 3 up · 1 watching\n\n" + ordered.join("\n\n"));
}

TEST(TelegramMissions, ATypedNameFindsAnExactMatchFirstThenABeginning)
{
    Missions m;
    m.data.mission("mission-ai-agents", {{"title", "AI Agents"}})
        .mission("mission-ai", {{"title", "AI"}})
        .mission("mission-news", {{"title", "Daily digest"}});
    m.store.refresh();
    // Case, spaces and signs are dropped before comparing: "ai ag" becomes "aiag", which begins
    // "aiagents". "ai" begins that too, but the exact match wins. "agents" stands only in the
    // middle, so it finds nothing, and a text with no letters left matches nothing instead of
    // everything.
    const struct {
        const char* typed;
        const char* found;
    } table[] = {
        {"ai", "mission-ai"},        {"AI!", "mission-ai"},         {"ai ag", "mission-ai-agents"},
        {"agents", "none"},          {"news", "mission-news"},      {"News!", "mission-news"},
        {"missionnews", "mission-news"}, {"daily", "mission-news"}, {" !?- ", "none"},
        {"", "none"},
    };
    for (const auto& row : table) EXPECT_EQ(m.named(row.typed), row.found) << row.typed;
}

TEST(TelegramMissions, AShortNameThatBeginsWithTheTypedNameIsFound)
{
    Missions m;
    // The title begins with "AI", so only the name, read without "mission-", can match "agents".
    m.data.mission("mission-agents-weekly", {{"title", "AI Agents"}});
    m.store.refresh();
    EXPECT_EQ(m.named("agents"), "mission-agents-weekly");
    // Letters outside ASCII are lowered and kept; only the hyphen and the space go.
    EXPECT_EQ(Telegram::nameKey("Ünïcode-Ωmega 42"), "ünïcodeωmega42");
}

TEST(TelegramMissions, TheNoteNamesEveryMissionWithItsCommands)
{
    Missions m;
    // The second name has no "mission-" in front, so its commands carry it whole: /pull tracker.
    m.data.mission("mission-news", {{"title", "News"}}).mission("tracker", {{"title", "Parcels"}});
    m.store.refresh();
    const QString note = Telegram::topicsNote(m.store);
    EXPECT_TRUE(note.startsWith("\n\nThe user also has missions (agents that pull their sources on a schedule, watch for "
                                "something, or run once): "));
    EXPECT_TRUE(note.contains("\"News\" (/pull news, /ask news <question>)"));
    EXPECT_TRUE(note.contains("\"Parcels\" (/pull tracker, /ask tracker <question>)"));
    EXPECT_TRUE(note.endsWith(". You can't run them yourself; when a question is really about one, suggest the command."));
}
