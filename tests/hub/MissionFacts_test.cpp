// The "about this mission" panel's facts and the mission's tags as data.
#include "hub/MissionFacts.h"

#include "app/Mirel.h"

#include <gtest/gtest.h>

namespace {

using Row = MissionFacts::Row;

// Passing nullopt gives an agent without a mission. The mission is copied in, so changing it
// afterwards doesn't reach an agent already built.
Agent agentWith(const std::optional<Mission>& mission, const QString& name = "mission-x")
{
    return Agent{name, "sparkles", {}, {}, mission};
}

Mission::Satellite seatMissionFacts(const QString& name)
{
    Mission::Satellite s;
    s.name = name;
    return s;
}

QString value(const QList<Row>& rows, const QString& label, int nth = 0)
{
    for (const Row& r : rows)
        if (r.label == label && nth-- == 0) return r.value;
    return "<none>";
}

// Keeps order and repeats, which matters as two rows can both be labelled "Team".
QStringList labels(const QList<Row>& rows)
{
    QStringList out;
    for (const Row& r : rows) out << r.label;
    return out;
}

}  // namespace

TEST(MissionFacts, AnAgentWithoutAMission)
{
    const Agent agent = agentWith(std::nullopt, "daily notes");
    EXPECT_EQ(MissionFacts::kindText(std::nullopt), "Routine");
    EXPECT_EQ(MissionFacts::teamText(std::nullopt), "");
    // The title is made from the agent's name, each word with a capital; the agent named "chat"
    // instead takes the app's own name.
    EXPECT_EQ(MissionFacts::title(agent), "Daily Notes");
    EXPECT_EQ(MissionFacts::title(agentWith(std::nullopt, "chat")), Mirel::name());
    const QList<Row> rows = MissionFacts::rows(agent, std::nullopt, {}, {}, true);
    EXPECT_EQ(labels(rows), (QStringList{"Runs", "Team", "History"}));
    EXPECT_EQ(value(rows, "Runs"), "when you press ▶");
    EXPECT_EQ(value(rows, "Team"), "one agent");
    // Given a next time, the rows gain "Next" right after "Runs"; without one the row is left out
    // rather than shown empty.
    const QDateTime next(QDate(2026, 3, 11), QTime(8, 0));
    EXPECT_EQ(labels(MissionFacts::rows(agent, next, {}, {}, true)), (QStringList{"Runs", "Next", "Team", "History"}));
}

TEST(MissionFacts, ATeamMissionWithEveryRow)
{
    Mission m;
    m.title = "Scan";
    m.brief = "What changed";
    m.kind = "watch";
    // "Until" needs both the kind "watch" and this text; each is taken away in turn further down.
    m.watch = Mission::Watch{"it drops", {}};
    m.satellites = QList<Mission::Satellite>{seatMissionFacts("alpha"), seatMissionFacts("beta")};
    m.circle = "Research";
    m.objective = "own objective";
    m.role = "editor";
    m.plugins = QStringList{"sales", "crm"};
    const Agent agent = agentWith(m);
    EXPECT_EQ(MissionFacts::teamText(m), "Research");

    // The mission has an objective of its own, but the one passed in for the team goes first.
    const QList<Row> rows = MissionFacts::rows(agent, std::nullopt, {}, "team objective", true);
    EXPECT_EQ(labels(rows), (QStringList{"For", "Until", "Runs", "Team", "Team", "Objective", "Lead's role", "Skills", "History"}));
    // The first "Team" row lists the lead and the members, the second names the circle.
    EXPECT_EQ(value(rows, "Team", 0), "lead + alpha, beta");
    EXPECT_EQ(value(rows, "Team", 1), "Research");
    EXPECT_EQ(value(rows, "Objective"), "team objective");
    // The word "plugin" stays singular and comes once, after the last name.
    EXPECT_EQ(value(rows, "Skills"), "sales, crm plugin");
    // An empty team objective falls back to the mission's own; with neither there is none.
    EXPECT_EQ(value(MissionFacts::rows(agent, std::nullopt, {}, {}, true), "Objective"), "own objective");
    // From here on the mission is changed step by step, and agentWith(m) is called anew each time
    // since the agent above keeps the earlier values.
    m.objective.reset();
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Objective"), "<none>");
    // The circle's row doesn't depend on there being an objective.
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Team", 1), "Research");

    m.plugins = QStringList{"sales"};
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Skills"), "sales plugin");
    // "Until" only for a watch with an until text.
    m.watch = Mission::Watch{"", {}};
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Until"), "<none>");
    m.watch = Mission::Watch{"it drops", {}};
    m.kind = "task";
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Until"), "<none>");
    // An empty list of satellites reads the same as no team, even with the circle still set.
    m.satellites = QList<Mission::Satellite>{};
    EXPECT_EQ(value(MissionFacts::rows(agentWith(m), std::nullopt, {}, {}, true), "Team"), "one agent");
}

TEST(MissionFacts, HistoryInTokensAndInDollars)
{
    MissionState::Worth w;
    w.reports = 4;
    w.read = 3;
    // The cost is cut to cents, 1.234 to $1.23, and 15300 tokens show as 15k without a decimal.
    w.cost = 1.234;
    w.tokens = 15300;
    EXPECT_EQ(MissionFacts::worth(w, false), "4 reports · 3 read · fuel $1.23 at API prices");
    EXPECT_EQ(MissionFacts::worth(w, true), "4 reports · 3 read · fuel 15k tokens");
    // The values stand for reports, read, useful, not useful, cost and tokens, in that order. A
    // single report drops the plural.
    EXPECT_EQ(MissionFacts::worth({1, 1, 0, 0, 0, 15300}, true), "1 report · 1 read · fuel 15k tokens");
    // The last argument picks the unit, false for dollars, and the row carries the same text as
    // worth().
    EXPECT_EQ(value(MissionFacts::rows(agentWith(Mission{}), std::nullopt, w, {}, false), "History"),
              "4 reports · 3 read · fuel $1.23 at API prices");
}
