// The answers derived from the store's state: unread runs, missions in flight,
// circles, conversations, team objectives and mission folder names.
#include "agents/AgentStore.h"
#include "agents/FileStamp.h"
#include "agents/TeamsFile.h"
#include "agents/StoreViews.h"
#include "app/Mirel.h"
#include "base/Files.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

RunRecord turn(const QString& id, std::optional<QString> resume, std::optional<QString> session,
               std::optional<QString> kind = std::nullopt)
{
    RunRecord r;
    r.id = id;
    r.setDir("/runs/" + id);
    r.status = "done";
    r.resume = std::move(resume);
    r.sessionID = std::move(session);
    r.kind = std::move(kind);
    return r;
}

QStringList shape(const QList<Conversation>& conversations)
{
    QStringList out;
    for (const Conversation& c : conversations) {
        QStringList turns;
        for (const RunRecord& t : c.turns) turns << t.id;
        out << c.id + ": " + turns.join(" ");
    }
    return out;
}

}  // namespace

TEST(StoreViews, ConversationsGroupTurnsByTheSessionTheyResume)
{
    // The example of the design: r1 roots s1, r2 resumes it, r3 stands alone,
    // r4 resumes a session no turn roots.
    const QList<RunRecord> runs{
        turn("r4", "s7", std::nullopt),
        turn("r3", std::nullopt, std::nullopt),
        turn("r2", "s1", "s1"),
        turn("r1", std::nullopt, "s1"),
        turn("r0", std::nullopt, "s9", "pull"),  // reports are no turns
        turn("r5", std::nullopt, "s8", "check"),
    };
    EXPECT_EQ(shape(StoreViews::conversationsOf(runs)), (QStringList{"s7: r4", "r3: r3", "r1: r1 r2"}));

    // A follow-up that kept the root's session id carries the thread; one that
    // did not makes its follow-ups start a thread named after the resumed session.
    const QList<RunRecord> chain{
        turn("a1", std::nullopt, "s1", "chat"),
        turn("a2", "s1", "s2"),
        turn("a3", "s2", "s3"),
        turn("a4", "s1", "s1"),
        // A later root of the same session takes the threads resumed after it.
        turn("b1", std::nullopt, "s1"),
        turn("b2", "s1", std::nullopt),
    };
    EXPECT_EQ(shape(StoreViews::conversationsOf(chain)), (QStringList{"b1: a2 a4 b1 b2", "s2: a3", "a1: a1"}));
    EXPECT_TRUE(StoreViews::conversationsOf({}).isEmpty());
}

TEST(StoreViews, Slug)
{
    const struct {
        const char* title;
        const char* slug;
    } table[] = {
        {"Morning News!", "mission-morning-news"},
        {"Weekly AI Digest 2.0", "mission-weekly-ai-digest-2-0"},
        {"", "mission-"},
        {"!!! ...", "mission-"},
        {"  Café  Déjà-vu ", "mission-café-déjà-vu"},
        {"Новости дня", "mission-новости-дня"},
        {"東京 ニュース", "mission-東京-ニュース"},
        {"e\xcc\x81t\xc3\xa9 \xf0\x9f\x98\x80 fun", "mission-e\xcc\x81t\xc3\xa9-fun"},  // a combining mark stays, an emoji cuts
        {"../../etc", "mission-etc"},
        {"\xf0\x90\x90\x80\xf0\x90\x90\x81", "mission-\xf0\x90\x90\xa8\xf0\x90\x90\xa9"},  // letters beyond the basic plane
    };
    for (const auto& row : table)
        EXPECT_EQ(StoreViews::slug(QString::fromUtf8(row.title)), QString::fromUtf8(row.slug)) << row.title;
}

