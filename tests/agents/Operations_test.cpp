/*
 * Checks what an action on a mission, run or conversation leaves on disk: mission files, markers,
 * ratings and deleted runs. Each case builds Folders, calls operations and compares files, log
 * lines, refreshes and the calls the engine recorded. A marker is written and refreshed within the
 * call. A save launches mission-init first and refreshes when that child ends, so tests that look
 * beyond the save wait for the launcher's ended signal. Many cases check what has to stay
 * untouched, such as unknown keys, unreadable files and working runs.
 */
#include "agents/EngineContract.h"
#include "agents/EngineLauncher.h"
#include "agents/MarkerTime.h"
#include "agents/Operations.h"
#include "agents/RunIndex.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A plain stand-in for the store's folder name of a new mission.
QString simpleSlug(const QString& title)
{
    static const QRegularExpression cut(QStringLiteral("[^a-z0-9]+"));
    // Skipping empty parts drops what a mark at the end would leave, so "Morning News!" becomes
    // mission-morning-news and not mission-morning-news-.
    return QStringLiteral("mission-") + title.toLower().split(cut, Qt::SkipEmptyParts).join(QLatin1Char('-'));
}

// Operations over the test home's data folder, the stand-in engine and a real
// launcher, with the store's part played by counters.
struct Folders {
    DataFolder data{TestHome::dataFolder()};
    EngineRoot root;
    EngineLauncher launcher{root.path(), {}};
    RunIndex runs;
    int refreshes = 0;
    QStringList listed;               // the agents a refresh lists
    QStringList pulled;
    // -1 means that no pull has happened, while 0 would mean a pull before the first refresh.
    int refreshesBeforePull = -1;
    // Has to come after the members it is built from. hooks() runs at this point, before launched
    // and ended have their values, which works because its lambdas just capture this and are
    // called later.
    Operations ops{data.agents(), root.path(), launcher, runs, hooks()};
    int launched = 0, ended = 0;

    Folders()
    {
        // Drops calls recorded earlier, so callArgs lists just what this case launched.
        QFile::remove(root.path() + "/calls.jsonl");
        QObject::connect(&launcher, &EngineLauncher::aboutToLaunch, [this] { ++launched; });
        QObject::connect(&launcher, &EngineLauncher::ended, [this] { ++ended; });
    }
    // No child outlives its case: the next one starts from empty folders.
    ~Folders()
    {
        // qWaitFor runs the event loop, which the ended signal depends on, for up to 30 s. The
        // folders may be removed only after that, or a late child could write into those of the
        // next case.
        EXPECT_TRUE(QTest::qWaitFor([this] { return ended >= launched; }, 30000));
        QDir(data.agents()).removeRecursively();
    }

    Operations::Hooks hooks()
    {
        Operations::Hooks h;
        h.refresh = [this] { ++refreshes; };
        h.slug = simpleSlug;
        // Answers like a store that knows just the names in listed. An empty result tells save
        // that the mission did not turn up in the refresh.
        h.listed = [this](const QString& name) -> std::optional<Agent> {
            if (!listed.contains(name)) return std::nullopt;
            return data.record(name);
        };
        h.pull = [this](const Agent& agent) {
            // Keeps the number of refreshes at the moment of the pull, so a test can prove the
            // order and not merely that both happened.
            refreshesBeforePull = refreshes;
            pulled << agent.name;
            // Launches a real child, so the pull shows up among the engine's recorded calls.
            launcher.vesk(EngineContract::pull(agent.name));
        };
        return h;
    }

    // Waits on events until the launcher has ended `count` children in all.
    void waitForEngine(QSignalSpy& ended, int count)
    {
        // Counts from the moment the spy was made, so a test has to create it before the operation
        // it waits for.
        EXPECT_TRUE(QTest::qWaitFor([&] { return ended.count() >= count; }, 30000));
    }

    // The replacement text keeps a missing file apart from an empty one. The check for an empty
    // seen marker depends on that.
    QByteArray bytes(const QString& path) const { return Files::read(path).value_or("<missing>"); }
};

// The same title gives the same record and so the same bytes, which lets tests build the expected
// file a second time.
Mission missionTitled(const QString& title)
{
    Mission m;
    m.title = title;
    m.brief = QStringLiteral("Read the news.");
    m.kind = QStringLiteral("orbit");
    return m;
}

}  // namespace

