// The runs' cache files: a start reads one file per agent instead of the
// folders of its finished runs, answers what reading the folders answers, and
// reads the folders again when the file is missing, stale or damaged.
#include "agents/FileStamp.h"
#include "agents/RunCache.h"
#include "agents/RunIndex.h"
#include "agents/StoreRefresh.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Stamps count as settled for the life of the object: the clock runs ten seconds ahead.
struct StampsSettled {
    StampsSettled() { FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; }); }
    ~StampsSettled() { FileStamp::setClockForTesting({}); }
};

void pushStampOn(const QString& path)
{
    const auto stamp = FileStamp::of(path);
    ASSERT_TRUE(stamp);
    const qint64 later = stamp->mtimeNs + 1000000000;
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(later / 1000000000), long(later % 1000000000)}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Six runs of every kind the store keeps: finished with and without the optional
// files, seen, died, still going, and an entry that is no run yet.
void sixRuns(DataFolder& data)
{
    data.run("mission-x", "20261003-080000", "First question").status("done").kind("pull").satellite("alpha");
    data.run("mission-x", "20261003-081000", "Second\nquestion").status("done").seen().resume("r-1").sessionID("s-1");
    data.run("mission-x", "20261003-082000", "Ended badly").status("died");
    data.run("mission-x", "20261003-083000", "Odd word").status("stopped").kind("report");
    data.run("mission-x", "20261003-084000", "Still at it").status("working");
    data.run("mission-x", "not-a-run-yet").remove("input.md");
}

struct Cached {
    QString cacheFolder;
    QString runs;
    QString file;
};

Cached cachedOf(const DataFolder& data)
{
    const QString folder = RunCache::folderFor(data.path());
    return {folder, data.runsDir("mission-x"), RunCache::fileFor(folder, data.runsDir("mission-x"))};
}

// What a new index answers for the folder, with or without cache files.
QList<::Run> loadFresh(const QString& runs, const QString& cacheFolder, RunIndex::Counters* counters = nullptr)
{
    RunIndex index;
    index.setCacheFolder(cacheFolder);
    QList<::Run> answer = index.load(runs);
    if (counters) *counters = index.counters();
    return answer;
}

}  // namespace

TEST(RunCache, AStartReadsTheCacheFileAndAnswersAsTheFoldersDo)
{
    StampsSettled settled;
    DataFolder data;
    sixRuns(data);
    const Cached c = cachedOf(data);

    RunIndex::Counters first;
    const QList<::Run> fromFolders = loadFresh(c.runs, c.cacheFolder, &first);
    ASSERT_EQ(fromFolders.size(), 5);
    EXPECT_EQ(first.reads, 6);
    EXPECT_EQ(first.cacheHits, 0);
    EXPECT_EQ(first.cacheWrites, 1);
    ASSERT_TRUE(QFileInfo::exists(c.file));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(c.file).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // The next start: only the run still going and the entry that is no run are read.
    RunIndex::Counters second;
    const QList<::Run> fromCache = loadFresh(c.runs, c.cacheFolder, &second);
    EXPECT_EQ(second.cacheHits, 1);
    EXPECT_EQ(second.reads, 2);
    // The file names the entries beside the finished runs: the folder is not listed.
    EXPECT_EQ(second.listings, 0);
    EXPECT_EQ(second.cacheWrites, 0);
    EXPECT_EQ(fromCache, fromFolders);
    // The same as an index that keeps no cache file at all, field by field and folder by folder.
    const QList<::Run> plain = loadFresh(c.runs, QString());
    EXPECT_EQ(fromCache, plain);
    for (qsizetype i = 0; i < plain.size(); ++i) EXPECT_EQ(fromCache.at(i).dir(), plain.at(i).dir());
    EXPECT_EQ(fromCache.at(3).seen, true);
    EXPECT_EQ(fromCache.at(3).resume, "r-1");
    EXPECT_EQ(fromCache.at(2).status, "died");
}

