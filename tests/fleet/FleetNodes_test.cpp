// The fleet's nodes over a data folder: who wrote each report run, the status
// words, the texts of the last and next runs, what an agent reads and where the
// assistant can be reached.
#include "agents/AgentStore.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Palette.h"
#include "fleet/FleetModel.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"

#include <QDir>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPalette>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

QJsonObject sat(const QString& name, const QJsonObject& sources = {})
{
    return {{"name", name}, {"sources", sources}};
}

// A null pointer leaves the "satellites" key out, while a pointer to an empty array writes it. The
// nodes tell the two apart. Extras go in last, so they can replace the title or the brief.
QJsonObject missionWith(const QJsonArray* satellites, const QJsonObject& extra = {})
{
    QJsonObject o{{"title", "T"}, {"brief", "Watch"}};
    if (satellites) o.insert("satellites", *satellites);
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// The store over the folder once every run folder is read (an event, not a sleep).
void readAll(AgentStore& store, const DataFolder& data)
{
    // Reading is complete once the store holds at least as many runs as there are run folders on
    // disk, for each agent.
    auto complete = [&] {
        for (const QString& name : QDir(data.agents()).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const qsizetype onDisk = QDir(data.runsDir(name)).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
            if (store.runs().value(name).size() < onDisk) return false;
        }
        return true;
    };
    store.refresh();
    // One signal may not cover every folder, so the count is checked again after each. Five
    // seconds without a signal end the wait, and the check below then reports the failure.
    for (int round = 0; round < 100 && !complete(); ++round) {
        QSignalSpy published(&store, &AgentStore::runsChanged);
        if (!published.wait(5000)) break;
    }
    // A failed ASSERT leaves only this helper, not the test that called it, which goes on with
    // whatever the store has read.
    ASSERT_TRUE(complete());
}

// One line per node lets a whole tree be compared at once. The last field is the number of
// children, with "-" for no list as against 0 for an empty one.
QString shape(const FleetNode& n)
{
    return n.id + " | " + n.title + " | " + n.kind + " | " + n.sources + " | " + n.schedule + " | " + n.status + " | " +
           n.lastLabel() + " | " + n.nextLabel() + " | " + (n.children ? QString::number(n.children->size()) : "-");
}

}  // namespace

TEST(FleetNodes, RunsByMemberAndTheWordsOfEachNode)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    Features::set(Feature::missions, true);
    DataFolder data;
    const QJsonArray team{sat("scout", {{"reddit", QJsonArray{"ClaudeAI"}}}), sat("ed")};
    data.mission("mission-team", missionWith(&team, {{"schedule", QJsonObject{{"dailyAt", "08:00"}}}}));
    // The newest run of the team, but scout's own: an hour before the clock's 10:00. It has not
    // been seen, so scout reads "waiting".
    data.run("mission-team", "20260311-090000").report("pull").satellite("scout");
    // White space alone names nobody, yet it is no lead run either.
    data.run("mission-team", "20260311-085000").report("pull").file("satellite", " \n\t\n");
    // The only run here that belongs to the lead. Though a day older than scout's, it decides the
    // mission's status, "working", while the last run shown for the mission is a later one, "1
    // hour ago".
    data.run("mission-team", "20260310-080000").report("pull").status("working");
    data.run("mission-team", "20260309-080000").report("pull").status("died").satellite("ed");

    // The lead has no report: the newest member run decides, and it was seen.
    const QJsonArray one{sat("a")};
    data.mission("mission-pair", missionWith(&one));
    data.run("mission-pair", "20260310-100000").report("pull").seen().file("satellite", "a\n");

    const QJsonArray none;
    // With an empty member list the node shows the mission's own sources rather than "lead + 0
    // agents", and it still has a child list, of size 0.
    data.mission("mission-empty", missionWith(&none, {{"sources", QJsonObject{{"hn", "AI agents"}}}}));

    const QJsonArray m{sat("m")};
    // The "done" file makes the mission "complete" and replaces its next run too, despite the
    // hourly schedule. The member keeps the status of its own run.
    data.mission("mission-done", missionWith(&m, {{"schedule", QJsonObject{{"everyHours", 1}}}}))
        .agentFile("mission-done", "done", "paused\n");
    data.run("mission-done", "20260311-093000").report("pull").status("stopped").satellite("m");

    // Without a member list the node has no children at all, shown as "-" at the end of its line.
    data.mission("mission-solo", missionWith(nullptr, {{"kind", "watch"}}));
    data.run("mission-solo", "20260311-095000").report("check").status("error");

    AgentStore store(data.path(), TestHome::path() + "/no-engine");
    readAll(store, data);
    // The nodes come back in order of their ids, not in the order in which the missions were
    // written above; the expected list and the first and last lookups below rely on that.
    const QList<FleetNode> nodes = FleetModel::nodes(store);

    QStringList shapes;
    for (const FleetNode& n : nodes) {
        shapes << shape(n);
        if (n.children)
            for (const FleetNode& c : *n.children) shapes << "  " + shape(c) + " | " + c.satellite.value_or("-");
    }
    // The schedule texts are taken from the decoded missions, so this test does not depend on how
    // a schedule is worded.
    const QString daily = data.record("mission-team").mission->schedule->label();
    const QString hourly = data.record("mission-done").mission->schedule->label();
    const QStringList expected{
        "mission-done | T | Routine | lead + 1 agents | " + hourly + " | complete | 30 minutes ago | complete | 1",
        "  mission-done/m | m | Agent | the web |  | done | 30 minutes ago | manual | - | m",
        "mission-empty | T | Routine | HN “AI agents” | manual | idle | never | manual | 0",
        "mission-pair | T | Routine | lead + 1 agents | manual | done | yesterday | manual | 1",
        "  mission-pair/a | a | Agent | the web |  | done | yesterday | manual | - | a",
        "mission-solo | T | Watch | the web | manual | error | 10 minutes ago | manual | -",
        "mission-team | T | Routine | lead + 2 agents | " + daily + " | working | 1 hour ago | in 22 hours | 2",
        "  mission-team/scout | scout | Agent | r/ClaudeAI |  | waiting | 1 hour ago | manual | - | scout",
        "  mission-team/ed | ed | Agent | the web |  | error | 2 days ago | manual | - | ed",
    };
    EXPECT_EQ(shapes, expected);
    // The next run is the mission's: a pull has started since today's slot.
    EXPECT_EQ(nodes.last().next, QDateTime(QDate(2026, 3, 12), QTime(8, 0)));
    // The first node is the finished mission, which has no next time at all, not just a label that
    // hides it.
    EXPECT_EQ(nodes.first().next, std::nullopt);
}