// --- saving -----------------------------------------------------------------------------

TEST(Operations, SaveWritesSortedMissionThenInitsAndRefreshes)
{
    Folders f;
    QSignalSpy ended(&f.launcher, &EngineLauncher::ended);
    const Mission mission = missionTitled("Morning News!");
    f.ops.save(mission);
    const QString file = f.data.agentDir("mission-morning-news") + "/mission.json";
    EXPECT_EQ(f.bytes(file), mission.encode());
    EXPECT_EQ(f.bytes(file), Json::write(mission.toJson()));  // indented, sorted keys
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
    // The mask also covers the set-id and sticky bits, so the mode has to be exactly read and
    // write for the owner.
    EXPECT_EQ(st.st_mode & 07777, 0600u);  // the user's words
    EXPECT_TRUE(TestHome::readLog().contains(" mission saved: mission-morning-news\n"));
    // No events have been handled since the save, so the end of the child cannot have been noticed
    // yet.
    EXPECT_EQ(f.refreshes, 0);  // the refresh waits for the engine
    f.waitForEngine(ended, 1);
    EXPECT_EQ(f.refreshes, 1);
    EXPECT_EQ(f.root.callArgs(), QList<QStringList>({{"mission-init", "mission-morning-news"}}));
}

TEST(Operations, SaveClearsTheStopMarkerUnlessKept)
{
    for (bool keep : {false, true}) {
        // Made anew in each round. Its destructor waits for the child of this save before the next
        // round uses the same folders.
        Folders f;
        f.data.mission("mission-x", missionTitled("X").toJson()).agentFile("mission-x", "done", "paused\n");
        // The third argument asks for a pull and the fourth keeps the stop marker. The mission
        // itself is written either way.
        f.ops.save(missionTitled("X edited"), QStringLiteral("mission-x"), false, keep);
        EXPECT_EQ(QFile::exists(f.data.agentDir("mission-x") + "/done"), keep);
        EXPECT_EQ(Mission::read(f.data.agentDir("mission-x") + "/mission.json")->title, "X edited");
    }
}

TEST(Operations, SaveKeepsKeysItDoesNotKnow)
{
    Folders f;
    f.data.mission("mission-x", QJsonObject{{"title", "X"}, {"brief", "b"}, {"sources", QJsonObject{}}, {"engineNote", 7}});
    // The record passed in does not carry engineNote, so save has to take it from the file on disk
    // before it writes.
    f.ops.save(missionTitled("Y"), QStringLiteral("mission-x"));
    const auto written = Json::readObject(f.data.agentDir("mission-x") + "/mission.json");
    ASSERT_TRUE(written);
    EXPECT_EQ(written->value("engineNote").toInt(), 7);
    EXPECT_EQ(written->value("title").toString(), "Y");
}

TEST(Operations, SavePullsAfterInitOnlyWhenListed)
{
    for (bool listed : {true, false}) {
        Folders f;
        QSignalSpy ended(&f.launcher, &EngineLauncher::ended);
        if (listed) f.listed << "mission-morning-news";
        f.ops.save(missionTitled("Morning News"), std::nullopt, true);
        // Two children when the mission is listed, mission-init and then the pull, otherwise
        // mission-init alone.
        f.waitForEngine(ended, listed ? 2 : 1);
        EXPECT_EQ(f.refreshes, 1);
        if (listed) {
            EXPECT_EQ(f.refreshesBeforePull, 1);  // after mission-init ended and the store was read again
            EXPECT_EQ(f.root.callArgs(), QList<QStringList>({{"mission-init", "mission-morning-news"},
                                                             {"pull", "mission-morning-news"}}));
        } else {
            // A pull was asked for here too, but the hook gave no agent for the name, so there was
            // nothing to pull.
            EXPECT_TRUE(f.pulled.isEmpty());
            EXPECT_EQ(f.root.callArgs(), QList<QStringList>({{"mission-init", "mission-morning-news"}}));
        }
    }
}