TEST(StoreViews, TeamObjective)
{
    const QString file = TeamsFile::editionFile();
    EXPECT_EQ(file, TestHome::dataFolder() + "/teams.json");
    const struct {
        std::optional<QByteArray> bytes;
        const char* team;
        const char* objective;
    } table[] = {
        {std::nullopt, "Research", ""},
        {QByteArray("{\"Research\": {\"objective\": \"Watch competitors\"}, \"Ops\": {}}"), "Research", "Watch competitors"},
        {QByteArray("{\"Research\": {\"objective\": \"Watch competitors\"}, \"Ops\": {}}"), "Ops", ""},
        {QByteArray("{\"Research\": {\"objective\": \"Watch competitors\"}}"), "Nobody", ""},
        {QByteArray("{\"Research\": {\"objective\": \"Watch\", \"note\": \"x\"}}"), "Research", "Watch"},
        // One team holding a number spoils every team.
        {QByteArray("{\"Research\": {\"objective\": \"Watch\"}, \"Ops\": {\"objective\": 3}}"), "Research", ""},
        {QByteArray("{\"Research\": {\"objective\": \"Watch\"}, \"Ops\": \"text\"}"), "Research", ""},
        {QByteArray("[{\"Research\": {\"objective\": \"Watch\"}}]"), "Research", ""},
        {QByteArray("{ not json"), "Research", ""},
        {QByteArray(""), "Research", ""},
    };
    for (const auto& row : table) {
        QFile::remove(file);
        if (row.bytes) {
            ASSERT_TRUE(Files::writeAtomic(file, *row.bytes));
        }
        EXPECT_EQ(TeamsFile::objective(TeamsFile::editionFile(), row.team), QString::fromUtf8(row.objective))
            << row.bytes.value_or("(none)").toStdString() << " " << row.team;
    }
}

TEST(StoreViews, UnreadWaitingAndWorking)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.agent("helper");
    data.mission("mission-team", {{"title", "Team News"}});
    data.mission("mission-old", {{"title", "Old"}}).agentFile("mission-old", "archived", "");
    data.agent("secret").agentFile("secret", "agent.json", "{\"hidden\": true}");
    data.run("chat", "20261003-080000").status("done");
    data.run("chat", "20261003-090000").status("done").seen();
    data.run("chat", "20261003-100000").status("died");
    data.run("helper", "20261003-083000").status("working");
    data.run("mission-team", "20261003-070000").report("pull");
    data.run("mission-team", "20261003-095000").report("pull").satellite("scout");  // a member's report
    data.run("mission-team", "20261003-095500").report("pull").satellite("");       // an empty file is readable
    data.run("mission-old", "20261003-110000").report("pull");
    data.run("secret", "20261003-120000").status("done");
    data.run("secret", "20261003-121000").status("working");
    AgentStore store(data.path(), engine.path());
    const Agent chat = *store.views().agentNamed("chat");
    const Agent helper = *store.views().agentNamed("helper");
    const Agent team = *store.views().agentNamed("mission-team");

    EXPECT_EQ(store.views().unread(chat), 1);
    EXPECT_TRUE(store.views().waiting(chat));
    EXPECT_FALSE(store.views().working(chat));
    EXPECT_TRUE(store.views().working(helper));
    EXPECT_FALSE(store.views().waiting(helper));
    EXPECT_EQ(store.views().unread(helper), 0);
    // Members' reports make the mission waiting, never unread.
    EXPECT_EQ(store.views().unread(team), 1);
    EXPECT_TRUE(store.views().waiting(team));
    EXPECT_EQ(store.views().unread(data.record("nobody")), 0);
    EXPECT_TRUE(store.views().anyWorking());

    QStringList unread;
    for (const StoreViews::Unread& u : store.views().unreadRuns()) unread << u.agent + "|" + u.title + "|" + u.run.id;
    // Newest first; archived and hidden agents left out.
    EXPECT_EQ(unread, (QStringList{"chat|" + Mirel::name() + "|20261003-080000", "mission-team|Team News|20261003-070000"}));

    // A name that no agent answers to keeps its folder name as title.
    RunTable table = store.runs();
    table.insert("stranger", {data.run("stranger", "20261003-130000").status("done").read().value()});
    store.setRuns(table);
    EXPECT_EQ(store.views().unreadRuns().first().title, "stranger");
    EXPECT_EQ(store.views().unreadRuns().first().run.dir(), data.runsDir("stranger") + "/20261003-130000");

    // Only working runs count for anyWorking.
    data.run("helper", "20261003-083000").status("done");
    data.run("secret", "20261003-121000").status("done");
    store.refresh();
    EXPECT_FALSE(store.views().anyWorking());
}

