// The store's refresh over a real engine root and data folder: which folders
// are agents, what is published and when, ended runs, the mode file.
#include "agents/AgentStore.h"
#include "agents/StoreViews.h"
#include "agents/StoreRefresh.h"
#include "app/Features.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <gtest/gtest.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

namespace {

using Listed::ids;
using Listed::names;

void write(const QString& path, const QByteArray& bytes)
{
    // ASSERT_TRUE leaves only this helper: after a failed write the test is marked failed but its
    // body goes on.
    ASSERT_TRUE(Files::writeAtomic(path, bytes)) << path.toStdString();
}

// Every published property's change signal, counted by name.
struct Signals {
    // The map keeps its keys sorted, so changed() lists names alphabetically, whatever order the
    // signals came in. Expected lists in the tests must be written in that order.
    QMap<QString, int> count;
    // Connect this after the store is built, so that the first publication is not counted. The
    // slots hold a pointer to this object, so it must not be copied or moved while the store can
    // still emit.
    explicit Signals(AgentStore& store)
    {
        const QList<std::pair<QString, void (AgentStore::*)()>> all{
            {"agents", &AgentStore::agentsChanged},   {"allMissions", &AgentStore::allMissionsChanged},
            {"archived", &AgentStore::archivedChanged}, {"tileless", &AgentStore::tilelessChanged},
            {"mode", &AgentStore::modeChanged},       {"runs", &AgentStore::runsChanged}};
        // The init capture copies the name into the slot, which runs long after the local list is
        // gone.
        for (const auto& [name, signal] : all) QObject::connect(&store, signal, [this, name = name] { ++count[name]; });
    }
    QStringList changed() const
    {
        QStringList out;
        // A name counted twice is still listed once: the tests ask which properties changed, not
        // how often.
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (it.value()) out << it.key();
        return out;
    }
    void clear() { count.clear(); }
};

// Records what the store reports of ended runs. Batches counts the signals and runs joins their
// contents, so a test can tell two runs reported together from two separate reports.
struct Ended {
    QList<AgentStore::EndedRun> runs;
    int batches = 0;
    QStringList spoken;
    explicit Ended(AgentStore& store)
    {
        QObject::connect(&store, &AgentStore::runsEnded, [this](const QList<AgentStore::EndedRun>& ended) {
            runs += ended;
            ++batches;
        });
        QObject::connect(&store, &AgentStore::speakResult,
                         [this](const QString& text, const QString& id) { spoken << id + ": " + text.trimmed(); });
    }
    // Gives each run as agent/id, for example chat/20261003-080000, in the order reported. Tests
    // use mid(2) on it to look past the runs already checked.
    QStringList pairs() const
    {
        QStringList out;
        for (const auto& [agent, run] : runs) out << agent + "/" + run.id;
        return out;
    }
};

qint64 endedPid()
{
    QProcess p;
    p.start(QStringLiteral("/bin/true"), {});
    p.waitForFinished();
    return p.processId() > 0 ? p.processId() : 999999;
}

// Processes events until `done` holds; fails the test after a generous limit.
template <typename F>
bool refreshWaitUntil(F done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        // Running out of time only returns false, so the caller has to wrap the call in an ASSERT
        // or EXPECT for the test to fail.
        if (limit.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace

TEST(StoreRefresh, FindsAgentsInTheEngineRootAndTheDataFolder)
{
    // Each agent here is one case of choosing between two folders of the same name: chat has a
    // persona in both, helper only in the engine, scout has a data folder without a persona, and
    // zeta exists only in the data folder.
    EngineRoot engine;
    DataFolder data;
    engine.addAgent("chat", "# Chat\n\n> Built in.\n");
    engine.addAgent("helper", "# Helper\n> Helps.\n", QJsonObject{{"icon", "wrench"}});
    engine.addAgent("scout", "# Scout\n> The engine's scout.\n");
    data.agent("chat", "The user's own.");
    // The user's scout has no persona.md: the engine's copy is the agent, its runs are the data folder's.
    data.agentFile("scout", "notes.md", "x");
    data.run("scout", "20261003-090000").status("done");
    data.run("helper", "20261003-080000").status("done");
    data.agent("zeta", "Last.");
    // mission.json without persona.md: no agent, runs not loaded.
    data.missionBytes("ghost", Json::write(QJsonObject{{"title", "Ghost"}}));
    QFile::remove(data.agentDir("ghost") + "/persona.md");
    data.run("ghost", "20261003-070000").status("done");
    // A persona that is no UTF-8 cannot be read: skipped entirely, the engine's copy is not taken instead.
    engine.addAgent("broken", "# Broken\n> Engine.\n");
    // The byte 0xff cannot occur in UTF-8, so decoding this persona fails. The file is there all
    // the same, and that is enough to keep the engine's copy from being used.
    data.agentFile("broken", "persona.md", "> \xff\xfe\n");
    data.run("broken", "20261003-060000").status("done");

    AgentStore store(data.path(), engine.path());

    EXPECT_EQ(names(store.agents()), (QStringList{"chat", "helper", "scout", "zeta"}));
    const auto chat = store.views().agentNamed("chat");
    ASSERT_TRUE(chat);
    // The folder tells which copy was taken: chat is in both places and the data folder's persona
    // wins.
    EXPECT_EQ(chat->dir, data.agentDir("chat"));
    EXPECT_EQ(chat->summary, "The user's own.");
    // The icon an agent gets when no settings file names one.
    EXPECT_EQ(chat->icon, "person.crop.circle");
    const auto helper = store.views().agentNamed("helper");
    ASSERT_TRUE(helper);
    EXPECT_EQ(helper->dir, engine.path() + "/agents/helper");
    EXPECT_EQ(helper->icon, "wrench");
    EXPECT_EQ(helper->summary, "Helps.");
    EXPECT_EQ(store.views().agentNamed("scout")->dir, engine.path() + "/agents/scout");
    EXPECT_EQ(store.views().agentNamed("scout")->summary, "The engine's scout.");

    // Every agent found has an entry, so chat and zeta are keys with empty lists. Ghost and broken
    // have run folders on disk but no entry, because they are no agents.
    EXPECT_EQ(store.runs().keys(), (QStringList{"chat", "helper", "scout", "zeta"}));
    EXPECT_EQ(ids(store.runs().value("scout")), QStringList{"20261003-090000"});
    // The persona comes from the engine root but the runs from the data folder; the two paths of
    // one agent must not be derived from each other.
    EXPECT_EQ(store.runs().value("scout").first().dir(), data.runsDir("scout") + "/20261003-090000");
    EXPECT_EQ(ids(store.runs().value("helper")), QStringList{"20261003-080000"});
    EXPECT_FALSE(store.views().agentNamed("ghost"));
    EXPECT_FALSE(store.views().agentNamed("broken"));
}

TEST(StoreRefresh, SummaryIsTheFirstQuotedLine)
{
    // Only a line that starts with exactly "> " counts, and the rest of it is taken untrimmed. So
    // ">  two spaces " keeps its second and last space, a Windows line keeps its \r, and "> "
    // alone ends the search with an empty summary even when a fuller quoted line follows.
    const struct {
        const char* persona;
        const char* summary;
    } table[] = {
        {"# Name\nNo summary here.\n", ""},
        {">Straight on\n", ""},
        {" > indented\n", ""},
        {"# Name\n\n> Reads the news.\n> Second.\n", "Reads the news."},
        {"> \n> after\n", ""},
        {">  two spaces \n", " two spaces "},
        {"intro\r\n> windows line\r\n", "windows line\r"},
        {"", ""},
    };
    for (const auto& row : table)
        EXPECT_EQ(StoreRefresh::summaryOf(QString::fromUtf8(row.persona)), QString::fromUtf8(row.summary)) << row.persona;
}

TEST(StoreRefresh, AgentSettingsHiddenAndArchived)
{
    EngineRoot engine;
    DataFolder data;
    // Settings of the wrong type or shape count as not given. A number as icon gives the default
    // icon, text that is not JSON and an array both leave the agent listed, and the string "true"
    // does not hide it.
    data.agent("plain").agentFile("plain", "agent.json", "{\"icon\": 7}");
    data.agent("broken").agentFile("broken", "agent.json", "{ not json");
    data.agent("listed").agentFile("listed", "agent.json", "[\"hidden\"]");
    data.agent("almost").agentFile("almost", "agent.json", "{\"hidden\": \"true\", \"icon\": \"star\"}");
    data.agent("secret").agentFile("secret", "agent.json", "{\"hidden\": true}");
    data.run("secret", "20261003-080000").status("working");
    // Only the presence of the archived file counts: here it holds a number, in other tests it is
    // empty, and both archive the mission.
    data.mission("mission-old", {{"title", "Old"}}).agentFile("mission-old", "archived", "1767225600.0");
    data.run("mission-old", "20261003-080000").status("done");
    data.mission("mission-live", {{"title", "Live"}});
    // The marker means nothing without a mission.
    data.agent("keeper").agentFile("keeper", "archived", "");
    // Hidden wins over archived: this mission ends up in tileless and in neither allMissions nor
    // archived.
    data.mission("mission-hidden", {{"title", "Hidden"}})
        .agentFile("mission-hidden", "agent.json", "{\"hidden\": true}")
        .agentFile("mission-hidden", "archived", "");

    AgentStore store(data.path(), engine.path());

    EXPECT_EQ(names(store.agents()), (QStringList{"almost", "broken", "keeper", "listed", "mission-live", "plain"}));
    EXPECT_EQ(store.views().agentNamed("almost")->icon, "star");
    EXPECT_EQ(store.views().agentNamed("plain")->icon, "person.crop.circle");
    EXPECT_EQ(names(store.allMissions()), QStringList{"mission-live"});
    EXPECT_EQ(names(store.archived()), QStringList{"mission-old"});
    EXPECT_EQ(store.tileless(), (QSet<QString>{"secret", "mission-hidden"}));
    // Hidden and archived agents' runs are loaded all the same.
    EXPECT_EQ(ids(store.runs().value("secret")), QStringList{"20261003-080000"});
    EXPECT_EQ(ids(store.runs().value("mission-old")), QStringList{"20261003-080000"});
    // The one working run belongs to the hidden agent, so hidden agents still count as work going
    // on.
    EXPECT_TRUE(store.views().anyWorking());
    // Looking up by name finds listed and archived agents but not hidden ones, so callers must
    // expect an empty answer for a name whose runs are loaded.
    EXPECT_FALSE(store.views().agentNamed("secret"));
    EXPECT_FALSE(store.views().agentNamed("mission-hidden"));
    EXPECT_EQ(store.views().agentNamed("mission-old")->name, "mission-old");
}

TEST(StoreRefresh, MissionsSwitchGatesOnlyTheListedAgents)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.mission("mission-a", {{"title", "A"}, {"circle", "Research"}});
    data.mission("mission-b", {{"title", "B"}, {"kind", "watch"}});
    // Set before the store is built, so that its first read already leaves the missions out of the
    // listed agents.
    Features::set(Feature::missions, false);
    AgentStore store(data.path(), engine.path());

    EXPECT_EQ(names(store.agents()), QStringList{"chat"});
    EXPECT_TRUE(store.missions().isEmpty());
    // The switch filters only agents and missions. The full list, the counts, the circles and the
    // lookup by name go on working from all missions.
    EXPECT_EQ(names(store.allMissions()), (QStringList{"mission-a", "mission-b"}));
    EXPECT_EQ(store.views().inFlight(), (StoreViews::InFlight{2, 1}));
    EXPECT_EQ(store.views().circles(), QStringList{"Research"});
    EXPECT_EQ(store.views().agentNamed("mission-a")->name, "mission-a");

    Signals changes(store);
    Features::set(Feature::missions, true);
    store.refresh();
    // allMissions held both missions before the switch was turned on, so its value is the same and
    // its signal stays silent.
    EXPECT_EQ(changes.changed(), QStringList{"agents"});
    EXPECT_EQ(names(store.agents()), (QStringList{"chat", "mission-a", "mission-b"}));
    EXPECT_EQ(names(store.missions()), (QStringList{"mission-a", "mission-b"}));
}

TEST(StoreRefresh, PublishesOnlyWhatChanged)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.mission("mission-a", {{"title", "A"}});
    data.run("chat", "20261003-080000").status("done");
    AgentStore store(data.path(), engine.path());
    Signals changes(store);

    // Passes over unchanged folders must emit nothing, or everything bound to these properties
    // would update at each refresh.
    store.refresh();
    store.refresh();
    EXPECT_TRUE(changes.changed().isEmpty()) << changes.changed().join(",").toStdString();

    // The steps build on each other and must stay in this order. Run 090000 first appears without
    // a status, then is done, and the seen marker added after that goes unnoticed because a
    // finished run is not read again. Archiving the mission moves it out of agents and allMissions
    // into archived, hence three signals. A mode file of blanks turns focus back into no mode.
    const struct {
        std::function<void()> change;
        QStringList changed;
    } steps[] = {
        {[&] { write(data.path() + "/mode", "focus\n"); }, {"mode"}},
        {[&] { data.run("chat", "20261003-090000"); }, {"runs"}},
        {[&] { data.run("chat", "20261003-090000").status("done"); }, {"runs"}},
        {[&] { data.run("chat", "20261003-090000").seen(); }, {}},  // finished runs come from the cache
        {[&] { data.agent("chat", "Another summary."); }, {"agents"}},
        {[&] { data.agentFile("mission-a", "archived", ""); }, {"agents", "allMissions", "archived"}},
        {[&] { data.agentFile("chat", "agent.json", "{\"hidden\": true}"); }, {"agents", "tileless"}},
        {[&] { write(data.path() + "/mode", "  \n"); }, {"mode"}},
        {[] {}, {}},
    };
    for (const auto& step : steps) {
        // Cleared before the change, so that each row sees only its own signals; the last row
        // changes nothing and expects none.
        changes.clear();
        step.change();
        store.refresh();
        EXPECT_EQ(changes.changed(), step.changed);
    }
    // A marker written by the program drops the run from the cache; then it is read again.
    store.runIndex().drop(data.runsDir("chat") + "/20261003-090000");
    // With the cached run dropped, the pass reads its folder again and finds the seen marker from
    // the fourth step, so runs changes although nothing on disk did.
    changes.clear();
    store.refresh();
    EXPECT_EQ(changes.changed(), QStringList{"runs"});
    EXPECT_TRUE(store.runs().value("chat").first().seen);
}

TEST(StoreRefresh, EndedRunsAreReportedOnce)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.mission("mission-old", {{"title", "Old"}}).agentFile("mission-old", "archived", "");
    data.agent("secret").agentFile("secret", "agent.json", "{\"hidden\": true}");
    // These four are working when the store makes its first read. A run counts as ended when one
    // pass saw it working and a later one finds it finished, so the store must be built before
    // their status changes.
    auto first = data.run("chat", "20261003-080000").status("working");
    auto second = data.run("chat", "20261003-090000").status("working");
    auto archived = data.run("mission-old", "20261003-080000").status("working");
    auto hidden = data.run("secret", "20261003-080000").status("working");
    data.run("chat", "20261003-070000").status("done");  // finished before the store began
    AgentStore store(data.path(), engine.path());
    Ended ended(store);

