// The guide of the real program on a private X server with a window manager and
// the accessibility bus, over the stand-in chat app: the bubble's "Tell it more…"
// field as a user meets it, clicked and typed into through xdotool.
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/ControlFrames.h"
#include "support/EngineRoot.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/DesktopProgram.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace guidemore {

constexpr int kWaitGuideMore = 60000;  // a bound on events; nothing here waits for time to pass

// Where the control of this name sits in the program's windows (the last of that name).
std::optional<QRect> controlFrame(qint64 pid, const QString& name)
{
    const QList<QRect> frames = controlFrames(pid, [&](const QString& n) { return n == name; }, kWaitGuideMore);
    if (frames.isEmpty()) return std::nullopt;
    return frames.last();
}

// The window's WM_HINTS input field as the window manager reads it: whether it takes the keyboard.
QString inputHint(const QString& display, const QString& window)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("DISPLAY", display);
    p.setProcessEnvironment(env);
    p.start("xprop", {"-id", window, "WM_HINTS"});
    if (!p.waitForFinished(20000)) return {};
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const qsizetype at = out.indexOf("Client accepts input or input focus: ");
    return at < 0 ? QString() : out.mid(at + 37).section('\n', 0, 0).trimmed();
}

QString windowName(const QString& display, const QString& window)
{
    return window + " \"" + xdotoolOutput(display, {"getwindowname", window}) + "\" "
           + xdotoolOutput(display, {"getwindowclassname", window}) + " " + xdotoolOutput(display, {"getactivewindow"})
           + " " + xdotoolOutput(display, {"getwindowgeometry", window});
}

QString stepsAnswer(const QJsonArray& steps)
{
    return "Here are the steps:\n"
           + QString::fromUtf8(QJsonDocument(QJsonObject{{"steps", steps}, {"done", false}}).toJson(QJsonDocument::Compact));
}

}  // namespace guidemore

using namespace guidemore;

// The goal sent, the keyboard is with the guided app again; the field takes the typed
// keys (not the guided app), Return sends them on with the same app guided, and the
// keyboard goes back to that app.
TEST(GuideMoreOnDesktop, TheMoreFieldTakesTheKeysAndGivesTheKeyboardBack)
{
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    TestHome::pastFirstRun();
    EngineRoot root;
    root.script("warm", QJsonObject{{"result", stepsAnswer({QJsonObject{{"say", "Click Send"}, {"target", 1}}})}});
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    const QString claudeWindow = xdotoolOutput(server.display(), {"getwindowfocus"});

    DesktopProgram program(server, {"--dock-open"}, "tavlin");
    QProcess& app = program.app;
    ASSERT_TRUE(app.waitForStarted());
    const auto log = [] { return TestHome::readLog().toStdString(); };

    std::optional<QRect> guideMe;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (guideMe = controlFrame(app.processId(), "Guide me")).has_value(); },
                                kWaitGuideMore)) << log();
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(clickAt(server.display(), guideMe->center()));
    // The goal panel takes the keyboard as it comes up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(server.display(), {"getwindowfocus"}) != claudeWindow; },
                                kWaitGuideMore)) << log();
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "send hello"}));
    ASSERT_TRUE(xdotool(server.display(), {"key", "Return"}));

    std::optional<QRect> more;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (more = controlFrame(app.processId(), "Tell it more…")).has_value(); },
                                kWaitGuideMore)) << log();
    // With no tray host the program's menu is a window of its own, hidden while the
    // picture is taken and shown again: the keyboard stays with the guided app.
    EXPECT_EQ(xdotoolOutput(server.display(), {"getwindowfocus"}), claudeWindow)
        << "the keyboard went to " << windowName(server.display(), xdotoolOutput(server.display(), {"getwindowfocus"})).toStdString();
    // The user back in the guided app, then clicking "Tell it more…".
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(clickAt(server.display(), more->center()));
    QString bubble;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        bubble = xdotoolOutput(server.display(), {"getwindowfocus"});
        return bubble != claudeWindow;
    }, kWaitGuideMore)) << "the bubble never took the keyboard";
    EXPECT_EQ(inputHint(server.display(), bubble), "True");

    // Clicked into, as a user does: the field sits left of its Send.
    std::optional<QRect> send;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (send = controlFrame(app.processId(), "Send")).has_value(); },
                                kWaitGuideMore));
    ASSERT_TRUE(clickAt(server.display(), QPoint(send->left() - 40, send->center().y())));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "the blue one"}));
    ASSERT_TRUE(xdotool(server.display(), {"key", "Return"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("guide: told").size() == 1; }, kWaitGuideMore))
        << claude.dump().toStdString() << " / " << windowName(server.display(), xdotoolOutput(server.display(), {"getwindowfocus"})).toStdString() << log();
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(server.display(), {"getwindowfocus"}) == claudeWindow; },
                                kWaitGuideMore)) << "the keyboard stayed with the bubble";
    EXPECT_EQ(claude.dump(), "0 pictures\n");
    EXPECT_FALSE(log().find("There's no app in front to guide.") != std::string::npos);

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitGuideMore));
    EXPECT_TRUE(root.waitUntilDone());
}
