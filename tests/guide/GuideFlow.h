/*
 * The fixture sets up a desktop with one editor window, swaps the guide's window callbacks for
 * recorders that append to `events` and `spoken`, and puts the guide's delays on a clock that
 * moves by hand. A test scripts the engine through `root`, then calls open(), picture() and
 * settle() in that order, since the goal needs a ready warm process and the answer is awaited once
 * the picture is in. Work in threads and child processes is awaited through qWaitFor, while the
 * guide's own delays pass when `timers` is advanced.
 */
#pragma once
// A guide on doubles of the desktop (apps, windows, accessibility tree, screen
// grab) and the stand-in engine as a real child process.
#include "agents/RunState.h"
#include "agents/WarmAgent.h"
#include "app/AppName.h"
#include "base/Files.h"
#include "base/Json.h"
#include "paste/ClaudeAppSettings.h"
#include "guide/Guide.h"
#include "guide/GuideFollow.h"
#include "guide/view/GuideWindows.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/EngineRoot.h"
#include "support/FakeAccessibility.h"
#include "support/FakeAppRegistry.h"
#include "support/FakeClock.h"
#include "support/FakeForeignWindows.h"
#include "support/FakeScreenGrab.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

using A = Accessibility;
using Phase = GuideState::Phase;
constexpr int kWait = 30000;  // a bound on events; nothing here waits for time to pass
constexpr qint64 kPid = 4242;

// `states` is a mask of A::bit() values; left at 0 the node is not active, editable or focused.
FakeAccessibility::Node node(int role, const QString& name, QRect frame, quint64 states = 0)
{
    FakeAccessibility::Node n;
    n.role = role;
    n.name = name;
    n.frame = frame;
    n.states = states;
    return n;
}