    store.refresh();
    EXPECT_EQ(ended.batches, 0);

    // Three runs finish before one pass, giving one batch of two: the archived mission's run is
    // reported, the hidden agent's is not.
    first.status("done");
    archived.status("done");
    hidden.status("done");
    data.run("chat", "20261003-100000").status("done");  // appeared finished: never ends
    store.refresh();
    EXPECT_EQ(ended.batches, 1);
    EXPECT_EQ(ended.pairs(), (QStringList{"chat/20261003-080000", "mission-old/20261003-080000"}));

    store.refresh();
    // Without a status file the run's state comes from its process. The process is gone, so the
    // run becomes died, and that counts as an end like done does.
    second.remove("status").pid(endedPid());  // its process is gone: "died"
    store.refresh();
    EXPECT_EQ(ended.batches, 2);
    EXPECT_EQ(ended.pairs().mid(2), QStringList{"chat/20261003-090000"});
    EXPECT_EQ(ended.runs.last().second.status, "died");
    // The dead run was reported by the pass before; a further pass must not report it again.
    store.refresh();
    EXPECT_EQ(ended.batches, 2);
    EXPECT_TRUE(ended.spoken.isEmpty());  // automatic speaking is off until the voice subsystem says otherwise
}

// A run this program started that is already finished when a refresh first reads
// it (the engine wrote its status before naming the folder) counts as ended all
// the same, once; a run that a pass saw working ends through the refresh, once;
// a finished run the program did not start never counts.
TEST(StoreRefresh, ARunOfOursFinishedBeforeAnyPassSawItCountsAsEndedOnce)
{
    EngineRoot engine;
    DataFolder data(TestHome::dataFolder());  // where the engine writes its runs
    data.agent("chat").agent("helper");
    AgentStore store(data.path(), engine.path());
    Ended ended(store);
    // Sets the engine's answer to the next run command, starts it through the store's launcher and
    // handles events until the callback comes. It returns the run id the launcher took from the
    // answer.
    const auto launch = [&](const QJsonObject& answer) {
        engine.script("run", answer);
        std::optional<QString> id;
        // Kept apart from the id, since the callback may come with no id and the wait must end
        // then too.
        bool answered = false;
        store.launcher().vesk({"run", "chat", "hi"}, [&](const std::optional<QString>& runId) {
            id = runId;
            answered = true;
        });
        EXPECT_TRUE(refreshWaitUntil([&] { return answered; }));
        return id;
    };

    EXPECT_EQ(launch(QJsonObject{{"id", "20261003-080000"}, {"result", "Quick"}}), "20261003-080000");
    // No refresh was asked for here: the end is reported by the time the launcher has answered.
    EXPECT_EQ(ended.batches, 1);
    EXPECT_EQ(ended.pairs(), QStringList{"chat/20261003-080000"});
    EXPECT_EQ(ended.runs.first().second.status, "done");
    EXPECT_EQ(ended.runs.first().second.result().value_or("").trimmed(), "Quick");
    data.run("helper", "20261003-090000").status("done");  // not ours
    // The helper's run was already finished when a pass first saw it and was not started by this
    // store, so two passes leave the count at one.
    store.refresh();
    store.refresh();
    EXPECT_EQ(ended.batches, 1);

    // Seen working, then finished before its start was answered: ended by the refresh alone.
    const QString folder = data.runsDir("chat") + "/20261003-100000";
    // Order matters: one pass sees the run working, the next sees it done and reports it, and only
    // then does the launcher learn its id.
    auto seen = data.run("chat", "20261003-100000").status("working");
    store.refresh();
    seen.status("done");
    store.refresh();
    EXPECT_EQ(ended.batches, 2);
    // The answer is only the folder's path on a line of its own; the id is its last part,
    // 20261003-100000. The folder itself was made above.
    EXPECT_EQ(launch(QJsonObject{{"folder", false}, {"stdout", folder + "\n"}}), "20261003-100000");
    store.refresh();
    // Learning the id of a run already reported must not report it a second time.
    EXPECT_EQ(ended.pairs(), (QStringList{"chat/20261003-080000", "chat/20261003-100000"}));

    // Named while still working: the refresh sees it end.
    auto slow = data.run("chat", "20261003-110000").status("working");
    EXPECT_EQ(launch(QJsonObject{{"folder", false}, {"stdout", data.runsDir("chat") + "/20261003-110000\n"}}),
              "20261003-110000");
    // The launcher has named the run but it is still working, so neither the answer nor this pass
    // may count it as ended.
    store.refresh();
    EXPECT_EQ(ended.batches, 2);
    slow.status("done");
    store.refresh();
    store.refresh();
    EXPECT_EQ(ended.pairs().mid(2), QStringList{"chat/20261003-110000"});
    EXPECT_EQ(ended.batches, 3);
}