TEST(RunCache, AStartAtTheFilesStampOpensNoFileOfAFinishedRunNorListsItsFolder)
{
    StampsSettled settled;
    DataFolder data;
    data.run("mission-x", "20261003-080000", "First question").status("done").kind("pull");
    data.run("mission-x", "20261003-081000", "Second question").status("died").seen().resume("r-1").sessionID("s-1");
    data.run("mission-x", "20261003-082000", "First question").status("done").kind("chat").seen();
    const Cached c = cachedOf(data);
    const QList<::Run> fromFolders = loadFresh(c.runs, c.cacheFolder);
    ASSERT_EQ(fromFolders.size(), 3);

    RunIndex index;
    index.setCacheFolder(c.cacheFolder);
    const qint64 opened = RunFiles::reads();
    const QList<::Run> fromCache = index.load(c.runs);
    EXPECT_EQ(RunFiles::reads() - opened, 0);
    EXPECT_EQ(index.counters().listings, 0);
    EXPECT_EQ(index.counters().reads, 0);
    EXPECT_EQ(index.counters().cacheHits, 1);
    EXPECT_EQ(fromCache, fromFolders);
    EXPECT_EQ(Listed::ids(fromCache), (QStringList{"20261003-082000", "20261003-081000", "20261003-080000"}));
    for (qsizetype i = 0; i < fromCache.size(); ++i) EXPECT_EQ(fromCache.at(i).dir(), fromFolders.at(i).dir());
    EXPECT_TRUE(index.quiet(c.runs));
    // Nothing to write back, and the next load answers the same list.
    EXPECT_EQ(index.load(c.runs).constData(), fromCache.constData());
    EXPECT_EQ(index.counters().cacheWrites, 0);

    // A run that comes later in the session is seen through the folder's stamp.
    data.run("mission-x", "20261003-090000", "Later").status("done");
    pushStampOn(c.runs);
    const QList<::Run> later = index.load(c.runs);
    EXPECT_EQ(index.counters().listings, 1);
    EXPECT_EQ(index.counters().reads, 1);
    EXPECT_EQ(later, loadFresh(c.runs, QString()));
    EXPECT_EQ(later.first().question, "Later");
}