TEST(Operations, NewMissionTakesAFreeName)
{
    Folders f;
    const QByteArray first = Json::write(missionTitled("News").toJson());
    f.data.missionBytes("mission-news", first);
    // A built-in agent and a mission in Recently Deleted hold their names too.
    f.root.addAgent("mission-news-3", "# Built in\n");
    f.data.agentFile("_trash/mission-news-4", "mission.json", first);

    QStringList used;
    for (int i = 0; i < 3; ++i) used << f.ops.save(missionTitled("News")).value_or("none");
    // The plain name, 3 and 4 are taken. The first save gets 2, the second has to pass 2, 3 and 4
    // and gets 5, and the third gets 6.
    EXPECT_EQ(used, QStringList({"mission-news-2", "mission-news-5", "mission-news-6"}));
    EXPECT_EQ(QDir(f.data.agents()).entryList({"mission-news*"}, QDir::Dirs, QDir::Name),
              QStringList({"mission-news", "mission-news-2", "mission-news-5", "mission-news-6"}));
    EXPECT_EQ(f.bytes(f.data.agentDir("mission-news") + "/mission.json"), first);
    // The name is held by the engine's own agent, so no folder for it may appear among the user's.
    EXPECT_FALSE(QFile::exists(f.data.agentDir("mission-news-3")));
    EXPECT_TRUE(TestHome::readLog().contains(" mission saved: mission-news-6\n"));
    // A given name is used as it is.
    EXPECT_EQ(f.ops.save(missionTitled("News"), QStringLiteral("mission-news")), "mission-news");
}

TEST(Operations, MissionFileThatCannotBeReadIsNeverOverwritten)
{
    // Three ways to be unreadable: a pipe, which is no regular file, valid JSON that is not an
    // object, and text that breaks off. Replacing any of them would lose what is there.
    struct Case { const char* name; QByteArray bytes; bool pipe; };
    const Case cases[] = {
        {"mission-pipe", {}, true},
        {"mission-array", "[1, 2]", false},
        {"mission-broken", "{\"title\": ", false},
    };
    Folders f;
    QSignalSpy launched(&f.launcher, &EngineLauncher::aboutToLaunch);
    for (const Case& c : cases) {
        const QString name = QString::fromLatin1(c.name);
        // A save that works would clear this marker. It has to survive here, so the marker may go
        // only after the mission is written.
        f.data.agent(name).agentFile(name, "done", "paused\n");
        if (c.pipe)
            f.data.agentPipe(name, "mission.json");
        else
            f.data.agentFile(name, "mission.json", c.bytes);
        EXPECT_EQ(f.ops.save(missionTitled("Fresh"), name), std::nullopt) << c.name;
        const QString file = f.data.agentDir(name) + "/mission.json";
        if (c.pipe)
            EXPECT_FALSE(Files::isFile(file)) << c.name;
        else
            EXPECT_EQ(f.bytes(file), c.bytes) << c.name;
        EXPECT_TRUE(QFile::exists(f.data.agentDir(name) + "/done")) << c.name;
        EXPECT_TRUE(TestHome::readLog().contains(" mission: could not save " + name + "\n")) << c.name;
    }
    EXPECT_EQ(launched.count(), 0);
    EXPECT_EQ(f.refreshes, 0);
}

TEST(Operations, EmptyMissionFileIsReplaced)
{
    Folders f;
    // An empty file holds nothing that could be lost, so it is replaced, unlike the broken one in
    // the test above.
    f.data.agentFile("mission-x", "mission.json", "");
    f.ops.save(missionTitled("X"), QStringLiteral("mission-x"));
    EXPECT_EQ(f.bytes(f.data.agentDir("mission-x") + "/mission.json"), missionTitled("X").encode());
}

TEST(Operations, NamesOutsideTheAgentsFolderAreRefused)
{
    Folders f;
    QSignalSpy launched(&f.launcher, &EngineLauncher::aboutToLaunch);
    // Joined to the agents folder, "" would be the folder itself, ".." and "../escape" lead out of
    // it, and "a/b" lies a level too deep. The checks below look where such files would have
    // landed.
    for (const QString name : {"", "..", "../escape", "a/b"})
        EXPECT_EQ(f.ops.save(missionTitled("X"), name), std::nullopt) << name.toStdString();
    EXPECT_FALSE(QFile::exists(f.data.path() + "/escape"));
    EXPECT_FALSE(QFile::exists(f.data.agents() + "/mission.json"));
    EXPECT_FALSE(QFile::exists(f.data.agentDir("a")));
    EXPECT_EQ(launched.count(), 0);
}

// --- run markers ----------------------------------------------------------------------------

