// Closing team chat with a call on, in the real program on a private X server with a
// window manager, a sound server for its microphone and the stand-in engine for the
// call: the keys go to the real windows through xdotool, as a user's do.
#include "support/AccessibilityBus.h"
#include "support/ControlFrames.h"
#include "support/EngineRoot.h"
#include "support/LogLines.h"
#include "support/PulseServer.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>
#include <optional>

namespace callclose {

constexpr int kWaitCallClose = 60000;  // a bound on events; nothing here waits for time to pass

// Where the first control whose name passes sits in the program's windows.
std::optional<QRect> controlFrame(qint64 pid, const std::function<bool(const QString&)>& named)
{
    const QList<QRect> frames = controlFrames(pid, named, kWaitCallClose);
    if (frames.isEmpty()) return std::nullopt;
    return frames.first();
}

std::function<bool(const QString&)> is(const QString& name)
{
    return [name](const QString& n) { return n == name; };
}

// The managed windows bottom to top, as the window manager stacks them.
QStringList stacking(const QString& display)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    if (!p.waitForFinished(20000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput()).section('#', 1).trimmed();
    QStringList ids;
    for (const QString& hex : out.split(',', Qt::SkipEmptyParts)) ids << QString::number(hex.trimmed().toULongLong(nullptr, 16));
    return ids;
}

QRect geometry(const QString& display, const QString& window)
{
    const QString shape = xdotoolOutput(display, {"getwindowgeometry", "--shell", window});
    QRect r;
    for (const QString& line : shape.split('\n')) {
        const int v = line.section('=', 1).toInt();
        if (line.startsWith("X=")) r.moveLeft(v);
        if (line.startsWith("Y=")) r.moveTop(v);
        if (line.startsWith("WIDTH=")) r.setWidth(v);
        if (line.startsWith("HEIGHT=")) r.setHeight(v);
    }
    return r;
}

bool visibleChat(const QString& display)
{
    return !xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}).isEmpty();
}

}  // namespace callclose

using namespace callclose;

// Esc in team chat with a call on: "End the call?" comes up above the window with the
// keyboard; Esc there is Cancel (call and window stay), "End Call" ends both.
TEST(CallCloseOnDesktop, EscAsksFirstAboveTheWindowAndCancelKeepsTheCall)
{
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    TestHome::pastFirstRun();
    PulseServer pulse;
    if (!pulse.error().isEmpty()) GTEST_SKIP() << pulse.error().toStdString();
    EngineRoot root;
    root.addAgent("chat", "# Assistant\n\n> Yours.\n");
    root.script("live", QJsonObject{{"result", "Hello."}});
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    const QString display = server.display();
    ScopedEnv displayEnv("DISPLAY", display.toUtf8());
    AccessibilityBus bus(display);
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();

    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--team-chat"}));
    const auto stop = qScopeGuard([&] {
        app.kill();
        app.waitForFinished();
    });
    const auto log = [] { return TestHome::readLog().toStdString(); };

    std::optional<QRect> callButton;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (callButton = controlFrame(app.processId(), [](const QString& n) { return n.startsWith("Call "); })).has_value();
    }, kWaitCallClose)) << log();
    const QStringList chats = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}).split('\n');
    ASSERT_FALSE(chats.first().isEmpty());
    const QString chat = chats.first();
    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", chat}));
    ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(callButton->center().x()),
                                  QString::number(callButton->center().y()), "click", "1"}));
    // Its menu's first item, "Audio Call", from the keyboard.
    ASSERT_TRUE(xdotool(display, {"key", "Down", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("call: started").size() == 1; }, kWaitCallClose)) << log();
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose));

    const auto asked = [&] {
        std::optional<QRect> endCall;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (endCall = controlFrame(app.processId(), is("End Call"))).has_value(); },
                                    kWaitCallClose)) << "no alert\n" << log();
        if (!endCall) return std::optional<QRect>();
        // The alert has the keyboard and stands above team chat.
        QString alert;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            alert = xdotoolOutput(display, {"getwindowfocus"});
            return alert != chat && geometry(display, alert).contains(endCall->center());
        }, kWaitCallClose)) << "the keyboard is with " << alert.toStdString();
        const QStringList order = stacking(display);
        EXPECT_GT(order.indexOf(alert), order.indexOf(chat)) << order.join(' ').toStdString();
        EXPECT_TRUE(visibleChat(display));
        return endCall;
    };

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    ASSERT_TRUE(asked());
    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose))
        << "the keyboard did not come back to team chat";
    EXPECT_FALSE(controlFrame(app.processId(), is("End Call")));
    EXPECT_TRUE(visibleChat(display));
    EXPECT_TRUE(TestHome::logLines("call: ended").isEmpty()) << log();

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    const auto endCall = asked();
    ASSERT_TRUE(endCall);
    ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(endCall->center().x()),
                                  QString::number(endCall->center().y()), "click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("call: ended").size() == 1; }, kWaitCallClose)) << log();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleChat(display); }, kWaitCallClose));

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitCallClose));
    EXPECT_TRUE(root.waitUntilDone());
}