TEST(StoreViews, MissionsInFlightAndCircles)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.mission("mission-a", {{"title", "A"}, {"circle", "Research"}});
    data.mission("mission-b", {{"title", "B"}, {"kind", "watch"}, {"circle", "Ops"}});
    data.mission("mission-c", {{"title", "C"}, {"kind", "watch"}, {"circle", "Research"}});
    data.mission("mission-d", {{"title", "D"}, {"kind", "task"}, {"circle", ""}});
    data.mission("mission-e", {{"title", "E"}, {"kind", "watch"}, {"circle", "Archive"}}).agentFile("mission-e", "archived", "");
    data.agentFile("mission-c", "done", "paused\n");
    AgentStore store(data.path(), engine.path());

    EXPECT_EQ(store.views().inFlight(), (StoreViews::InFlight{3, 1}));
    EXPECT_EQ(store.views().circles(), (QStringList{"Ops", "Research"}));
    EXPECT_EQ(store.views().chatAgent()->name, "chat");
    QStringList missions;
    for (const Agent& a : store.missions()) missions << a.name;
    EXPECT_EQ(missions, (QStringList{"mission-a", "mission-b", "mission-c", "mission-d"}));

    // The marker is read at every call.
    QFile::remove(data.agentDir("mission-c") + "/done");
    EXPECT_EQ(store.views().inFlight(), (StoreViews::InFlight{4, 2}));
}

TEST(StoreViews, AgentNamedLooksInListedThenMissionsThenArchived)
{
    Agent listed{"x", "a", "", "/listed", std::nullopt};
    Agent mission{"x", "b", "", "/mission", Mission{}};
    Agent archived{"y", "c", "", "/archived", Mission{}};
    QList<Agent> agents{listed};
    QList<Agent> allMissions{mission};
    QList<Agent> archivedList{archived};
    QSet<QString> tileless;
    RunTable runs;
    const StoreViews views(agents, allMissions, archivedList, tileless, runs);
    EXPECT_EQ(views.agentNamed("x")->dir, "/listed");
    agents.clear();
    EXPECT_EQ(views.agentNamed("x")->dir, "/mission");
    EXPECT_EQ(views.agentNamed("y")->dir, "/archived");
    EXPECT_FALSE(views.agentNamed("z"));
    EXPECT_FALSE(views.chatAgent());
}

// The dock asks for the unread runs at every refresh of the store: a finished run's
// folder is asked for its member's `satellite` file once, not at each refresh.
TEST(StoreViews, AFinishedRunIsAskedForItsSatelliteFileOnce)
{
    EngineRoot engine;
    DataFolder data;
    data.mission("mission-team", {{"title", "Team News"}});
    for (int i = 0; i < 12; ++i) data.run("mission-team", QString("20261003-0%1000").arg(i + 10)).report("pull");
    data.run("mission-team", "20261003-230000").report("pull").satellite("scout");
    data.run("mission-team", "20261003-231000").report("pull").seen();
    AgentStore store(data.path(), engine.path());
    const QList<StoreViews::Unread> first = store.views().unreadRuns();
    ASSERT_EQ(first.size(), 12);
    for (int round = 0; round < 3; ++round) {
        const qint64 before = FileStamp::taken();
        EXPECT_EQ(store.views().unreadRuns(), first);
        EXPECT_EQ(store.views().unread(*store.views().agentNamed("mission-team")), 12);
        EXPECT_EQ(FileStamp::taken() - before, 0);
    }
}

// The store's first read, off the main thread, asks the unread runs' folders for their
// `satellite` file: the dock's first unread list, made before its first frame, asks none.
TEST(StoreViews, TheFirstReadAsksForSatelliteFilesAhead)
{
    EngineRoot engine;
    DataFolder data;
    data.mission("mission-team", {{"title", "Team News"}});
    for (int i = 0; i < 6; ++i) data.run("mission-team", QString("20261003-0%1000").arg(i + 10)).report("pull");
    data.run("mission-team", "20261003-230000").report("pull").satellite("scout");
    AgentStore store(data.path(), engine.path(), nullptr, AgentStore::FirstRead::later);
    ASSERT_TRUE(store.publishFirstReadWithin(30000));
    const qint64 before = FileStamp::taken();
    EXPECT_EQ(store.views().unreadRuns().size(), 6);
    EXPECT_EQ(FileStamp::taken() - before, 0);
}