TEST(Operations, MarkSeenMarksOnlyFinishedUnseenRunsAndRereadsThem)
{
    Folders f;
    f.data.run("chat", "20260101-090000").status("done");
    f.data.run("chat", "20260101-090100").status("done").seen();
    f.data.run("chat", "20260101-090200").status("working");
    f.data.run("chat", "20260101-090300").status("died");
    // Newest first: 0 is the died run, 1 the working one, 2 the seen one and 3 the one that is
    // done and unseen.
    const QList<::Run> before = f.runs.load(f.data.runsDir("chat"));  // fills the cache
    ASSERT_EQ(before.size(), 4);

    f.ops.markSeen({before[1], before[2]});  // the seen and the working run: nothing to do
    EXPECT_EQ(f.refreshes, 0);
    EXPECT_FALSE(QFile::exists(before[1].dir() + "/seen"));

    // Just the run at 3 qualifies. The died run gets no marker either, and the whole list costs
    // one refresh.
    f.ops.markSeen(before);
    EXPECT_EQ(f.refreshes, 1);
    QStringList seen;
    // Loads through the same RunIndex that was filled above, so this fails if marking leaves the
    // old entries in its cache.
    for (const ::Run& run : f.runs.load(f.data.runsDir("chat")))
        if (run.seen) seen << run.id;
    EXPECT_EQ(seen, QStringList({"20260101-090100", "20260101-090000"}));
    EXPECT_EQ(f.bytes(f.data.runsDir("chat") + "/20260101-090000/seen"), "");
}

TEST(Operations, RatingKeepsTheLastWord)
{
    Folders f;
    const ::Run run = *f.data.run("mission-x", "20260101-090000").status("done").read();
    f.ops.rate(run, "useful");
    f.ops.rate(run, "not");
    // The second rating replaces the first in the file, while the log keeps both.
    EXPECT_EQ(f.bytes(run.dir() + "/rating"), "not\n");
    EXPECT_EQ(f.refreshes, 2);
    const QString log = TestHome::readLog();
    EXPECT_TRUE(log.contains(" rated 20260101-090000: useful\n"));
    EXPECT_TRUE(log.contains(" rated 20260101-090000: not\n"));
}

TEST(Operations, MarkersAreNotWrittenIntoFoldersThatAreGone)
{
    Folders f;
    ::Run run;
    run.id = "20260101-090000";
    // Run and agent are put together by hand because their folders must not exist. Each call below
    // would have to create a folder to leave its marker.
    run.setDir(f.data.runsDir("gone") + "/" + run.id);
    run.status = "done";
    Agent agent;
    agent.name = "mission-gone";
    agent.dir = f.data.agentDir("mission-gone");
    f.ops.rate(run, "useful");
    f.ops.markSeen({run});
    f.ops.archive(agent);
    f.ops.setActive(agent, false);
    f.ops.setArchived(agent, true);
    EXPECT_FALSE(QFile::exists(f.data.agentDir("gone")));
    EXPECT_FALSE(QFile::exists(agent.dir));
}

TEST(Operations, MarkersFollowNoLinkOutOfTheirFolder)
{
    // What the engine left in a run or agent folder cannot send a marker elsewhere.
    Folders f;
    const QString outside = TestHome::path() + "/outside";
    QDir().mkpath(outside);
    ASSERT_TRUE(Files::writeAtomic(outside + "/kept", "mine\n"));
    const ::Run run = *f.data.run("mission-x", "20260101-090000").status("done").read();
    f.data.mission("mission-x", missionTitled("X").toJson());
    const Agent agent = f.data.record("mission-x");
    auto link = [](const QString& target, const QString& at) {
        ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()), 0) << qPrintable(at);
    };
    // The three links try different ways out. This one points at an existing file, which would be
    // overwritten. The seen link goes into a folder that does not exist, which would be created,
    // and the archived link names a new file in an existing folder.
    link(outside + "/kept", run.dir() + "/rating");
    link(outside + "/made/seen", run.dir() + "/seen");
    link(outside + "/archived", agent.dir + "/archived");
    f.ops.rate(run, "useful");
    f.ops.markSeen({run});
    f.ops.archive(agent);
    EXPECT_EQ(f.bytes(outside + "/kept"), "mine\n");
    // "kept" as the single entry shows that nothing was created through the other two links.
    EXPECT_EQ(QDir(outside).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"kept"});
}

