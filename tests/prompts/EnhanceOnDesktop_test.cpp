// The Enhance panel of the real program (edition tavlin) on a private X server with a
// window manager and the accessibility bus, sending into the stand-in chat app as a
// user clicks and types through xdotool; asked to end, it leaves no send folder behind.
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/ControlFrames.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"
#include "support/DesktopProgram.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>

namespace enhancedesktop {

constexpr int kWaitEnhanceOnDesktop = 60000;  // a bound on events; nothing here waits for time to pass

// Where the named control sits in the program's windows (the last of that name).
std::optional<QRect> frameOf(qint64 pid, const QString& name)
{
    const QList<QRect> frames = controlFrames(pid, [&](const QString& n) { return n == name; }, kWaitEnhanceOnDesktop);
    if (frames.isEmpty()) return std::nullopt;
    return frames.last();
}

std::optional<QRect> waitForFrame(qint64 pid, const QString& name)
{
    std::optional<QRect> frame;
    if (!QTest::qWaitFor([&] { return (frame = frameOf(pid, name)).has_value(); }, kWaitEnhanceOnDesktop)) return std::nullopt;
    return frame;
}

}  // namespace enhancedesktop

using namespace enhancedesktop;

// The panel opened first, then words typed into Claude's box, then the ask typed into
// the panel: the ask lands in Claude's box on a line after what was there.
TEST(EnhanceOnDesktop, AnAskTypedAfterWordsInClaudesBoxLandsBelowThem)
{
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    TestHome::pastFirstRun();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, QStringLiteral("1920x1200x24"));
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    // Claude at the top left, clear of the panel, which opens in the middle of the screen.
    const QString claudeWindow = xdotoolOutput(server.display(), {"getwindowfocus"});
    ASSERT_TRUE(xdotool(server.display(), {"windowmove", "--sync", claudeWindow, "0", "0"}));

    DesktopProgram program(server, {"--dock-open"}, "tavlin");
    QProcess& app = program.app;
    ASSERT_TRUE(app.waitForStarted());
    const auto log = [] { return TestHome::readLog().toStdString(); };

    const auto tile = waitForFrame(app.processId(), "Enhance");
    ASSERT_TRUE(tile) << log();
    ASSERT_TRUE(clickAt(server.display(), tile->center()));
    const auto ask = waitForFrame(app.processId(), "Your ask");
    ASSERT_TRUE(ask) << log();

    const auto box = waitForFrame(claude.pid(), "Prompt");
    ASSERT_TRUE(box);
    ASSERT_FALSE(box->intersects(*ask));
    ASSERT_TRUE(clickAt(server.display(), box->center()));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "first"}));
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nfirst"), kWaitEnhanceOnDesktop)) << claude.dump().toStdString();

    ASSERT_TRUE(clickAt(server.display(), ask->center()));
    ASSERT_TRUE(xdotool(server.display(), {"type", "--delay", "20", "hello"}));
    const auto send = waitForFrame(app.processId(), "Send to Claude");
    ASSERT_TRUE(send) << log();
    ASSERT_TRUE(clickAt(server.display(), send->center()));

    EXPECT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\nfirst\nhello"), kWaitEnhanceOnDesktop))
        << claude.dump().toStdString() << "\n" << log();
    ASSERT_TRUE(QTest::qWaitFor([] { return !TestHome::logLines("enhance: sent").isEmpty(); }, kWaitEnhanceOnDesktop)) << log();
    const QString sent = TestHome::logLines("enhance: sent").constFirst();
    EXPECT_TRUE(sent.startsWith("enhance: sent 0 pictures (") && sent.endsWith("ms)")) << sent.toStdString();
    // Our window had just hidden: Claude is brought forward all the same before the paste.
    EXPECT_EQ(TestHome::logLines("bringing Claude forward").size(), 1) << log();

    // The send's folder lives on a while for Claude to read; asked to end (SIGTERM, as a
    // session ending does), the program takes it along instead of leaving it to the next start.
    const auto sendFolders = [] {
        return QDir(QDir::tempPath()).entryList({"tavlin-send-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    };
    EXPECT_EQ(sendFolders().size(), 1);
    app.terminate();
    ASSERT_TRUE(app.waitForFinished(kWaitEnhanceOnDesktop)) << log();
    EXPECT_EQ(app.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sendFolders(), QStringList{}) << log();
}