TEST(StoreRefresh, SpeaksOneFinishedReplyWhenAutomaticSpeakingIsOn)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    // One reply is chosen from seven runs that end together. 080007 drops out because Telegram
    // waits for it, 080006 because it was cancelled, and 080005 to 080003 because of their kind.
    // That leaves 080002 and 080001, of which only one is spoken.
    const struct {
        const char* id;
        const char* kind;  // empty: no kind file
        const char* status;
        bool result;
    } runs[] = {
        {"20261003-080001", "", "done", true},
        {"20261003-080002", "chat", "done", true},
        {"20261003-080003", "voice", "done", true},
        {"20261003-080004", "telegram", "done", true},
        {"20261003-080005", "pull", "done", true},
        {"20261003-080006", "chat", "cancelled", true},
        {"20261003-080007", "chat", "done", true},  // Telegram is answering this one
    };
    QList<DataFolder::RunFolder> folders;
    for (const auto& r : runs) {
        // Written as working first: the store's first read has to see a run going, or its later
        // status would not count as an end.
        auto folder = data.run("chat", r.id).status("working");
        // Looks at the first character, so an empty kind writes no file at all, which is a
        // different case from the kind chat.
        if (*r.kind) folder.kind(r.kind);
        if (r.result) folder.result(QStringLiteral("Answer ") + r.id);
        folders << folder;
    }
    AgentStore store(data.path(), engine.path());
    Ended ended(store);
    bool autoSpeak = true;
    // The function is asked anew rather than its answer kept, so the test can switch speaking off
    // and on by changing the captured variable.
    store.setAutoSpeak([&] { return autoSpeak; });
    store.setTelegramWaiting([] { return QSet<QString>{"20261003-080007"}; });

    // All statuses are written before the one refresh, so the seven ends arrive in a single batch
    // and compete for the one spoken reply.
    for (int i = 0; i < folders.size(); ++i) folders[i].status(runs[i].status);
    store.refresh();
    // The filters apply to speaking only: all seven runs are still reported as ended.
    EXPECT_EQ(ended.runs.size(), 7);
    // Stored newest first, so the last one left is the oldest: 080001, which has no kind.
    EXPECT_EQ(ended.spoken, QStringList{"20261003-080001: Answer 20261003-080001"});

    // Off: nothing spoken. No result: nothing spoken either.
    auto quiet = data.run("chat", "20261003-090000").status("working").result("Quiet");
    auto empty = data.run("chat", "20261003-090001").status("working");
    // Lets a pass see both new runs working before they finish one at a time, each in its own
    // batch. With the first seven that makes three.
    store.refresh();
    autoSpeak = false;
    quiet.status("done");
    store.refresh();
    autoSpeak = true;
    empty.status("done");
    store.refresh();
    EXPECT_EQ(ended.batches, 3);
    // Still the one reply from before: the first run had a result but speaking was off, the second
    // ended with speaking on but had no result.
    EXPECT_EQ(ended.spoken.size(), 1);
}