TEST(RunCache, AMissingStaleOrDamagedFileIsRebuiltFromTheFolders)
{
    struct Case {
        const char* name;
        std::function<void(DataFolder&, const Cached&)> spoil;
        int reads;  // folders read by the start after the spoiling
    };
    const QList<Case> cases{
        {"missing", [](DataFolder&, const Cached& c) { QFile::remove(c.file); }, 6},
        {"stale: a run came", [](DataFolder& data, const Cached& c) {
             data.run("mission-x", "20261003-090000").status("done");
             pushStampOn(c.runs);
         }, 7},
        {"stale: a run went", [](DataFolder&, const Cached& c) {
             ASSERT_TRUE(QDir(c.runs + "/20261003-080000").removeRecursively());
             pushStampOn(c.runs);
         }, 5},
        {"stale: a run renamed", [](DataFolder&, const Cached& c) {
             ASSERT_TRUE(QDir().rename(c.runs + "/20261003-081000", c.runs + "/20261003-081500"));
             pushStampOn(c.runs);
         }, 6},
        {"cut short", [](DataFolder&, const Cached& c) {
             QFile f(c.file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(f.size() - 7));
         }, 6},
        {"garbage", [](DataFolder&, const Cached& c) {
             QFile f(c.file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(QByteArray(300, '\x7f'));
         }, 6},
        {"a byte changed within", [](DataFolder&, const Cached& c) {
             QFile f(c.file);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             const QByteArray bytes = f.readAll();
             ASSERT_GT(bytes.size(), 200);
             ASSERT_TRUE(f.seek(bytes.size() / 2));
             f.write(QByteArray(1, char(bytes.at(bytes.size() / 2) ^ 0x20)));
         }, 6},
        {"emptied, as a crash before the write reached the disk leaves it", [](DataFolder&, const Cached& c) {
             QFile f(c.file);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
         }, 6},
        {"one byte too many", [](DataFolder&, const Cached& c) {
             QFile f(c.file);
             ASSERT_TRUE(f.open(QIODevice::Append));
             f.write("x");
         }, 6},
        {"another agent's file", [](DataFolder& data, const Cached& c) {
             data.run("mission-y", "20261003-080000").status("done");
             const QString other = RunCache::fileFor(c.cacheFolder, data.runsDir("mission-y"));
             loadFresh(data.runsDir("mission-y"), c.cacheFolder);
             QFile::remove(c.file);
             ASSERT_TRUE(QFile::copy(other, c.file));
         }, 6},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        StampsSettled settled;
        DataFolder data;
        sixRuns(data);
        const Cached c = cachedOf(data);
        loadFresh(c.runs, c.cacheFolder);
        k.spoil(data, c);

        RunIndex::Counters counters;
        const QList<::Run> rebuilt = loadFresh(c.runs, c.cacheFolder, &counters);
        EXPECT_EQ(counters.cacheHits, 0);
        EXPECT_EQ(counters.listings, 1);
        EXPECT_EQ(counters.reads, k.reads);
        EXPECT_EQ(counters.cacheWrites, 1);
        EXPECT_EQ(rebuilt, loadFresh(c.runs, QString()));
        // Written again: the start after it is served by the file.
        loadFresh(c.runs, c.cacheFolder, &counters);
        EXPECT_EQ(counters.cacheHits, 1);
        EXPECT_EQ(counters.reads, 2);
    }
}

TEST(RunCache, WrittenOnlyOnceSettledAndAgainAfterARunIsDropped)
{
    DataFolder data;
    sixRuns(data);
    const Cached c = cachedOf(data);
    RunIndex index;
    index.setCacheFolder(c.cacheFolder);
    // A folder changed just now may change again within the file system's clock
    // tick: its stamp vouches for nothing, so no file is written yet.
    index.load(c.runs);
    EXPECT_FALSE(QFileInfo::exists(c.file));
    {
        StampsSettled settled;
        index.loadRecent(c.runs, 20, RunIndex::Unchanged::everything);
        EXPECT_TRUE(QFileInfo::exists(c.file));
        EXPECT_EQ(index.counters().cacheWrites, 1);

        // A marker written by an operation, which drops the run: the file follows.
        data.run("mission-x", "20261003-080000").seen();
        index.drop(c.runs + "/20261003-080000");
        EXPECT_TRUE(index.load(c.runs).last().seen);
        EXPECT_EQ(index.counters().cacheWrites, 2);
        const QList<::Run> next = loadFresh(c.runs, c.cacheFolder);
        EXPECT_TRUE(next.last().seen);
        EXPECT_EQ(next, loadFresh(c.runs, QString()));
    }
}

TEST(RunCache, TheStoreKeepsItsFilesBesideTheAgentsFolder)
{
    StampsSettled settled;
    DataFolder data;
    data.agent("mission-x");
    sixRuns(data);
    const QString engine = data.path() + "/engine-agents";
    QDir().mkpath(engine);
    {
        RunIndex runs;
        StoreRefresh refresh(data.agents(), engine, data.path() + "/mode", runs);
        refresh.read();
        EXPECT_EQ(runs.counters().cacheWrites, 1);
    }
    EXPECT_TRUE(QFileInfo::exists(RunCache::folderFor(data.path()) + "/mission-x.runs"));
    RunIndex runs;
    StoreRefresh refresh(data.agents(), engine, data.path() + "/mode", runs);
    const StoreRefresh::Found found = refresh.read();
    EXPECT_EQ(runs.counters().cacheHits, 1);
    EXPECT_EQ(Listed::ids(found.runs.value("mission-x")),
              (QStringList{"20261003-084000", "20261003-083000", "20261003-082000", "20261003-081000", "20261003-080000"}));
}

TEST(RunCache, ARunThatEndedWhileTheProgramWasClosedIsReadFromItsFolder)
{
    StampsSettled settled;
    DataFolder data;
    sixRuns(data);
    const Cached c = cachedOf(data);
    loadFresh(c.runs, c.cacheFolder);

    // The engine finishes the run after the program closed: only files inside
    // the run's folder change, not the runs folder the file is checked against.
    data.run("mission-x", "20261003-084000", "Still at it").status("done").seen();
    RunIndex::Counters counters;
    const QList<::Run> next = loadFresh(c.runs, c.cacheFolder, &counters);
    EXPECT_EQ(counters.cacheHits, 1);
    EXPECT_EQ(next, loadFresh(c.runs, QString()));
    EXPECT_EQ(next.first().status, "done");
    EXPECT_TRUE(next.first().seen);
    // Now finished, it joins the file: the start after reads only the entry that is no run.
    EXPECT_EQ(counters.cacheWrites, 1);
    loadFresh(c.runs, c.cacheFolder, &counters);
    EXPECT_EQ(counters.reads, 1);
}

TEST(RunCache, ThousandsOfRunsSharingTheirWordsComeBackWhole)
{
    // Many runs, most saying the same words: every field of every run survives
    // the file, including text beyond Latin-1 and the optional fields' absence.
    QList<::Run> runs;
    const QString folder = "/data/agents/mission-x/runs";
    for (int i = 0; i < 3000; ++i) {
        ::Run run;
        run.id = QString::asprintf("20261003-%06d-%04x", i, i);
        run.status = i % 7 ? QString("done") : QString("died");
        run.question = i % 3 ? QString("What happened today?") : QString::fromUtf8("Qu\u2019a-t-on appris ? \xF0\x9F\x93\xB0");
        run.seen = i % 2;
        if (i % 5) run.resume = "session-" + QString::number(i % 11);
        if (i % 4) run.sessionID = QString::number(i * 7919) + (i % 9 ? QString() : QString::fromUtf8("-\u00e9t\u00e9"));
        if (i % 6) run.kind = i % 3 ? QString("chat") : QString("pull");
        run.setDir(folder + '/', run.id);
        runs << run;
    }
    FileStamp stamp;
    stamp.dev = 3;
    stamp.ino = 77;
    stamp.mtimeNs = 1'700'000'000'123'456'789;
    stamp.ctimeNs = stamp.mtimeNs + 5;
    stamp.folder = true;
    DataFolder data;
    const QString file = data.path() + "/cache/mission-x.runs";
    ASSERT_TRUE(RunCache::write(file, folder, stamp, runs));
    const auto back = RunCache::read(file, folder, stamp);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->runs.size(), runs.size());
    EXPECT_EQ(back->runs, runs);
    EXPECT_TRUE(back->others.isEmpty());
    for (qsizetype i = 0; i < runs.size(); i += 997) EXPECT_EQ(back->runs.at(i).dir(), runs.at(i).dir());
    // Repeated words are stored once, and Latin-1 text one byte a character: each
    // run adds its own id and session and seven fields (about 55 bytes here), not
    // a copy of every text it holds (about 180).
    EXPECT_LT(QFileInfo(file).size(), 3000 * 60);
    // The folder's other entries come back as written.
    const QStringList others{"20261004-090000-going", "20261003-000005-0005x", "not-a-run-yet"};
    ASSERT_TRUE(RunCache::write(file, folder, stamp, runs, others));
    const auto withOthers = RunCache::read(file, folder, stamp);
    ASSERT_TRUE(withOthers);
    EXPECT_EQ(withOthers->runs, runs);
    EXPECT_EQ(withOthers->others, others);
    // Another stamp of the folder, or another folder: not this file's.
    FileStamp moved = stamp;
    moved.mtimeNs += 1;
    EXPECT_FALSE(RunCache::read(file, folder, moved));
    EXPECT_FALSE(RunCache::read(file, folder + "2", stamp));
}