// --- agent markers ------------------------------------------------------------------------------

TEST(Operations, ArchiveWritesTheTimeInItsNumberForm)
{
    // The text is in seconds with up to three decimals. Zeros at the end are cut but one digit
    // stays: 250 ms gives .25, 0 ms gives .0 and 1 ms gives .001.
    struct Case { qint64 ms; const char* text; } cases[] = {
        {1767323045250, "1767323045.25"},
        {1767323045000, "1767323045.0"},
        {1767323045001, "1767323045.001"},
    };
    Folders f;
    f.data.mission("mission-x", missionTitled("X").toJson());
    const Agent agent = f.data.record("mission-x");
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    for (const Case& c : cases) {
        clock.set(QDateTime::fromMSecsSinceEpoch(c.ms, Qt::UTC));
        f.ops.archive(agent);
        EXPECT_EQ(f.bytes(agent.dir + "/archived"), QByteArray(c.text));
        // Reading the text back has to give the same millisecond, so nothing is lost on the way
        // through the decimal number.
        EXPECT_EQ(MarkerTime::parse(QString::fromLatin1(c.text))->toMSecsSinceEpoch(), c.ms);
    }
    f.ops.unarchive(agent);
    EXPECT_FALSE(QFile::exists(agent.dir + "/archived"));
    // Three times archived and once unarchived, with one refresh each.
    EXPECT_EQ(f.refreshes, 4);
}

TEST(Operations, StopMarkers)
{
    enum Op { archiveChat, unarchiveChat, pause, resume };
    // Archiving the chat writes only where no marker stands, so it never ends a pause or vacation.
    // Unarchiving removes a marker only if it reads "archived" once trimmed. Pausing replaces
    // whatever is there, and resuming removes it, even a text that the engine wrote.
    struct Case { std::optional<QByteArray> before; Op op; std::optional<QByteArray> after; } cases[] = {
        {std::nullopt, archiveChat, "archived\n"},
        {"paused\n", archiveChat, "paused\n"},
        {"vacation\n", archiveChat, "vacation\n"},
        {"archived\n", unarchiveChat, std::nullopt},
        {" archived \n\n", unarchiveChat, std::nullopt},
        {"paused\n", unarchiveChat, "paused\n"},
        {std::nullopt, unarchiveChat, std::nullopt},
        {std::nullopt, pause, "paused\n"},
        {"archived\n", pause, "paused\n"},
        {"vacation until 2026-05-01T09:00:00\n", pause, "paused\n"},
        {"vacation\n", resume, std::nullopt},
        {"ended by the engine", resume, std::nullopt},
    };
    Folders f;
    f.data.mission("mission-x", missionTitled("X").toJson());
    const Agent agent = f.data.record("mission-x");
    const QString marker = agent.dir + "/done";
    int i = 0;
    for (const Case& c : cases) {
        // The cases share one folder, so what the last one left has to go before this one sets its
        // own start.
        QFile::remove(marker);
        if (c.before) f.data.agentFile("mission-x", "done", *c.before);
        switch (c.op) {
        case archiveChat: f.ops.setArchived(agent, true); break;
        case unarchiveChat: f.ops.setArchived(agent, false); break;
        case pause: f.ops.setActive(agent, false); break;
        case resume: f.ops.setActive(agent, true); break;
        }
        // Both sides are optional, so a missing marker is compared as missing and not as empty.
        EXPECT_EQ(Files::read(marker), c.after) << "case " << i;
        // One refresh per operation, even where the marker did not change. The counter goes up
        // here, after the message above has used it.
        EXPECT_EQ(f.refreshes, ++i);
    }
}

TEST(Operations, StopMarkerThatCannotBeReadStaysWhenArchivingTheChat)
{
    Folders f;
    // A pipe exists but cannot be read as a marker, so setArchived cannot tell what it says and
    // has to leave it.
    f.data.mission("mission-x", missionTitled("X").toJson()).agentPipe("mission-x", "done");
    f.ops.setArchived(f.data.record("mission-x"), true);
    const QString marker = f.data.agentDir("mission-x") + "/done";
    EXPECT_TRUE(QFileInfo(marker).exists());
    // Still no regular file, so the pipe was not replaced by a newly written marker.
    EXPECT_FALSE(Files::isFile(marker));
}