TEST(StoreRefresh, AnEngineProcessEndingRefreshesTheStore)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    AgentStore store(data.path(), engine.path());
    // Made after the store's first read, so it can show only through another pass.
    data.run("chat", "20261003-080000");
    // Emitted by hand in place of a real process ending. The run is there on the next line without
    // an event loop turn, so the refresh happens inside the signal.
    Q_EMIT store.launcher().ended();
    EXPECT_EQ(ids(store.runs().value("chat")), QStringList{"20261003-080000"});

    // Besides the file system's reports, only a slow safety check.
    EXPECT_GE(store.safetyTimer().interval(), 60 * 1000);
    EXPECT_TRUE(store.safetyTimer().isActive());
    EXPECT_FALSE(store.safetyTimer().isSingleShot());
}

TEST(StoreRefresh, ARefreshAskedForWhilePublishingRunsAfterIt)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.mission("mission-a", {{"title", "A"}});
    AgentStore store(data.path(), engine.path());
    // Guards against a loop: the pass that follows finds the archived list unchanged and so does
    // not emit archivedChanged again. A second emission would make this 2.
    int nested = 0;
    // A slot that changes a folder and refreshes, as an operation would.
    QObject::connect(&store, &AgentStore::archivedChanged, [&] {
        ++nested;
        data.agent("newcomer");
        store.refresh();
        // The slot's own refresh has returned by now without publishing the newcomer, so slots
        // called later in the outer pass do not see lists from two different passes.
        EXPECT_FALSE(store.views().agentNamed("newcomer"));  // not in the middle of the outer pass
    });
    data.agentFile("mission-a", "archived", "");
    // Returns only after the postponed pass has run as well, which is why newcomer is listed on
    // the next lines without another refresh.
    store.refresh();
    EXPECT_EQ(nested, 1);
    EXPECT_EQ(names(store.agents()), (QStringList{"chat", "newcomer"}));
    EXPECT_EQ(names(store.archived()), QStringList{"mission-a"});
}