// Written aside, on a thread of its own: the load answers at once, and the file the
// index leaves once it goes is the one it writes in the load.
TEST(RunCache, WrittenAsideTheFileIsTheSameAndWaitedForAtTheEnd)
{
    StampsSettled settled;
    DataFolder data;
    sixRuns(data);
    const Cached c = cachedOf(data);
    QList<::Run> aside;
    {
        RunIndex index;
        index.setCacheFolder(c.cacheFolder);
        index.writeAside();
        aside = index.load(c.runs);
    }
    ASSERT_TRUE(QFileInfo::exists(c.file));
    QFile written(c.file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray asideBytes = written.readAll();
    written.close();
    QFile::remove(c.file);

    RunIndex::Counters counters;
    EXPECT_EQ(loadFresh(c.runs, c.cacheFolder, &counters), aside);
    EXPECT_EQ(counters.cacheWrites, 1);
    QFile inLoad(c.file);
    ASSERT_TRUE(inLoad.open(QIODevice::ReadOnly));
    EXPECT_EQ(inLoad.readAll(), asideBytes);
}

// A first look takes of the file its newest runs and those not seen; the others wait
// in the file's bytes. A marker on one of them, a new run in the folder or a full
// load before the background read made them: the answer is the folders' all the same.
TEST(RunCache, RunsLeftInTheFileByAFirstLookFollowChangesBeforeTheyArrive)
{
    StampsSettled settled;
    enum class Change { marker, newRun, fullLoad };
    for (const Change change : {Change::marker, Change::newRun, Change::fullLoad}) {
        SCOPED_TRACE(int(change));
        DataFolder data;
        for (int r = 0; r < 12; ++r) data.run("mission-x", QString::asprintf("20261003-08%02d00", r)).status("done").seen();
        data.run("mission-x", "20261003-080100").remove("seen");  // an old run never read
        const Cached c = cachedOf(data);
        loadFresh(c.runs, c.cacheFolder);
        ASSERT_TRUE(QFileInfo::exists(c.file));

        RunIndex index;
        index.setCacheFolder(c.cacheFolder);
        index.offer(RunIndex::readAhead(c.cacheFolder, {data.agentDir("mission-x")}, 3));
        const QList<::Run> first = index.loadRecent(c.runs, 3);
        EXPECT_EQ(Listed::ids(first),
                  (QStringList{"20261003-081100", "20261003-081000", "20261003-080900", "20261003-080100"}));
        EXPECT_TRUE(index.hasWaiting());
        EXPECT_EQ(index.counters().aheadHits, 1);
        QList<::Run> answer;
        if (change == Change::marker) {
            data.run("mission-x", "20261003-080300").status("died");
            index.drop(c.runs + "/20261003-080300");
            answer = index.loadRecent(c.runs, 3, RunIndex::Unchanged::everything);
        } else if (change == Change::newRun) {
            data.run("mission-x", "20261003-090000").status("done");
            pushStampOn(c.runs);
            answer = index.loadRecent(c.runs, 3);
        } else {
            answer = index.load(c.runs);
        }
        EXPECT_EQ(answer.size(), change == Change::newRun ? 13 : 12);
        EXPECT_EQ(answer, loadFresh(c.runs, QString()));
        EXPECT_FALSE(index.hasWaiting());
        // Made from the file's bytes: no folder of a finished run opened but the one changed.
        EXPECT_EQ(index.counters().reads, change == Change::fullLoad ? 0 : 1);
    }
}

// A start reads many agents' files ahead at once: each is answered, and the runs a
// file left waiting come back as the file held them, though it was replaced meanwhile.
TEST(RunCache, ManyFilesReadAheadKeepTheRunsTheyLeftThoughReplacedMeanwhile)
{
    StampsSettled settled;
    DataFolder data;
    const QString cacheFolder = RunCache::folderFor(data.path());
    QStringList agents;
    QHash<QString, QList<::Run>> whole;
    for (int a = 0; a < 70; ++a) {
        const QString agent = QString::asprintf("mission-%02d", a);
        for (int r = 0; r < 4; ++r) data.run(agent, QString::asprintf("20261003-08%02d00", r)).status("done").seen();
        agents << data.agentDir(agent);
        whole.insert(data.runsDir(agent), loadFresh(data.runsDir(agent), cacheFolder));
    }
    const RunIndex::ReadAheads ahead = RunIndex::readAhead(cacheFolder, agents, 1);
    ASSERT_EQ(ahead.size(), 70);
    for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
        const auto stamp = FileStamp::of(it.key());
        ASSERT_TRUE(stamp);
        ASSERT_TRUE(RunCache::write(RunCache::fileFor(cacheFolder, it.key()), it.key(), *stamp, {}));
    }
    for (auto it = whole.cbegin(); it != whole.cend(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const auto read = ahead.constFind(it.key());
        ASSERT_NE(read, ahead.cend());
        ASSERT_TRUE(read->contents && read->contents->rest);
        EXPECT_EQ(read->contents->runs, it->first(1));
        EXPECT_EQ(RunCache::restRuns(*read->contents->rest), it->mid(1));
    }
}
