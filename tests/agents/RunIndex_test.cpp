// The run index: what is listed and read again, what comes from the cache,
// and runs left for the background read.
#include "agents/AgentStore.h"
#include "agents/FileStamp.h"
#include "agents/RunIndex.h"
#include "platform/Heap.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

using RunRecord = ::Run;

namespace {

QStringList runIds(const QList<RunRecord>& runs)
{
    QStringList out;
    for (const RunRecord& r : runs) out << r.id;
    return out;
}

// Stamps count as settled for the life of the object: the clock runs ten seconds ahead.
struct SettledStamps {
    SettledStamps() { FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; }); }
    ~SettledStamps() { FileStamp::setClockForTesting({}); }
};

void moveStamp(const QString& path)
{
    const auto stamp = FileStamp::of(path);
    ASSERT_TRUE(stamp);
    const qint64 later = stamp->mtimeNs + 1000000000;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000000000), long(later % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

template <typename F>
bool waitUntil(F done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

}  // namespace

TEST(FileStamp, SettledOnlyTwoSecondsAfterTheLastChange)
{
    DataFolder data;
    data.agent("chat");
    const auto stamp = FileStamp::of(data.agentDir("chat") + "/persona.md");
    ASSERT_TRUE(stamp);
    EXPECT_FALSE(stamp->folder);
    EXPECT_TRUE(FileStamp::of(data.agentDir("chat"))->folder);
    EXPECT_FALSE(FileStamp::of(data.agentDir("chat") + "/missing"));
    const qint64 changed = std::max(stamp->mtimeNs, stamp->ctimeNs) / 1000000;
    EXPECT_FALSE(stamp->settled(changed + 2000));
    EXPECT_TRUE(stamp->settled(changed + 2001));
    EXPECT_FALSE(stamp->settled(changed - 60000));  // a change in the future of the clock
}

TEST(FileStamp, OfFileAnswersRegularFilesOnly)
{
    DataFolder data;
    data.agent("chat");
    const QString dir = data.agentDir("chat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir + "/pipe").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(dir + "/persona.md", dir + "/linked.md"));
    EXPECT_EQ(FileStamp::ofFile(dir + "/persona.md"), FileStamp::of(dir + "/persona.md"));
    EXPECT_EQ(FileStamp::ofFile(dir + "/linked.md"), FileStamp::of(dir + "/persona.md"));  // links are followed
    for (const QString& name : {QString(), QStringLiteral("/pipe"), QStringLiteral("/missing")})
        EXPECT_FALSE(FileStamp::ofFile(dir + name)) << name.toStdString();
}

TEST(RunIndex, FinishedRunsComeFromTheCache)
{
    DataFolder data;
    data.run("chat", "20261003-080000").status("done");
    auto going = data.run("chat", "20261003-090000").status("working");
    data.run("chat", "not-a-run-yet").remove("input.md");
    RunIndex index;

    const QList<RunRecord> first = index.load(data.runsDir("chat"));
    EXPECT_EQ(runIds(first), (QStringList{"20261003-090000", "20261003-080000"}));
    EXPECT_EQ(index.counters().reads, 3);

    // The working run and the entry that is no run yet are read again; an
    // unchanged answer is the very same list.
    const QList<RunRecord> second = index.load(data.runsDir("chat"));
    EXPECT_EQ(index.counters().reads, 5);
    EXPECT_EQ(second.constData(), first.constData());

    going.status("done");
    data.run("chat", "not-a-run-yet").status("done");
    EXPECT_EQ(runIds(index.load(data.runsDir("chat"))), (QStringList{"not-a-run-yet", "20261003-090000", "20261003-080000"}));
    EXPECT_EQ(index.load(data.runsDir("chat")).first().id, "not-a-run-yet");
    const qint64 reads = index.counters().reads;
    // Everything finished: nothing is read again, and a marker written into a run
    // is not seen until the run is dropped from the cache.
    data.run("chat", "20261003-080000").seen();
    EXPECT_FALSE(index.load(data.runsDir("chat")).last().seen);
    EXPECT_EQ(index.counters().reads, reads);
    index.drop(data.runsDir("chat") + "/20261003-080000");
    EXPECT_TRUE(index.load(data.runsDir("chat")).last().seen);
    EXPECT_EQ(index.counters().reads, reads + 1);
}

TEST(RunIndex, AFolderIsListedAgainOnlyWhenItsStampMoves)
{
    DataFolder data;
    data.run("chat", "20261003-080000").status("done");
    RunIndex index;
    // Fresh stamps vouch for nothing: listed at every load.
    index.load(data.runsDir("chat"));
    index.load(data.runsDir("chat"));
    EXPECT_EQ(index.counters().listings, 2);
    {
        SettledStamps settled;
        index.load(data.runsDir("chat"));
        index.load(data.runsDir("chat"));
        index.load(data.runsDir("chat"));
        EXPECT_EQ(index.counters().listings, 3);
    }
    // A new run folder moves the stamp. (Made certain here: two changes within
    // one tick of the file system's clock would keep it, which is why only
    // stamps two seconds old are trusted, and here they were trusted early.)
    data.run("chat", "20261003-090000").status("done");
    moveStamp(data.runsDir("chat"));
    EXPECT_EQ(runIds(index.load(data.runsDir("chat"))), (QStringList{"20261003-090000", "20261003-080000"}));
    EXPECT_EQ(index.counters().listings, 4);
    // A removed one too; a folder that is gone answers nothing.
    QDir(data.runsDir("chat") + "/20261003-090000").removeRecursively();
    EXPECT_EQ(runIds(index.load(data.runsDir("chat"))), QStringList{"20261003-080000"});
    QDir(data.runsDir("chat")).removeRecursively();
    EXPECT_TRUE(index.load(data.runsDir("chat")).isEmpty());
    EXPECT_TRUE(index.load(data.runsDir("nobody")).isEmpty());
}

TEST(RunIndex, AFirstLoadLeavesOlderRunsForTheBackground)
{
    DataFolder data;
    QStringList all;
    for (int i = 0; i < 8; ++i) {
        const QString id = QString::asprintf("20261003-0%d0000", i);
        data.run("chat", id).status("done");
        all.prepend(id);
    }
    data.run("chat", all.at(6)).status("working");  // an old run still going
    data.run("mission-x", "20261003-080000").status("done");
    RunIndex index;

    EXPECT_EQ(runIds(index.loadRecent(data.runsDir("chat"), 3)), all.mid(0, 3));
    EXPECT_EQ(runIds(index.loadRecent(data.runsDir("mission-x"), 3)), QStringList{"20261003-080000"});
    EXPECT_TRUE(index.hasWaiting());
    // Later loads of the same folder leave them waiting too, and read no more.
    EXPECT_EQ(runIds(index.loadRecent(data.runsDir("chat"), 3)), all.mid(0, 3));
    EXPECT_EQ(index.counters().reads, 4);

    // A marker written meanwhile: that run is read on the main thread instead.
    data.run("chat", all.at(5)).seen();
    index.drop(data.runsDir("chat") + "/" + all.at(5));
    const int trimsHere = Heap::trimsOnThisThread();
    const int trimsAside = Heap::trimsAside();
    bool arrived = false;
    index.readLater([&] { arrived = true; });
    EXPECT_TRUE(index.readingLater());
    index.readLater([] { ADD_FAILURE() << "a second read while one is under way"; });
    ASSERT_TRUE(waitUntil([&] { return arrived; }));
    EXPECT_FALSE(index.readingLater());
    EXPECT_FALSE(index.hasWaiting());
    EXPECT_EQ(index.counters().readLater, 4);
    // The heap the read left is trimmed beside the main loop, not in its turn.
    EXPECT_EQ(Heap::trimsOnThisThread(), trimsHere);
    EXPECT_TRUE(waitUntil([&] { return Heap::trimsAside() > trimsAside; }));

    const qint64 reads = index.counters().reads;
    const QList<RunRecord> runs = index.loadRecent(data.runsDir("chat"), 3);
    EXPECT_EQ(runIds(runs), all);
    EXPECT_EQ(runs.at(6).status, "working");
    EXPECT_TRUE(runs.at(5).seen);
    // Only the dropped run and the one still going were read here.
    EXPECT_EQ(index.counters().reads, reads + 2);
}

TEST(RunIndex, TheBackgroundReadOfManyFoldersLosesNothing)
{
    // Folders are shared among several reading threads: every waiting run of
    // every folder arrives once, as a full read of the folder answers it.
    DataFolder data;
    QStringList agents;
    for (int a = 0; a < 9; ++a) {
        const QString agent = QString::asprintf("mission-%d", a);
        agents << agent;
        for (int i = 0; i < 12 + a; ++i)
            data.run(agent, QString::asprintf("20261003-%02d0000", i), QString::asprintf("Question %d", i % 4))
                .status(i % 5 ? "done" : "died")
                .kind(i % 2 ? "chat" : "pull");
    }
    data.run("mission-4", "20261003-030000").status("working");  // still going: left to the next load
    RunIndex index;
    qsizetype waiting = 0;
    for (const QString& agent : agents) waiting += 12 + (agent.back().digitValue()) - index.loadRecent(data.runsDir(agent), 3).size();
    ASSERT_TRUE(index.hasWaiting());
    bool arrived = false;
    index.readLater([&] { arrived = true; });
    ASSERT_TRUE(waitUntil([&] { return arrived; }));
    EXPECT_FALSE(index.hasWaiting());
    EXPECT_EQ(index.counters().readLater, waiting);
    for (const QString& agent : agents) {
        SCOPED_TRACE(agent.toStdString());
        RunIndex plain;
        EXPECT_EQ(index.loadRecent(data.runsDir(agent), 3), plain.load(data.runsDir(agent)));
    }
}

TEST(RunIndex, ArrivedRunsFollowMarkersAndRemovalsBeforeTheNextLoad)
{
    // Runs the background read brought in wait for the next load; a marker written
    // into one of them, or a run gone from the folder, meanwhile is what that load shows.
    SettledStamps settled;
    DataFolder data;
    QStringList all;
    for (int i = 0; i < 9; ++i) {
        const QString id = QString::asprintf("20261003-0%d0000", i);
        data.run("chat", id).status("done");
        all.prepend(id);
    }
    const QString runs = data.runsDir("chat");
    RunIndex index;
    EXPECT_EQ(runIds(index.loadRecent(runs, 2)), all.mid(0, 2));
    bool arrived = false;
    index.readLater([&] { arrived = true; });
    ASSERT_TRUE(waitUntil([&] { return arrived; }));

    data.run("chat", all.at(4)).seen();
    index.drop(runs + "/" + all.at(4));
    ASSERT_TRUE(QDir(runs + "/" + all.at(6)).removeRecursively());
    moveStamp(runs);
    const qint64 reads = index.counters().reads;
    const QList<RunRecord> loaded = index.loadRecent(runs, 2);
    EXPECT_EQ(index.counters().reads, reads + 1);  // the marked run alone
    QStringList left = all;
    left.removeAt(6);
    EXPECT_EQ(runIds(loaded), left);
    EXPECT_TRUE(loaded.at(4).seen);
    EXPECT_FALSE(loaded.at(3).seen);
    RunIndex plain;
    EXPECT_EQ(loaded, plain.load(runs));
}

TEST(RunIndex, AFullLoadReadsWaitingRunsAtOnce)
{
    DataFolder data;
    for (int i = 0; i < 5; ++i) data.run("chat", QString::asprintf("20261003-0%d0000", i)).status("done");
    RunIndex index;
    EXPECT_EQ(index.loadRecent(data.runsDir("chat"), 2).size(), 2);
    EXPECT_EQ(index.load(data.runsDir("chat")).size(), 5);
    EXPECT_FALSE(index.hasWaiting());
    bool arrived = false;
    index.readLater([&] { arrived = true; });  // nothing waits: nothing to do
    EXPECT_FALSE(index.readingLater());
    EXPECT_FALSE(arrived);
}

TEST(RunIndex, ForgetsFoldersItNoLongerReads)
{
    DataFolder data;
    for (int i = 0; i < 5; ++i) data.run("chat", QString::asprintf("20261003-0%d0000", i)).status("done");
    RunIndex index;
    index.loadRecent(data.runsDir("chat"), 2);
    bool arrived = false;
    index.readLater([&] { arrived = true; });
    index.keepOnly({});
    EXPECT_FALSE(index.hasWaiting());
    ASSERT_TRUE(waitUntil([&] { return arrived; }));
    // What arrived found no folder: a load starts afresh.
    const qint64 reads = index.counters().reads;
    EXPECT_EQ(index.load(data.runsDir("chat")).size(), 5);
    EXPECT_EQ(index.counters().reads, reads + 5);
}

TEST(RunIndex, GoingAwayWhileReadingIsSafe)
{
    DataFolder data;
    for (int i = 0; i < 30; ++i) data.run("chat", QString::asprintf("20261003-08%02d00", i)).status("done");
    bool arrived = false;
    {
        RunIndex index;
        index.loadRecent(data.runsDir("chat"), 1);
        index.readLater([&] { arrived = true; });
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(arrived);
}

// The store publishes the index's own list: one record of each run, whether it
// was read in the first load or arrived from the background read.
TEST(RunIndex, TheStoreAndTheIndexHoldOneRecordOfEachRun)
{
    SettledStamps settled;
    DataFolder data;
    data.agent("mission-x");
    for (int i = 0; i < 30; ++i)
        data.run("mission-x", QString::asprintf("20261003-08%02d00", i), "Same question").status("done").kind("pull");
    AgentStore store(data.path(), "/nonexistent");
    ASSERT_TRUE(waitUntil([&] { return store.runs().value("mission-x").size() == 30; }));
    const QList<RunRecord> published = store.runs().value("mission-x");
    const QList<RunRecord> indexed = store.runIndex().load(data.runsDir("mission-x"));
    EXPECT_EQ(indexed.constData(), published.constData());
    // The words they share are one string too, read in the first load or on a reading thread.
    EXPECT_EQ(published.first().status.constData(), published.last().status.constData());
    EXPECT_EQ(published.first().question.constData(), published.last().question.constData());
    EXPECT_EQ(published.first().kind->constData(), published.last().kind->constData());
    // The folder and the id share the listing's name.
    EXPECT_EQ(published.first().dir(), data.runsDir("mission-x") + "/20261003-082900");
}

// Once every entry of a folder is a run, the answer's ids stand for the listing;
// entries that are no run, or no longer one, bring the listing back.
TEST(RunIndex, TheAnswerFollowsTheListingThroughEntriesThatAreNoRun)
{
    SettledStamps settled;
    DataFolder data;
    data.run("chat", "20261003-080000").status("done");
    data.run("chat", "20261003-090000").status("done");
    RunIndex index;
    const QString runs = data.runsDir("chat");
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-090000", "20261003-080000"}));
    EXPECT_EQ(index.counters().listings, 1);

    // A listing that did not change is the answer's own: nothing is read again.
    moveStamp(runs);
    const qint64 reads = index.counters().reads;
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-090000", "20261003-080000"}));
    EXPECT_EQ(index.counters().listings, 2);
    EXPECT_EQ(index.counters().reads, reads);

    // An entry that is no run yet between two runs, and a new run.
    data.run("chat", "20261003-083000").remove("input.md");
    data.run("chat", "20261003-100000").status("done");
    moveStamp(runs);
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-100000", "20261003-090000", "20261003-080000"}));
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-100000", "20261003-090000", "20261003-080000"}));
    // It becomes a run, in its place.
    data.run("chat", "20261003-083000", "Late").status("done");
    const QStringList all{"20261003-100000", "20261003-090000", "20261003-083000", "20261003-080000"};
    EXPECT_EQ(runIds(index.load(runs)), all);
    EXPECT_EQ(runIds(index.load(runs)), all);

    // A run read again that has become no run leaves the answer while it is listed.
    QFile::remove(runs + "/20261003-090000/input.md");
    index.drop(runs + "/20261003-090000");
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-100000", "20261003-083000", "20261003-080000"}));
    data.run("chat", "20261003-090000", "Back").status("done");
    EXPECT_EQ(runIds(index.load(runs)), all);
    // And an entry removed leaves it.
    QDir(runs + "/20261003-083000").removeRecursively();
    moveStamp(runs);
    EXPECT_EQ(runIds(index.load(runs)), (QStringList{"20261003-100000", "20261003-090000", "20261003-080000"}));
}

// Thousands of older runs arriving from the background read are shown part by part,
// each in a turn of its own, not all in one turn that holds the main loop up.
TEST(RunIndex, AStoreShowsALargeBackgroundReadPartByPart)
{
    DataFolder data;
    constexpr int missions = 6, runs = 130;  // their older runs more than one part
    for (int m = 0; m < missions; ++m) {
        const QString agent = QString::asprintf("mission-%d", m);
        data.agent(agent);
        for (int i = 0; i < runs; ++i)
            data.run(agent, QString::asprintf("20261003-%02d%02d%02d", i / 60 % 24, i % 60, m), "Same question").status("done");
    }
    AgentStore store(data.path(), "/nonexistent", nullptr, AgentStore::FirstRead::later);
    ASSERT_TRUE(store.publishFirstReadWithin(30000));
    auto shown = [&] {
        qsizetype all = 0;
        for (const QList<RunRecord>& list : store.runs()) all += list.size();
        return all;
    };
    const qsizetype first = shown();
    ASSERT_LT(first, missions * runs);
    QList<qsizetype> published;
    QObject::connect(&store, &AgentStore::runsChanged, &store, [&] { published << shown(); });
    store.publishFirstRead();
    ASSERT_TRUE(waitUntil([&] { return shown() == missions * runs; }));
    ASSERT_GE(published.size(), 2) << "all at once";
    EXPECT_GT(published.first(), first);
    EXPECT_LT(published.first(), missions * runs);
    EXPECT_TRUE(std::is_sorted(published.begin(), published.end()));
    EXPECT_EQ(published.last(), missions * runs);
}
