// The store learns of changes from the file system and of a run's end from its
// process, and otherwise rests: no beat looks at the folders while nothing changes.
#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "base/Files.h"
#include "support/Child.h"
#include "support/DataFolder.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <gtest/gtest.h>

using RunRecord = ::Run;

namespace {

using Listed::ids;
using Listed::names;

// Spins the event loop until `done` holds; false after a generous limit.
bool waitUntil(const std::function<bool()>& done)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        if (limit.elapsed() > 30000) return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

QString statusOf(const AgentStore& store, const QString& agent, const QString& id)
{
    for (const RunRecord& run : store.runs().value(agent))
        if (run.id == id) return run.status;
    return QStringLiteral("(none)");
}

QString summaryOf(const AgentStore& store, const QString& agent)
{
    const auto found = store.views().agentNamed(agent);
    return found ? found->summary : QStringLiteral("(none)");
}

}  // namespace

// Each kind of change reaches the store through the folders' reports: the store
// rests between them, with only its slow safety check running.
TEST(StoreWake, ChangesReachTheStoreFromTheFileSystemWithoutABeat)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat", "Talks.");
    data.run("chat", "20261003-080000").status("done");
    auto going = data.run("chat", "20261003-081000");
    going.status("working");
    AgentStore store(data.path(), engine.path());
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    EXPECT_TRUE(store.safetyTimer().isActive());
    EXPECT_GE(store.safetyTimer().interval(), 60 * 1000);

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool()> seen;
    };
    const QList<Case> cases{
        {"a new run", [&] { data.run("chat", "20261003-090000").status("done"); },
         [&] { return ids(store.runs().value("chat")).contains("20261003-090000"); }},
        {"a run going finishes", [&] { going.status("done"); },
         [&] { return statusOf(store, "chat", "20261003-081000") == "done"; }},
        {"a new agent", [&] { data.agent("newcomer", "Arrives."); },
         [&] { return names(store.agents()).contains("newcomer"); }},
        {"a persona rewritten", [&] { data.agent("chat", "Talks less."); },
         [&] { return summaryOf(store, "chat") == "Talks less."; }},
        {"an agent removed", [&] { QDir(data.agentDir("newcomer")).removeRecursively(); },
         [&] { return !names(store.agents()).contains("newcomer"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_TRUE(waitUntil(c.seen));
        // Nothing left to look at on a beat.
        EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    }
}

// A run going whose engine process ends without a word in its folder is seen
// ended when the process ends; while it runs, the store rests.
TEST(StoreWake, ARunWhoseProcessEndsIsSeenEndedWithoutABeat)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    QDir().mkpath(dir.path() + "/bin");
    ASSERT_TRUE(Files::writeAtomic(dir.path() + "/bin/vesk", "sleep 60\nexit 0\n"));
    Child process(QStringLiteral("/bin/sh"), {dir.path() + "/bin/vesk", QStringLiteral("run"), QStringLiteral("chat")});
    ASSERT_GT(process.pid(), 0);

    EngineRoot engine;
    DataFolder data;
    data.agent("chat");
    data.run("chat", "20261003-080000").status("working").pid(process.pid());
    AgentStore store(data.path(), engine.path());
    QList<AgentStore::EndedRun> ended;
    QObject::connect(&store, &AgentStore::runsEnded, [&](const QList<AgentStore::EndedRun>& runs) { ended += runs; });
    EXPECT_EQ(statusOf(store, "chat", "20261003-080000"), "working");
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    process.process.kill();
    process.process.waitForFinished();
    ASSERT_TRUE(waitUntil([&] { return !ended.isEmpty(); }));
    EXPECT_EQ(ended.first().second.id, "20261003-080000");
    EXPECT_EQ(ended.first().second.status, "died");
}

// An engine root not there yet, nor the folder above it: the store rests on a
// watch of the nearest folder that is, and sees the agents folder when it comes,
// made a level at a time or all at once.
TEST(StoreWake, AnEngineRootMadeLaterIsSeenWithoutABeat)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    DataFolder data;
    data.agent("chat");
    const QString root = dir.path() + "/tools/engine";
    AgentStore store(data.path(), root);
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    auto arrive = [&](const QString& name) {
        QDir().mkpath(root + "/agents/" + name);
        ASSERT_TRUE(Files::writeAtomic(root + "/agents/" + name + "/persona.md", "# " + name.toUtf8() + "\n\n> Came later.\n"));
    };
    // A level at a time, the store taking in each level's report.
    ASSERT_TRUE(QDir().mkpath(dir.path() + "/tools"));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    ASSERT_TRUE(QDir().mkpath(root));
    QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
    arrive("scout");
    EXPECT_TRUE(waitUntil([&] { return names(store.agents()).contains("scout"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    // Gone, then all at once.
    ASSERT_TRUE(QDir(dir.path() + "/tools").removeRecursively());
    EXPECT_TRUE(waitUntil([&] { return !names(store.agents()).contains("scout"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
    arrive("ranger");
    EXPECT_TRUE(waitUntil([&] { return names(store.agents()).contains("ranger"); }));
    EXPECT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
}

// The data folder's agents folder comes later, two levels at once, holding runs of an
// agent the engine root already lists: they are read, though no report named them.
TEST(StoreWake, AnAgentsFolderMadeLaterWithRunsOfAListedAgentIsRead)
{
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/wake-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    EngineRoot engine;
    ASSERT_TRUE(QDir().mkpath(engine.path() + "/agents/chat"));
    ASSERT_TRUE(Files::writeAtomic(engine.path() + "/agents/chat/persona.md", "# chat\n\n> Talks.\n"));
    const QString later = dir.path() + "/later/.vesk";
    AgentStore store(later, engine.path());
    ASSERT_TRUE(names(store.agents()).contains("chat"));
    ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));

    DataFolder data(later);
    data.run("chat", "20261003-080000").status("done");
    EXPECT_TRUE(waitUntil([&] { return ids(store.runs().value("chat")).contains("20261003-080000"); }));
}

namespace {

// How a file is changed by hand: written over in place (`printf … > file`: same
// file, truncated), replaced by a rename (`mv`: a new file takes the name), or removed.
enum class How { inPlace, byRename, removed };

void changeByHand(How how, const QString& path, const QByteArray& bytes)
{
    switch (how) {
    case How::inPlace: {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
        break;
    }
    case How::byRename: {
        const QFileInfo target(path);
        const QString staged = target.path() + "/." + target.fileName() + ".new";
        QFile f(staged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << staged.toStdString();
        ASSERT_EQ(f.write(bytes), bytes.size());
        f.close();
        ASSERT_EQ(std::rename(QFile::encodeName(staged).constData(), QFile::encodeName(path).constData()), 0)
            << path.toStdString();
        break;
    }
    case How::removed: ASSERT_TRUE(QFile::remove(path)) << path.toStdString(); break;
    }
}

}  // namespace

// Every file the program reads again while it runs, changed by hand on disk in each
// way a person or another program changes it, shows in the store within 2 s: the
// store rests on its watches before each change, and no beat or clock brings it in.
TEST(StoreWake, EveryFileReadWhileRunningShowsWithinTwoSecondsOfAHandEdit)
{
    EngineRoot engine;
    DataFolder data;
    data.agent("chat", "Talks.");
    data.mission("news", {{"title", "Morning News"}, {"circle", "Press"}});
    data.agent("news", "Reads.");
    ASSERT_TRUE(QDir().mkpath(engine.path() + "/agents/scout"));
    ASSERT_TRUE(Files::writeAtomic(engine.path() + "/agents/scout/persona.md", "# scout\n\n> Looks around.\n"));
    const QString teams = data.path() + "/teams.json";
    ASSERT_TRUE(Files::writeAtomic(teams, R"({"Press": {"objective": "First"}})"));
    const auto a = data.run("chat", "20261003-080000").status("working");
    const auto b = data.run("chat", "20261003-081000").status("working");
    const auto c = data.run("chat", "20261003-082000").status("working");
    const auto d = data.run("chat", "20261003-083000").status("working");
    const auto e = data.run("chat", "20261003-084000").status("working");
    AgentStore store(data.path(), engine.path());
    store.setMode(QString("concise"));  // as the tray's Agent mode menu does

    // What the store announces of the files its refresh does not read, as it announces them.
    QString objective = "(not announced)";
    QObject::connect(&store, &AgentStore::teamsChanged, [&] { objective = TeamsFile::objective(teams, "Press"); });
    QString newsUp = "(not announced)";
    QObject::connect(&store, &AgentStore::statusChanged, [&](const QString& agent) {
        if (agent == "news") newsUp = QString::number(store.views().inFlight().up);
    });

    const QString chat = data.agentDir("chat");
    const QString news = data.agentDir("news");
    auto icon = [&] {
        if (store.tileless().contains("chat")) return QStringLiteral("hidden");
        const auto found = store.views().agentNamed("chat");
        return found ? found->icon : QStringLiteral("(none)");
    };
    auto title = [&] {
        const auto found = store.views().agentNamed("news");
        return found && found->mission ? found->mission->title : QStringLiteral("(none)");
    };
    auto runC = [&] {
        for (const RunRecord& run : store.runs().value("chat"))
            if (run.id == c.id()) return run;
        return RunRecord{};
    };
    auto seen = [&] { return runC().seen ? QStringLiteral("seen") : QStringLiteral("unseen"); };
    auto fields = [&] {
        const RunRecord run = runC();
        return QStringList{run.question, run.kind.value_or("-"), run.sessionID.value_or("-"), run.resume.value_or("-")}.join(" ");
    };
    QProcess ended;
    ended.start(QStringLiteral("/bin/true"), {});
    ASSERT_TRUE(ended.waitForStarted());
    const QByteArray endedPid = QByteArray::number(ended.processId()) + "\n";
    ASSERT_TRUE(ended.waitForFinished());

    struct Step {
        How how;
        QString path;
        QByteArray bytes;
        QString shows;
    };
    struct Row {
        const char* file;
        std::function<QString()> shown;
        QList<Step> steps;
    };
    const QList<Row> rows{
        {"mode", [&] { return store.mode().value_or("(none)"); },
         {{How::inPlace, store.modeFile(), "  \n", "(none)"},
          {How::byRename, store.modeFile(), "chill\n", "chill"},
          {How::inPlace, store.modeFile(), "concise\n", "concise"},
          {How::removed, store.modeFile(), {}, "(none)"}}},
        {"teams.json", [&] { return objective; },
         {{How::inPlace, teams, R"({"Press": {"objective": "Ship it"}})", "Ship it"},
          {How::byRename, teams, R"({"Press": {"objective": "Ship more"}})", "Ship more"},
          {How::removed, teams, {}, ""}}},
        {"persona.md in the data folder", [&] { return summaryOf(store, "chat"); },
         {{How::inPlace, chat + "/persona.md", "# chat\n\n> Talks less.\n", "Talks less."},
          {How::byRename, chat + "/persona.md", "# chat\n\n> Talks more.\n", "Talks more."}}},
        {"persona.md in the engine root", [&] { return summaryOf(store, "scout"); },
         {{How::inPlace, engine.path() + "/agents/scout/persona.md", "# scout\n\n> Looks closer.\n", "Looks closer."},
          {How::byRename, engine.path() + "/agents/scout/persona.md", "# scout\n\n> Looks away.\n", "Looks away."}}},
        {"agent.json", icon,
         {{How::inPlace, chat + "/agent.json", R"({"icon": "star"})", "star"},
          {How::byRename, chat + "/agent.json", R"({"hidden": true})", "hidden"},
          {How::removed, chat + "/agent.json", {}, "person.crop.circle"}}},
        {"mission.json", title,
         {{How::inPlace, news + "/mission.json", R"({"title": "Evening News", "circle": "Press"})", "Evening News"},
          {How::byRename, news + "/mission.json", R"({"title": "Night News", "circle": "Press"})", "Night News"}}},
        {"archived", [&] { return names(store.archived()).contains("news") ? QStringLiteral("archived") : QStringLiteral("listed"); },
         {{How::inPlace, news + "/archived", "", "archived"},
          {How::removed, news + "/archived", {}, "listed"},
          {How::byRename, news + "/archived", "", "archived"},
          {How::removed, news + "/archived", {}, "listed"}}},
        {"done", [&] { return newsUp; },
         {{How::inPlace, news + "/done", "paused\n", "0"},
          {How::removed, news + "/done", {}, "1"},
          {How::byRename, news + "/done", "paused\n", "0"},
          {How::removed, news + "/done", {}, "1"}}},
        {"a run's status", [&] { return statusOf(store, "chat", a.id()) + " " + statusOf(store, "chat", b.id()); },
         {{How::inPlace, a.dir() + "/status", "done\n", "done working"},
          {How::byRename, b.dir() + "/status", "done\n", "done done"}}},
        {"a run's pid, its process ended", [&] { return statusOf(store, "chat", d.id()) + " " + statusOf(store, "chat", e.id()); },
         {{How::inPlace, d.dir() + "/pid", endedPid, "died working"},
          {How::byRename, e.dir() + "/pid", endedPid, "died died"}}},
        {"a run's input.md, kind, session_id and resume", fields,
         {{How::inPlace, c.dir() + "/input.md", "Hi", "Hi - - -"},
          {How::byRename, c.dir() + "/input.md", "Hey", "Hey - - -"},
          {How::inPlace, c.dir() + "/kind", "chat\n", "Hey chat - -"},
          {How::byRename, c.dir() + "/kind", "voice\n", "Hey voice - -"},
          {How::inPlace, c.dir() + "/session_id", "s1\n", "Hey voice s1 -"},
          {How::byRename, c.dir() + "/session_id", "s2\n", "Hey voice s2 -"},
          {How::inPlace, c.dir() + "/resume", "s0\n", "Hey voice s2 s0"},
          {How::byRename, c.dir() + "/resume", "s9\n", "Hey voice s2 s9"}}},
        {"a run's seen marker", seen,
         {{How::inPlace, c.dir() + "/seen", "", "seen"},
          {How::removed, c.dir() + "/seen", {}, "unseen"},
          {How::byRename, c.dir() + "/seen", "", "seen"}}},
    };
    for (const Row& row : rows) {
        for (const Step& step : row.steps) {
            SCOPED_TRACE(QStringLiteral("%1, %2 to \"%3\"")
                             .arg(row.file, step.how == How::inPlace    ? "written in place"
                                            : step.how == How::byRename ? "replaced by a rename"
                                                                        : "removed",
                                  step.shows)
                             .toStdString());
            // At rest: nothing but a watch can bring the change in.
            ASSERT_TRUE(waitUntil([&] { return !store.lookTimer().isActive(); }));
            if (row.shown() == step.shows) {
                ADD_FAILURE() << "shown before the change";
                continue;
            }
            changeByHand(step.how, step.path, step.bytes);
            QElapsedTimer took;
            took.start();
            while (row.shown() != step.shows && took.elapsed() < 2000)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
            EXPECT_EQ(row.shown(), step.shows) << "after " << took.elapsed() << " ms";
        }
    }
}