TEST(StoreRefresh, ModeFile)
{
    EngineRoot engine;
    DataFolder data;
    const QString file = data.path() + "/mode";
    // Blanks are cut from both ends only, so "pirate voice" keeps its inner space. A missing file,
    // an empty one, one of blanks and one that is no UTF-8 all mean no mode.
    const struct {
        std::optional<QByteArray> bytes;  // nothing: no file
        std::optional<QString> mode;
    } table[] = {
        {std::nullopt, std::nullopt},
        {QByteArray(), std::nullopt},
        {QByteArray(" \n\t\r\n  "), std::nullopt},
        {QByteArray("  focus \n"), QString("focus")},
        {QByteArray("pirate voice\n"), QString("pirate voice")},
        {QByteArray("\xff\xfe\n"), std::nullopt},
    };
    for (const auto& row : table) {
        // Removes the last row's file, so that a row without bytes really starts with none. The
        // store is built afresh after that, and each mode comes from a first read.
        QFile::remove(file);
        if (row.bytes) write(file, *row.bytes);
        AgentStore store(data.path(), engine.path());
        EXPECT_EQ(store.mode(), row.mode) << row.bytes.value_or("(none)").toStdString();
    }
}

TEST(StoreRefresh, SetModeWritesPublishesAndLogs)
{
    EngineRoot engine;
    DataFolder data;
    QDir(data.path()).removeRecursively();  // the folder is made when missing
    AgentStore store(data.path(), engine.path());
    QSignalSpy changed(&store, &AgentStore::modeChanged);

    store.setMode(QString("focus"));
    // The new mode is published by setMode itself, before any refresh. The pass after it reads
    // "focus" back from the file, finds the same value and leaves the signal count at 1.
    EXPECT_EQ(store.mode(), QString("focus"));
    EXPECT_EQ(Files::read(store.modeFile()), QByteArray("focus\n"));
    store.refresh();
    EXPECT_EQ(changed.count(), 1);

    store.setMode(std::nullopt);
    EXPECT_EQ(store.mode(), std::nullopt);
    // Clearing the mode keeps the file and writes a lone line end, which reads back as no mode; so
    // the next pass again has nothing to publish.
    EXPECT_EQ(Files::read(store.modeFile()), QByteArray("\n"));
    store.refresh();
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(TestHome::readLog().contains("mode focus\n"));
    EXPECT_TRUE(TestHome::readLog().contains("mode none\n"));
}

