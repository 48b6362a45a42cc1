// A start's first read: the runs' cache files are read on another thread while the
// start shows its first window, and the agents are published only once that is
// allowed, so the window's first frame does not wait for them; of each file only the
// runs a first look shows are made before that.
#include "agents/AgentStore.h"
#include "agents/FileStamp.h"
#include "agents/StoreRefresh.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QThreadPool>
#include <gtest/gtest.h>

namespace {

using Listed::ids;
using Listed::names;

struct Settled {
    Settled() { FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; }); }
    ~Settled() { FileStamp::setClockForTesting({}); }
};

}  // namespace

TEST(StoreFirstRead, TheCacheIsReadOffTheMainThreadAndPublishedWhenAllowed)
{
    Settled settled;
    EngineRoot engine;
    DataFolder data;
    for (const char* agent : {"alpha", "beta"}) {
        data.agent(agent, "Works.");
        for (int r = 0; r < 3; ++r) data.run(agent, QString::asprintf("20261003-08%02d00", r)).status("done");
    }
    {
        // The start before: its cache files written once every run is read.
        AgentStore first(data.path(), engine.path());
        QElapsedTimer limit;
        limit.start();
        while (first.runIndex().counters().cacheWrites < 2 && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(first.runIndex().counters().cacheWrites, 2);
    }

    AgentStore store(data.path(), engine.path(), nullptr, AgentStore::FirstRead::later);
    EXPECT_FALSE(store.firstReadDone());
    EXPECT_TRUE(store.agents().isEmpty());
    // The read is in; held until the start's window is drawn.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    store.refresh();
    EXPECT_FALSE(store.firstReadDone());
    EXPECT_TRUE(store.agents().isEmpty());

    store.publishFirstRead();
    EXPECT_TRUE(store.firstReadDone());
    EXPECT_EQ(names(store.agents()), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(store.runs().value("alpha").size(), 3);
    EXPECT_EQ(store.runs().value("beta").size(), 3);
    // Both folders served by what the other thread read; no run read on this one.
    EXPECT_EQ(store.runIndex().counters().aheadHits, 2);
    EXPECT_EQ(store.runIndex().counters().reads, 0);
}

// The first pass, watches and all, is made on the other thread: an agent that
// comes on disk after the start shows without a refresh asked for.
TEST(StoreFirstRead, TheWatchesSetByTheFirstReadWakeTheStore)
{
    Settled settled;
    EngineRoot engine;
    DataFolder data;
    data.agent("alpha", "Works.");
    data.run("alpha", "20261003-080000").status("done");
    AgentStore store(data.path(), engine.path(), nullptr, AgentStore::FirstRead::later);
    store.publishFirstRead();
    QElapsedTimer limit;
    limit.start();
    while (!store.firstReadDone() && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    ASSERT_TRUE(store.firstReadDone());
    EXPECT_EQ(names(store.agents()), (QStringList{"alpha"}));

    data.agent("beta", "Comes later.");
    data.run("alpha", "20261003-090000").status("done");
    limit.restart();
    while ((store.agents().size() < 2 || store.runs().value("alpha").size() < 2) && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(names(store.agents()), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(store.runs().value("alpha").size(), 2);
}

// A read that is in before the first window is made is published then, once; the
// read's own hand-over after it publishes nothing again.
TEST(StoreFirstRead, AReadInBeforeTheFirstWindowIsPublishedOnce)
{
    Settled settled;
    EngineRoot engine;
    DataFolder data;
    data.agent("alpha", "Works.");
    data.run("alpha", "20261003-080000").status("done");
    AgentStore store(data.path(), engine.path(), nullptr, AgentStore::FirstRead::later);
    int published = 0;
    QObject::connect(&store, &AgentStore::firstPublished, [&] { ++published; });
    EXPECT_TRUE(store.publishFirstReadWithin(30000));
    EXPECT_TRUE(store.firstReadDone());
    EXPECT_EQ(names(store.agents()), (QStringList{"alpha"}));
    EXPECT_EQ(store.runs().value("alpha").size(), 1);
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_EQ(published, 1);
    EXPECT_TRUE(store.publishFirstReadWithin(0));
    EXPECT_EQ(names(store.agents()), (QStringList{"alpha"}));
}

// Of an agent's many runs the first read makes from the cache file only what a first
// look shows: the newest and every one not seen. The rest arrive from the file's
// bytes once the first frame is drawn, without a run's folder opened.
TEST(StoreFirstRead, TheFirstReadMakesTheNewestRunsAndTheUnseenTheRestArriveFromTheCacheFile)
{
    Settled settled;
    EngineRoot engine;
    DataFolder data;
    data.agent("alpha", "Works.");
    constexpr int runs = StoreRefresh::recentRuns + 15;
    for (int r = 0; r < runs; ++r) {
        auto run = data.run("alpha", QString::asprintf("20261003-%02d%02d00", r / 60, r % 60)).status("done");
        if (r != 2) run.seen();  // an old run never read
    }
    QList<::Run> whole;
    {
        AgentStore first(data.path(), engine.path());
        QElapsedTimer limit;
        limit.start();
        while (first.runIndex().counters().cacheWrites < 1 && limit.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        ASSERT_EQ(first.runIndex().counters().cacheWrites, 1);
        whole = first.runs().value("alpha");
        ASSERT_EQ(whole.size(), runs);
    }

    AgentStore store(data.path(), engine.path(), nullptr, AgentStore::FirstRead::later);
    ASSERT_TRUE(store.publishFirstReadWithin(30000));
    const QList<::Run> first = store.runs().value("alpha");
    ASSERT_EQ(first.size(), StoreRefresh::recentRuns + 1);
    EXPECT_EQ(ids(first), ids(whole.mid(0, StoreRefresh::recentRuns)) + QStringList{whole.at(runs - 3).id});
    EXPECT_EQ(store.views().unread(*store.views().agentNamed("alpha")), 1);
    // Published before the first frame, the rest wait for the start to say it is drawn:
    // their read would take the cores the frame is drawn with.
    QCoreApplication::processEvents();
    EXPECT_FALSE(store.runIndex().readingLater());
    EXPECT_EQ(store.runIndex().counters().cacheLater, 0);
    store.publishFirstRead();
    EXPECT_TRUE(store.runIndex().readingLater());

    QElapsedTimer limit;
    limit.start();
    while (store.runs().value("alpha").size() < runs && limit.elapsed() < 30000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_EQ(store.runs().value("alpha"), whole);
    EXPECT_EQ(store.runIndex().counters().cacheLater, runs - StoreRefresh::recentRuns - 1);
    EXPECT_EQ(store.runIndex().counters().reads, 0);
    EXPECT_EQ(store.runIndex().counters().readLater, 0);
    EXPECT_FALSE(store.runIndex().hasWaiting());
}