// A line of prose stands before the object, so the guide has to find the JSON inside a reply
// instead of parsing the reply whole.
QString answer(const QJsonObject& o)
{
    return "Here are the steps:\n" + QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// An empty `after` leaves the key out, so the guide meets a missing key and not an empty string.
QJsonObject steps(QJsonArray list, bool done = false, const QString& after = {})
{
    QJsonObject o{{"steps", list}, {"done", done}};
    if (!after.isEmpty()) o.insert("after", after);
    return o;
}

// `target` is a control's number in the list read from the app: in the window SetUp builds, File
// is 1, Save is 2 and Name is 3.
QJsonObject say(const QString& text, std::optional<int> target = std::nullopt, const QString& kind = {})
{
    QJsonObject s{{"say", text}};
    if (target) s.insert("target", *target);
    if (!kind.isEmpty()) s.insert("do", kind);
    return s;
}

class GuideFlow : public ::testing::Test {
public:
    void SetUp() override
    {
        qputenv("TMPDIR", QFile::encodeName(TestHome::path() + "/tmp"));
        QDir().mkpath(TestHome::path() + "/tmp");
        RunState::setPollIntervalForTesting(0);
        apps.apps = {{kPid, "editor", "Editor"}};
        apps.front(kPid);
        // Process id, rectangle and title match the frame added to the tree below; change them
        // together, or the two doubles describe different windows.
        windows.windows.insert(kPid, {7, QRect(100, 50, 800, 600), false, "Untitled"});
        const QString app = tree.addApp(kPid);
        window = tree.add(app, node(A::roleFrame, "Untitled", QRect(100, 50, 800, 600), A::bit(A::stateActive)));
        const QString bar = tree.add(window, node(A::roleMenuBar, "", QRect(100, 50, 800, 24)));
        tree.add(bar, node(A::roleMenuItem, "File", QRect(100, 50, 40, 24)));
        save = tree.add(window, node(A::rolePushButton, "Save", QRect(120, 100, 80, 30)));
        name = tree.add(window, node(A::roleEntry, "Name", QRect(120, 150, 300, 26), A::bit(A::stateEditable)));
        Guide::setScheduleForTesting(timers.schedule());
        installWindows();
    }
    void TearDown() override
    {
        // The guide and its warm agent are static and outlive the fixture, so the guide is closed
        // first and the engine's processes are then waited for, before `root` goes away.
        Guide::close();
        EXPECT_TRUE(QTest::qWaitFor([] { return !WarmAgent::guide().anyRunning(); }, kWait));
        EXPECT_TRUE(root.waitUntilDone());
    }

    // `following`: the real monitor and follow timer instead of recorders.
    void installWindows(bool following = false)
    {
        Guide::Windows w;
        // The text is taken at the moment of the call, so an event such as "bubble Thinking" tells
        // what the bubble said then, even if the state changes later.
        w.showBubble = [this] { events << "bubble " + Guide::state().say(); };
        w.closeBubble = [this] { events << "close bubble"; };
        w.showAskPanel = [this] { events << "ask panel"; };
        w.hideAskPanel = [this] { events << "hide ask panel"; };
        w.showRings = [this] { events << "rings"; };
        w.clearRings = [this] { events << "clear rings"; };
        w.watchForYou = [this] { events << "watch"; };
        w.stopWatching = [this] { events << "stop watching"; };
        w.startFollowing = [this] { events << "follow"; };
        w.stopFollowing = [this] { events << "stop following"; };
        w.hideOurWindows = [] { return GuideWindows::hideOurWindows(); };
        w.speak = [this](const QString& text, const QString& id) { spoken << id + ": " + text; };
        // This has to come after the recorders are set: install() puts its own callbacks into `w`,
        // and a later assignment would overwrite them.
        if (following) GuideFollow::install(w);
        Guide::setWindows(w);
    }

    // A new guide whose warm process is ready, the goal typed and submitted.
    void open(const QString& goal)
    {
        Guide::start();
        ASSERT_TRUE(QTest::qWaitFor([] { return WarmAgent::guide().isReady(); }, kWait));
        Guide::state().setGoal(goal);
        Guide::begin();
    }
    // The reading ends, the picture's delay passes and the grab answers.
    void picture()
    {
        // One pending timer means that the reading has ended and the picture's delay is queued.
        // The count is exact, so another timer left in the queue would keep this wait from ending.
        ASSERT_TRUE(QTest::qWaitFor([&] { return timers.pending() == 1; }, kWait)) << Guide::state().say().toStdString();
        timers.advance(Guide::pictureDelayMs);
        ASSERT_EQ(grabs.pending.size(), 1);
        grabs.finish();
    }
    // Like the other helpers that use ASSERT, this returns void, as gtest's fatal assertions
    // require.
    void settle(Phase phase)
    {
        ASSERT_TRUE(QTest::qWaitFor([&] { return Guide::state().phase() == phase; }, kWait))
            << int(Guide::state().phase()) << " " << Guide::state().say().toStdString();
    }
    // Lines sent to warm processes, oldest first.
    QStringList requests() const
    {
        // Each logged entry holds the sent line as a string that is JSON itself, so it is parsed a
        // second time to reach "text". A line that doesn't parse gives an empty string and keeps
        // its place in the list.
        QStringList out;
        for (const QJsonObject& l : root.lines())
            out << Json::parseObject(l["line"].toString().toUtf8()).value_or(QJsonObject())["text"].toString();
        return out;
    }
    QList<QStringList> warmArgs() const
    {
        QList<QStringList> out;
        // value(0) gives an empty string for a call without arguments, where an index would
        // assert.
        for (const QStringList& a : root.callArgs())
            if (a.value(0) == "warm") out << a;
        return out;
    }

    // Members are built in the order they are declared, so the clock has to stand before the
    // timers that take it.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ClockTimers timers{clock};
    EngineRoot root;
    FakeAppRegistry apps;
    FakeForeignWindows windows;
    FakeScreenGrab grabs;
    FakeAccessibility tree;
    QString window, save, name;
    QStringList events;
    QStringList spoken;
};

}  // namespace