// --- conversations ---------------------------------------------------------------------------------

TEST(Operations, DeletingAConversationKeepsWorkingTurns)
{
    Folders f;
    f.data.run("chat", "20260101-090000").status("done").sessionID("s1");
    f.data.run("chat", "20260101-090100").status("died").resume("s1");
    f.data.run("chat", "20260101-090200").status("working").resume("s1");
    f.data.run("chat", "20260101-080000").status("done");  // another conversation
    const QList<::Run> runs = f.runs.load(f.data.runsDir("chat"));
    // The loaded list is newest first, so the indexes 2, 1, 0 give the turns oldest first. The run
    // of 08:00 at index 3 stays out.
    Conversation conversation{"20260101-090000", {runs[2], runs[1], runs[0]}};
    f.ops.deleteConversation(conversation);
    EXPECT_EQ(f.refreshes, 1);
    QStringList left;
    for (const ::Run& run : f.runs.load(f.data.runsDir("chat"))) left << run.id;
    // The finished and the died turn are gone. The turn of 09:02 stays because it is still
    // working, and that of 08:00 because it was not part of the conversation.
    EXPECT_EQ(left, QStringList({"20260101-090200", "20260101-080000"}));
    // In the desktop's trash, where the file manager can put them back.
    const QString trash = QDir::homePath() + "/.local/share/Trash/files/";
    // A run folder moves to the trash as a whole, so its input.md is still inside.
    EXPECT_TRUE(QFileInfo(trash + "20260101-090000/input.md").isFile());
    EXPECT_TRUE(QFileInfo(trash + "20260101-090100/input.md").isFile());
}

// --- model and effort ---------------------------------------------------------------------------------

TEST(Operations, ModelAndEffortOfTheMissionOrAMember)
{
    // lead keeps its default values and goes first in the list, so scout is found at index 1
    // below.
    Mission::Satellite lead, scout;
    scout.name = "scout";
    scout.model = "m0";
    scout.effort = "low";
    // An empty text removes the value. A member that the mission does not have changes the
    // mission's own value instead: "nobody" gives the mission opus and leaves scout at m0, and so
    // does "scout" in a mission without members.
    struct Case {
        bool effort;
        bool members;
        std::optional<QString> member;
        QString text;
        std::optional<QString> own;    // the mission's value after
        std::optional<QString> scouts; // the member's value after
    } cases[] = {
        {false, true, std::nullopt, "opus", "opus", "m0"},
        {false, true, "scout", "opus", "base", "opus"},
        {false, true, "nobody", "opus", "opus", "m0"},
        {false, true, "scout", "", "base", std::nullopt},
        {false, false, "scout", "opus", "opus", std::nullopt},
        {false, false, std::nullopt, "", std::nullopt, std::nullopt},
        {true, true, "scout", "high", "base", "high"},
        {true, false, std::nullopt, "", std::nullopt, std::nullopt},
    };
    int i = 0;
    for (const Case& c : cases) {
        Folders f;
        QSignalSpy ended(&f.launcher, &EngineLauncher::ended);
        Mission m = missionTitled("X");
        // Model and effort both start as "base", so a row that expects "base" afterwards says that
        // the mission's own value was left alone.
        m.model = "base";
        m.effort = "base";
        if (c.members) m.satellites = QList<Mission::Satellite>{lead, scout};
        f.data.mission("mission-x", m.toJson()).agentFile("mission-x", "done", "paused\n");
        const Agent agent = f.data.record("mission-x");
        if (c.effort)
            f.ops.setEffort(agent, c.member, c.text);
        else
            f.ops.setModel(agent, c.member, c.text);

        const QString file = agent.dir + "/mission.json";
        const auto after = Mission::read(file);
        ASSERT_TRUE(after) << "case " << i;
        EXPECT_EQ(c.effort ? after->effort : after->model, c.own) << "case " << i;
        // A removed value has to lose its key in the file. An empty text in its place would still
        // count as contained.
        EXPECT_EQ(Json::readObject(file)->contains(c.effort ? "effort" : "model"), bool(c.own)) << "case " << i;
        if (c.members) {
            const Mission::Satellite& s = after->satellites->at(1);
            EXPECT_EQ(c.effort ? s.effort : s.model, c.scouts) << "case " << i;
        }
        EXPECT_EQ(f.bytes(agent.dir + "/done"), "paused\n") << "case " << i;  // neither resumed
        // The launch is recorded by the child itself, so the list of calls is complete only after
        // it has ended.
        f.waitForEngine(ended, 1);
        EXPECT_EQ(f.root.callArgs(), QList<QStringList>({{"mission-init", "mission-x"}}));  // nor pulled
        ++i;
    }
}

