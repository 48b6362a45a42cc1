// The check run as the developer starts it: the program as a child, against
// the stand-in chat app on a private X server with the accessibility bus, and
// the stand-in engine.
#include "guide/GuideRead.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/EngineRoot.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int kEventWait = 60000;  // a bound on events; nothing here waits for time to pass

struct Ran {
    QStringList lines;
    // Holds the exit code after a normal exit; a crash gives -1, so it can't pass for a clean 0.
    int status = -1;
};

Ran check(const QStringList& args, const QProcessEnvironment& env)
{
    QProcess app;
    app.setProcessEnvironment(env);
    // The child's error output goes straight to the test's own, which keeps warnings out of the
    // lines compared below.
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(VESK_APP_PATH, QStringList{"--guide-check"} + args);
    EXPECT_TRUE(app.waitForStarted(kEventWait));
    // Waiting this way keeps the event loop turning, so QProcess can notice the exit and collect
    // the output. The bound is 120 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return app.state() == QProcess::NotRunning; }, 2 * kEventWait));
    Ran ran;
    // Output ending in a line break would otherwise add an empty last line; blank lines in between
    // are dropped too.
    ran.lines = QString::fromUtf8(app.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ran.status = app.exitStatus() == QProcess::NormalExit ? app.exitCode() : -1;
    return ran;
}

QProcessEnvironment baseEnv(const QString& tmp)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    // The child's temporary files land in a folder of the test's own, where leftovers can be
    // looked for afterwards.
    env.insert("TMPDIR", tmp);
    return env;
}

}  // namespace

TEST(GuideCheckRun, AnAppThatIsNotRunning)
{
    QTemporaryDir tmp, out;
    EngineRoot root;
    QProcessEnvironment env = baseEnv(tmp.path());
    env.insert("VESK_ROOT", root.path());
    const Ran ran = check({"com.example.none", "open settings", out.filePath("g.png")}, env);
    // An app that isn't running is an answer, not a failure, so the exit code is still 0.
    EXPECT_EQ(ran.status, 0);
    EXPECT_EQ(ran.lines, QStringList{"not running: com.example.none"});
    EXPECT_TRUE(QDir(out.path()).isEmpty());
    EXPECT_TRUE(root.calls().isEmpty());
}

TEST(GuideCheckRun, TheStandinReadPicturedAskedAndDrawn)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    // The number the check will give the Send button, once the window is on the bus.
    int send = 0;
    // The outer wait repeats the whole read until the button turns up, since an early read may
    // come before the window's controls are there. The result arrives through a callback, hence
    // the inner wait; 0 means not found yet.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        std::optional<GuideRead::Result> got;
        GuideRead::read(claude.pid(), {}, [&](const GuideRead::Result& r) { got = r; });
        if (!QTest::qWaitFor([&] { return got.has_value(); }, kEventWait)) return false;
        for (const GuideControl& c : got->controls)
            if (c.role == "button" && c.label == "Send") send = c.n;
        return send > 0;
    }, kEventWait));

    EngineRoot root;
    // The answer has a line of prose before its JSON, so the check has to pick the steps out of
    // mixed text. The first target is the number just read, the second one that matches no
    // control.
    const QString result = "Here are the steps:\n"
                           + QString::fromUtf8(QJsonDocument(QJsonObject{
                                 {"steps", QJsonArray{QJsonObject{{"say", "Click Send"}, {"target", send}},
                                                      QJsonObject{{"say", "Open the ghost menu"}, {"target", 999}}}},
                                 {"done", true}}).toJson(QJsonDocument::Compact));
    root.script("run", QJsonObject{{"result", result}});
    QTemporaryDir tmp, out;
    QProcessEnvironment env = baseEnv(tmp.path());
    env.insert("VESK_ROOT", root.path());
    env.insert("DISPLAY", server.display());
    env.insert("DBUS_SESSION_BUS_ADDRESS", bus.address());
    const QString picture = out.filePath("g.png");
    const Ran ran = check({"com.anthropic.claudefordesktop", "open settings", picture}, env);
    EXPECT_EQ(ran.status, 0);
    const QString all = ran.lines.join('\n');
    // Four timing lines, the answer line and two steps make 7. Stopping here on fewer keeps the
    // indexing below within the list.
    ASSERT_GE(ran.lines.size(), 7) << all.toStdString();
    EXPECT_TRUE(ran.lines[0].startsWith("timing: agent store first use ")) << all.toStdString();
    EXPECT_TRUE(ran.lines[1].startsWith("timing: agent store refresh "));
    EXPECT_TRUE(QRegularExpression("^timing: read \\d+ controls \\d+ms$").match(ran.lines[2]).hasMatch()) << all.toStdString();
    EXPECT_TRUE(ran.lines[3].startsWith("timing: Dock and menu bar "));
    EXPECT_TRUE(ran.lines[4].startsWith("guide answered in ")) << all.toStdString();
    EXPECT_EQ(ran.lines.mid(ran.lines.size() - 2), (QStringList{"1. Click Send", "2. Open the ghost menu (not on screen)"}));

    const QList<QStringList> calls = root.callArgs();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(EngineRoot::shape(calls[0]),
              (QStringList{"run", "guide", "Goal: open settings", "--image", "IMAGE", "--context", "CONTEXT"}));
    const QString context = root.calls()[0]["context"].toString();
    EXPECT_TRUE(context.startsWith("The picture is the whole screen, at ")) << context.toStdString();

    // One path was passed, yet three pictures are expected: the other two take its base name with
    // a suffix. A missing file also loads as a null image.
    for (const char* name : {"g.png", "g-steps.png", "g-more.png"}) {
        const QImage image(out.filePath(name));
        EXPECT_FALSE(image.isNull()) << name;
        // QFile::copy doesn't overwrite, so a picture kept from an earlier run stays unless it is
        // removed first.
        if (!qEnvironmentVariableIsEmpty("VESK_RENDER_DIR"))
            QFile::copy(out.filePath(name), qEnvironmentVariable("VESK_RENDER_DIR") + "/check-" + QString(name));
    }
    EXPECT_TRUE(QDir(tmp.path()).entryList({"vesk-guide-check-*"}, QDir::Files).isEmpty());
}
