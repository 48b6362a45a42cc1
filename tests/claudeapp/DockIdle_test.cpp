// The program at rest on a desktop: once the dock, the tray item and team chat
// are drawn, the event loop has nothing left to do. A handler that posts what it
// handles (a layout request answered by invalidating a layout) keeps the main
// thread busy for as long as the program runs.
//
// The case starts an X server with a window manager and a tray host, then runs
// itself again as a child on it (the test processes draw offscreen); the child
// counts what its event loop delivers over a fixed number of turns of the loop,
// so nothing here depends on how fast the machine is.
#include "claudeapp/Overlay.h"
#include "claudeapp/view/DockEntry.h"
#include "shell/Menus.h"
#include "support/ScopedEnv.h"
#include "support/Xvfb.h"
#include "teamchat/view/TeamChatWindow.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <gtest/gtest.h>
#include <cstdio>
#include <unistd.h>

namespace {

constexpr int kIdleWait = 60000;        // a bound on events; nothing here waits for time to pass
constexpr int kCountedTurns = 2000;  // turns of the event loop, without waiting, counted
constexpr int kHandful = 10;         // what a quiet loop may still meet in them (a timer's work)
const char* const kChildVariable = "VESK_DOCK_IDLE_CHILD";

// Counts what the event loop hands to any object: the events that are posted
// rather than sent (layout and update requests, queued calls, deferred deletes).
class PostedCounter : public QObject {
public:
    int layoutRequests = 0;
    int posted = 0;
    PostedCounter() { qApp->installEventFilter(this); }
    ~PostedCounter() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::LayoutRequest: ++layoutRequests; [[fallthrough]];
        case QEvent::UpdateRequest:
        case QEvent::MetaCall:
        case QEvent::DeferredDelete:
        case QEvent::UpdateLater:
            ++posted;
            break;
        default:
            if (event->type() >= QEvent::User) ++posted;
            break;
        }
        return false;
    }
};

// Turns the loop until 100 turns in a row met nothing (at most 20,000 turns), then
// answers what the next kCountedTurns turns met.
QJsonObject countAtRest()
{
    PostedCounter counter;
    int quietTurns = 0;
    for (int turn = 0; turn < 20000 && quietTurns < 100; ++turn) {
        const int before = counter.posted;
        QCoreApplication::processEvents();
        quietTurns = counter.posted == before ? quietTurns + 1 : 0;
    }
    counter.layoutRequests = counter.posted = 0;
    for (int turn = 0; turn < kCountedTurns; ++turn) QCoreApplication::processEvents();
    return {{"layout", counter.layoutRequests}, {"posted", counter.posted}};
}

bool exposed(QWidget* w)
{
    return w && w->isVisible() && w->windowHandle() && w->windowHandle()->isExposed();
}

// The child: the program's long-lived windows as it puts them up at start.
void runChild()
{
    QJsonObject out;
    Menus::install();
    DockEntry::create();
    auto dockWindow = [] {
        Overlay* o = Overlay::current();
        return o ? dynamic_cast<QWidget*>(o->panel()) : nullptr;
    };
    if (!QTest::qWaitFor([&] { return exposed(dockWindow()); }, kIdleWait)) {
        std::printf("{\"error\":\"the dock did not show\"}\n");
        return;
    }
    out.insert("expanded", countAtRest());
    DockEntry::toggle();
    if (!QTest::qWaitFor([&] { return !Overlay::current()->expanded() && exposed(dockWindow()); }, kIdleWait)) {
        std::printf("{\"error\":\"the dock did not collapse\"}\n");
        return;
    }
    out.insert("collapsed", countAtRest());
    DockEntry::toggle();
    TeamChatWindows::open();
    if (!QTest::qWaitFor([&] { return exposed(TeamChatWindow::existing()) && exposed(dockWindow()); }, kIdleWait)) {
        std::printf("{\"error\":\"team chat did not show\"}\n");
        return;
    }
    out.insert("teamChat", countAtRest());
    std::printf("%s\n", QJsonDocument(out).toJson(QJsonDocument::Compact).constData());
    std::fflush(stdout);
    // The child's answer is printed: its windows go with the process, not through
    // the test main's teardown, which is the parent's to check.
    ::_exit(0);
}

}  // namespace

TEST(DockIdle, OnceDrawnTheDockTheTrayAndTeamChatLeaveTheEventLoopQuiet)
{
    if (qEnvironmentVariableIsSet(kChildVariable)) {
        runChild();
        return;
    }
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    QProcessEnvironment env = server.programEnvironment();
    env.insert(kChildVariable, "1");
    // The child leaves the long-lived windows to the process's end; leaks are the parent's concern.
    env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
    // The child runs this one case, whatever share of the cases this process runs.
    for (const char* name : {"GTEST_SHARD_INDEX", "GTEST_TOTAL_SHARDS", "GTEST_OUTPUT"}) env.remove(name);

    QProcess tray;
    const QString trayer = QStandardPaths::findExecutable("trayer");
    ASSERT_FALSE(trayer.isEmpty()) << "trayer is not installed (scripts/setup installs it)";
    tray.setProcessEnvironment(env);
    tray.start(trayer, {"--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24"});
    ASSERT_TRUE(tray.waitForStarted());

    QProcess child;
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=DockIdle.OnceDrawnTheDockTheTrayAndTeamChatLeaveTheEventLoopQuiet"});
    ASSERT_TRUE(child.waitForStarted());
    const bool finished = QTest::qWaitFor([&] { return child.state() == QProcess::NotRunning; }, 3 * kIdleWait);
    if (!finished) child.kill();
    tray.terminate();
    tray.waitForFinished();
    ASSERT_TRUE(finished) << "the child did not end";
    const QByteArray output = child.readAllStandardOutput();
    ASSERT_EQ(child.exitCode(), 0) << output.toStdString();
    QJsonObject counts;
    for (const QByteArray& line : output.split('\n'))
        if (line.startsWith('{')) counts = QJsonDocument::fromJson(line).object();
    ASSERT_FALSE(counts.isEmpty()) << output.toStdString();
    ASSERT_FALSE(counts.contains("error")) << output.toStdString();
    for (const char* state : {"expanded", "collapsed", "teamChat"}) {
        const QJsonObject c = counts.value(state).toObject();
        ASSERT_FALSE(c.isEmpty()) << state;
        EXPECT_LE(c.value("layout").toInt(), kHandful) << state << " over " << kCountedTurns << " turns";
        EXPECT_LE(c.value("posted").toInt(), kHandful) << state << " over " << kCountedTurns << " turns";
    }
}
