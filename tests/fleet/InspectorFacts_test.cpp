// The agent inspector's texts over real folders: whose runs a card counts,
// what it says of the agent, its tools and its history.
#include "fleet/InspectorFacts.h"

#include "agents/AgentStore.h"
#include "app/AppName.h"
#include "app/Fuel.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Run ids carry wall-clock times, and the ages below are counted from this local moment: a run at
// 07:00 is "3 hours ago" at 10:00.
const QDateTime now(QDate(2026, 3, 11), QTime(10, 0), Qt::LocalTime);

QStringList ids(const QList<Run>& runs)
{
    QStringList out;
    for (const Run& r : runs) out << r.id;
    return out;
}

}  // namespace

TEST(InspectorFacts, EachAgentCountsItsOwnRuns)
{
    FakeClock clock(now);
    EngineRoot engine;
    ChatData data;
    data.mission("mission-t", QJsonObject{{"title", "Research desk"},
                                          {"satellites", QJsonArray{ChatData::satellite("scout"),
                                                                    ChatData::satellite("writer")}}});
    // The two numbers are the run's cost in dollars and its tokens, which the history line adds up
    // for one agent at a time.
    data.run("mission-t", "20260311-080000").report("report", 0.25, 1000);
    data.run("mission-t", "20260311-070000").report("pull", 0.5, 2000).satellite("scout");  // ends in a newline
    // The same member written without a line break. Both forms must count as scout's, so names are
    // compared after trimming.
    data.run("mission-t", "20260310-070000").report("pull", 0.5, 500).file("satellite", "scout");
    data.run("mission-t", "20260310-060000").report("pull").satellite("writer");
    data.run("mission-t", "20260309-060000").report("pull").file("satellite", "  \n");  // a member's, nobody's
    // The capital letter makes this a different name, so the run is missing from scout's list.
    data.run("mission-t", "20260309-050000").report("pull").file("satellite", "Scout");
    AgentStore& store = data.store();
    const std::optional<Agent> agent = store.views().agentNamed("mission-t");
    // The agent is dereferenced on the next line, so the test has to stop here if it was not
    // found.
    ASSERT_TRUE(agent);
    const QList<::Run> pulls = store.missionState().pulls(*agent);

    struct Case {
        std::optional<QString> member;
        // Expected ids run from newest to oldest. The lead's list holds only the run without a
        // satellite file: a file of white space keeps a run out of the lead's list as well as the
        // members'.
        QStringList runs;
    } cases[] = {
        {std::nullopt, {"20260311-080000"}},
        {"scout", {"20260311-070000", "20260310-070000"}},
        {"writer", {"20260310-060000"}},
        {"nobody", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ids(InspectorFacts::runs(pulls, c.member)), c.runs) << c.member.value_or("lead").toStdString();

    // With no unit stored the fuel is given in tokens: scout's two runs make 2000 + 500, shown as
    // 2.5k.
    Defaults::shared().remove(Fuel::unitKey);
    EXPECT_EQ(InspectorFacts::history(InspectorFacts::runs(pulls, "scout"), now),
              "2 runs · last 3 hours ago · fuel 2.5k tokens");
    // The same two runs in dollars: 0.50 + 0.50 = $1.00.
    Defaults::shared().set(Fuel::unitKey, "api");
    EXPECT_EQ(InspectorFacts::history(InspectorFacts::runs(pulls, "scout"), now),
              "2 runs · last 3 hours ago · fuel $1.00 at API prices");
    EXPECT_EQ(InspectorFacts::history({}, now), "0 runs · last never · fuel $0.00 at API prices");
    // Clears the stored unit again, which also leaves the default in place for whatever reads it
    // after this test.
    Defaults::shared().remove(Fuel::unitKey);
    EXPECT_EQ(InspectorFacts::history({}, now), "0 runs · last never · fuel 0 tokens");
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(InspectorFacts, ToolsComeFromAgentJson)
{
    ChatData data;
    data.mission("mission-a", QJsonObject{{"title", "A"}});
    // A server is listed with the app's name in brackets, while a built-in tool stands alone. The
    // name is asked for here so that the expected texts follow it.
    const QString app = AppName::shown();
    // A file that is absent, is not JSON or is not an object gives an empty text. Within an
    // object, bad parts are dropped one by one: "tools" as a string goes entirely, while "mcp"
    // loses the 3 and keeps "mail".
    struct Case {
        const char* what;
        std::optional<QByteArray> file;
        QString tools;
    } cases[] = {
        {"missing", std::nullopt, ""},
        {"an array", "[\"Read\"]", ""},
        {"not JSON", "tools: Read", ""},
        {"a tool and a server", R"({"tools": ["WebSearch"], "mcp": ["calendar"]})", "WebSearch, calendar (" + app + ")"},
        {"wrong types are left out", R"({"tools": "Read", "mcp": ["mail", 3]})", "mail (" + app + ")"},
    };
    for (const Case& c : cases) {
        // The cases share one agent folder, so the file of the previous case is removed first; a
        // case without a file would otherwise read the old one.
        QFile::remove(data.agentDir("mission-a") + "/agent.json");
        if (c.file) data.agentFile("mission-a", "agent.json", *c.file);
        EXPECT_EQ(InspectorFacts::tools(data.record("mission-a")), c.tools) << c.what;
    }
}

TEST(InspectorFacts, WhatTheCardSaysOfTheAgent)
{
    const auto satellite = [](const QString& name, const QJsonObject& sources = {}) {
        return ChatData::satellite(name, {{"sources", sources}});
    };
    // The order matters: a member's colour is picked by its place in the team, so scout gets
    // colour 0 and writer colour 1.
    const QJsonArray team{satellite("scout", {{"reddit", QJsonArray{"ClaudeAI"}}}), satellite("writer")};
    ChatData data;
    data.mission("mission-team", QJsonObject{{"title", "Research desk"}, {"satellites", team}})
        .mission("mission-cmo", QJsonObject{{"title", "Growth"}, {"role", "CMO"}, {"satellites", team}})
        .mission("mission-watch", QJsonObject{{"title", "Price"}, {"kind", "watch"},
                                              {"sources", QJsonObject{{"web", QJsonArray{"https://example.com/x"}}}}})
        .mission("mission-beat", QJsonObject{{"title", "Ping"}, {"kind", "heartbeat"}})
        .agent("notes");
    // The tone is fixed so that both the expected and the actual colours come from the same
    // palette, whatever the desktop's theme.
    const Palette::Tone tone = Palette::Tone::light;
    // A role replaces "lead" in the title and changes the role text, but not the symbol or the
    // colour. A member that is not in the team keeps its name as the title, yet falls back to the
    // lead's sources and the plain member colour. "notes" has no mission, so its title is made
    // from the folder's name.
    struct Case {
        QString agent;
        std::optional<QString> member;
        QString title, subtitle, role, reads, symbol;
        QColor color;
    } cases[] = {
        {"mission-team", std::nullopt, "lead", "in Research desk", "Lead · writes one report from the team's pulls",
         "scout, writer (its team)", "person.2.fill", Palette::lead(tone)},
        {"mission-team", "scout", "scout", "in Research desk",
         "Team agent · pulls its own sources; the lead writes the report", "r/ClaudeAI", "person.fill",
         Palette::agentColors(tone).at(0)},
        {"mission-team", "writer", "writer", "in Research desk",
         "Team agent · pulls its own sources; the lead writes the report", "the web", "person.fill",
         Palette::agentColors(tone).at(1)},
        {"mission-team", "nobody", "nobody", "in Research desk",
         "Team agent · pulls its own sources; the lead writes the report", "scout, writer (its team)", "person.fill",
         Palette::member(tone)},
        {"mission-cmo", std::nullopt, "CMO", "in Growth", "Officer · CMO, reports to you", "scout, writer (its team)",
         "person.2.fill", Palette::lead(tone)},
        {"mission-watch", std::nullopt, "watcher", "in Price", "Watcher · checks until the condition is met",
         "example.com", "person.fill", Palette::watch(tone)},
        {"mission-beat", std::nullopt, "heartbeat", "in Ping", "Heartbeat · one tiny ping to check Claude answers",
         "the web", "person.fill", Palette::colorOfKind(QString("heartbeat"), tone)},
        {"notes", std::nullopt, "agent", "in Notes", "Agent · pulls and reports", "the web", "person.fill",
         Palette::orbit(tone)},
    };
    for (const Case& c : cases) {
        const Agent agent = data.record(c.agent);
        const std::string what = (c.agent + "/" + c.member.value_or("lead")).toStdString();
        EXPECT_EQ(InspectorFacts::title(agent, c.member), c.title) << what;
        // The subtitle takes no member, because the lead and the members all sit in the same
        // mission.
        EXPECT_EQ(InspectorFacts::subtitle(agent), c.subtitle) << what;
        EXPECT_EQ(InspectorFacts::role(agent, c.member), c.role) << what;
        EXPECT_EQ(InspectorFacts::sources(agent, c.member), c.reads) << what;
        EXPECT_EQ(InspectorFacts::symbol(agent, c.member), c.symbol) << what;
        EXPECT_EQ(InspectorFacts::color(agent, c.member, tone), c.color) << what;
    }
}