TEST(StoreRefresh, OlderRunsOfAFirstLoadArriveLater)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    // More runs than a first load takes, so that 15 are left over for the later read.
    const int count = StoreRefresh::recentRuns + 15;
    QStringList all;
    for (int i = 0; i < count; ++i) {
        const QString id = QString::asprintf("20261003-08%02d00", i);
        auto run = data.run("chat", id).status("done").seen();
        // Ids are made oldest first and put in front, giving the newest-first order in which the
        // store lists runs. So all.last() is the oldest run.
        all.prepend(id);
    }
    // Old runs that matter: one unread and one still going.
    data.run("chat", all.at(count - 2)).remove("seen");
    // This and the unread run are the two oldest, well outside the recent ones, so both depend on
    // the later read.
    auto going = data.run("chat", all.at(count - 1)).status("working");

    AgentStore store(data.path(), engine.path());
    Ended ended(store);
    // Without a cache file from an earlier store, the first load takes just the newest runs; even
    // the unread and the working one are missing until the rest arrive.
    EXPECT_EQ(ids(store.runs().value("chat")), all.mid(0, StoreRefresh::recentRuns));

    // Placed before any events are handled, because the older runs are delivered through the event
    // loop and their signal would otherwise be missed.
    QSignalSpy runsChanged(&store, &AgentStore::runsChanged);
    ASSERT_TRUE(refreshWaitUntil([&] { return store.runs().value("chat").size() == count; }));
    EXPECT_EQ(ids(store.runs().value("chat")), all);
    // The 15 older runs arrive in one publication, not one signal each.
    EXPECT_EQ(runsChanged.count(), 1);
    EXPECT_EQ(store.views().unread(*store.views().agentNamed("chat")), 1);
    EXPECT_TRUE(store.views().working(*store.views().agentNamed("chat")));
    EXPECT_EQ(ended.batches, 0);  // arriving is not ending

    // The late run was taken in as working, so its finish is reported like that of a run from the
    // first load.
    going.status("done");
    store.refresh();
    EXPECT_EQ(ended.pairs(), QStringList{"chat/" + all.last()});
}