TEST(Operations, ChoicesGoTogetherInOneSaveAndOnlyWhenTheyDiffer)
{
    Mission::Satellite scout;
    scout.name = "scout";
    scout.effort = "low";
    struct Case {
        const char* what;
        std::optional<QString> member;
        // No value means that nothing was picked and leaves the stored one. An empty text means
        // that the default was picked and removes it.
        std::optional<QString> model, effort;  // what was picked
        bool saved;
        std::optional<QString> ownModel, ownEffort, scoutModel, scoutEffort;  // after
    } cases[] = {
        {"both for the lead", std::nullopt, "opus", "high", true, "opus", "high", std::nullopt, "low"},
        {"both for a member", "scout", "haiku", "max", true, "base", std::nullopt, "haiku", "max"},
        {"one new, one as stored", std::nullopt, "base", "high", true, "base", "high", std::nullopt, "low"},
        {"both as stored", std::nullopt, "base", "", false, "base", std::nullopt, std::nullopt, "low"},
        {"the member's stored effort", "scout", std::nullopt, "low", false, "base", std::nullopt, std::nullopt, "low"},
        {"nothing picked", "scout", std::nullopt, std::nullopt, false, "base", std::nullopt, std::nullopt, "low"},
        {"the default over a stored value", "scout", "", "", true, "base", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        Folders f;
        Mission m = missionTitled("X");
        m.model = "base";
        m.satellites = QList<Mission::Satellite>{scout};
        f.data.mission("mission-x", m.toJson());
        const Agent agent = f.data.record("mission-x");
        const QString file = agent.dir + "/mission.json";
        // Taken before the call, to show that an unchanged choice does not rewrite the file.
        const QByteArray before = f.bytes(file);
        // Returns whether anything was saved. Picking "" where no effort is stored is no
        // difference, so "both as stored" gives false.
        EXPECT_EQ(f.ops.setChoices(agent, c.member, c.model, c.effort), c.saved) << c.what;
        // Counted when a launch is about to happen, so there is no need to wait for the child. Two
        // separate saves would give 2.
        EXPECT_EQ(f.launched, c.saved ? 1 : 0) << c.what;  // one save, one mission-init
        if (!c.saved) {
            EXPECT_EQ(f.bytes(file), before) << c.what;
        }
        const auto after = Mission::read(file);
        ASSERT_TRUE(after) << c.what;
        EXPECT_EQ(after->model, c.ownModel) << c.what;
        EXPECT_EQ(after->effort, c.ownEffort) << c.what;
        EXPECT_EQ(after->satellites->at(0).model, c.scoutModel) << c.what;
        EXPECT_EQ(after->satellites->at(0).effort, c.scoutEffort) << c.what;
    }
}

TEST(Operations, ModelOfAnAgentWithoutMissionChangesNothing)
{
    Folders f;
    // An agent folder without a mission.json. Setting a model must not turn it into a mission by
    // creating one.
    f.data.agent("helper");
    QSignalSpy launched(&f.launcher, &EngineLauncher::aboutToLaunch);
    f.ops.setModel(f.data.record("helper"), std::nullopt, "opus");
    f.ops.setEffort(f.data.record("helper"), std::nullopt, "high");
    EXPECT_FALSE(QFile::exists(f.data.agentDir("helper") + "/mission.json"));
    EXPECT_EQ(launched.count(), 0);
    EXPECT_EQ(f.refreshes, 0);
}

TEST(Operations, Memory)
{
    Folders f;
    f.data.agent("chat");
    // No memory file gives no value, not an empty text.
    EXPECT_EQ(Operations::memory(f.data.record("chat")), std::nullopt);
    f.data.agentFile("chat", "memory.md", "\n  Likes tea.\nWorks late.\n\n");
    // Space is cut at both ends of the whole text, and the line break between the two sentences
    // stays.
    EXPECT_EQ(Operations::memory(f.data.record("chat")), "Likes tea.\nWorks late.");
}