TEST(FleetNodes, StatusWordsAndTheirColours)
{
    // Inside a TEST body the plain name `Run` would find the method of that name in gtest's Test
    // class, so the type is written `::Run`.
    auto run = [](const QString& status, bool seen) {
        ::Run r;
        r.id = "20260311-090000";
        r.status = status;
        r.seen = seen;
        return std::optional<::Run>(r);
    };
    struct Case {
        std::optional<::Run> run;
        bool done;
        QString word;
        QColor color;
    };
    const QColor secondary = Palette::secondary();
    // The done flag wins even over a run still working. Having been seen matters to a finished
    // run: unseen it is "waiting", seen it is "done". A stopped run is "done" without being seen,
    // and "died" shares the word and the colour of "error".
    const QList<Case> cases{
        {run("working", false), true, "complete", Palette::system(Palette::System::green)},
        {std::nullopt, false, "idle", secondary},
        {run("working", true), false, "working", Palette::working()},
        {run("error", true), false, "error", Palette::system(Palette::System::red)},
        {run("died", false), false, "error", Palette::system(Palette::System::red)},
        {run("done", false), false, "waiting", QGuiApplication::palette().color(QPalette::Highlight)},
        {run("done", true), false, "done", secondary},
        {run("stopped", false), false, "done", secondary},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FleetModel::status(c.run, c.done), c.word) << (c.run ? c.run->status : QString("none")).toStdString();
        EXPECT_EQ(FleetNode::color(c.word), c.color) << c.word.toStdString();
    }
}

TEST(FleetNodes, NextLabelSaysDueAndFutureRuns)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 11), QTime(10, 0)));
    FleetNode node;
    node.status = "idle";
    node.next = QDateTime(QDate(2026, 3, 11), QTime(9, 0));
    EXPECT_EQ(node.nextLabel(), "due");
    node.next = QDateTime(QDate(2026, 3, 11), QTime(13, 0));
    EXPECT_EQ(node.nextLabel(), "in 3 hours");
    // Exactly 48 hours ahead, where the label counts in days instead of hours.
    node.next = QDateTime(QDate(2026, 3, 13), QTime(10, 0));
    EXPECT_EQ(node.nextLabel(), "in 2 days");
    // The status wins over a time that still lies ahead.
    node.status = "complete";
    EXPECT_EQ(node.nextLabel(), "complete");
}

TEST(FleetNodes, SourcesLabelIsTheAgentsOne)
{
    auto sources = [](const QJsonObject& o) {
        // The title and the brief are there so that the mission decodes; the result is
        // dereferenced without a check.
        return Mission::decode(QJsonObject{{"title", "T"}, {"brief", "B"}, {"sources", o}})->sources;
    };
    // A web entry that is an address is cut to its host, while other words are quoted as a search.
    // With no sources at all the agent reads "the web".
    const QList<std::pair<QJsonObject, QString>> cases{
        {{{"reddit", QJsonArray{"ClaudeAI"}}, {"hn", "AI agents"}}, "r/ClaudeAI, HN “AI agents”"},
        {{{"web", QJsonArray{"https://example.com/news?x=1"}}}, "example.com"},
        {{{"web", QJsonArray{"claude news"}}}, "web “claude news”"},
        {{{"track", QJsonArray{"9400"}}}, "USPS 9400"},
        {{{"mine", true}}, "calendar + mail"},
        {{}, "the web"},
    };
    for (const auto& [o, text] : cases) EXPECT_EQ(FleetModel::sourcesLabel(sources(o)), text);
}

TEST(FleetNodes, ChannelsFollowTheBridgeAndThePhone)
{
    struct Case {
        std::optional<Telegram::StandIn> bridge;
        bool phone;
        QString text;
    };
    // The bridge's flag decides whether Telegram is listed, so a bot name with the flag off shows
    // nothing. A bridge that is on without a name is listed without the "@" part.
    const QList<Case> cases{
        {Telegram::StandIn{true, QString("bot")}, true, "Computer · Telegram @bot · Phone"},
        {Telegram::StandIn{true, std::nullopt}, false, "Computer · Telegram"},
        {Telegram::StandIn{false, QString("bot")}, true, "Computer · Phone"},
        {std::nullopt, false, "Computer"},
    };
    for (const Case& c : cases) {
        // Both settings are replaced in every round, so no case inherits the bridge or the phone
        // of the one before it.
        Telegram::setStandInForTesting(c.bridge);
        Features::set(Feature::phone, c.phone);
        EXPECT_EQ(FleetModel::channels(), c.text);
    }
    // Takes the bridge back out so that it does not outlive this test, then checks that without it
    // Telegram is off and has no bot name.
    Telegram::setStandInForTesting(std::nullopt);
    EXPECT_FALSE(Telegram::enabled());
    EXPECT_EQ(Telegram::botName(), std::nullopt);
}
