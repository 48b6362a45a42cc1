// The program on a private X server with the accessibility bus: the trigger
// keys held and a region dragged through xdotool, as a user would, and the
// picture grabbed by the real grabbing program.
#include "support/TestPaths.h"
#include "support/AccessibilityBus.h"
#include "support/DataFolder.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

namespace {

constexpr int kWaitHighlighterOnDesktop = 60000;  // a bound on events; nothing here waits for time to pass

bool logged(const QString& line) { return TestHome::logLines().contains(line); }

QString windowUnderPointer(const QString& display)
{
    const QString where = xdotoolOutput(display, {"getmouselocation", "--shell"});
    const QRegularExpressionMatch m = QRegularExpression("WINDOW=(\\d+)").match(where);
    return m.hasMatch() ? m.captured(1) : QString();
}

}  // namespace

TEST(HighlighterOnDesktop, HeldKeysAndADragTakeAPicture)
{
    for (const char* tool : {"xdotool", "maim"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    // Without Claude running the picture waits for the assistant in the hub.
    DataFolder(TestHome::dataFolder()).agent("chat");
    Xvfb server;
    ASSERT_TRUE(server.start()) << server.missing().toStdString();
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();

    QProcess app;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("DISPLAY", server.display());
    env.insert("VESK_FLAVOR", "tromble");
    app.setProcessEnvironment(env);
    app.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    app.start(VESK_APP_PATH, {});
    ASSERT_TRUE(app.waitForStarted());
    const QString display = server.display();
    const auto until = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return done() || app.state() == QProcess::NotRunning; }, kWaitHighlighterOnDesktop) && done();
    };

    ASSERT_TRUE(until([] { return logged("screenshot keys: monitor in (Accessibility on)"); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(xdotool(display, {"mousemove", "100", "100"}));
    const QString root = windowUnderPointer(display);
    ASSERT_TRUE(xdotool(display, {"keydown", "super+alt"}));
    ASSERT_TRUE(until([] { return logged("dim on 1 screen(s), area, from keys"); })) << TestHome::readLog().toStdString();
    // The dim layer is under the pointer once the server has mapped it.
    ASSERT_TRUE(until([&] {
        const QString now = windowUnderPointer(display);
        return !now.isEmpty() && now != root;
    }));
    ASSERT_TRUE(xdotool(display, {"mousedown", "1"}));
    ASSERT_TRUE(until([] { return logged("drag start (area)"); }));
    ASSERT_TRUE(xdotool(display, {"mousemove", "200", "150"}));
    ASSERT_TRUE(xdotool(display, {"mousemove", "300", "200"}));
    ASSERT_TRUE(xdotool(display, {"mouseup", "1"}));
    ASSERT_TRUE(until([] { return !TestHome::logLines("screencapture").isEmpty(); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(xdotool(display, {"keyup", "super+alt"}));

    const QStringList lines = TestHome::logLines();
    const qsizetype dim = lines.indexOf("dim on 1 screen(s), area, from keys");
    EXPECT_EQ(lines.mid(dim + 1).filter(QRegularExpression("^(drag|dim off)")),
              (QStringList{"drag start (area)", "drag done 200x100", "dim off (dragging=true)"}));
    const QString shot = TestHome::logLines("screencapture").first();
    const QRegularExpressionMatch m = QRegularExpression("^screencapture exit=0 bytes=(\\d+) in \\d+ms$").match(shot);
    ASSERT_TRUE(m.hasMatch()) << shot.toStdString();
    EXPECT_GT(m.captured(1).toLongLong(), 0);
    EXPECT_TRUE(QDir(QDir::tempPath()).entryList({"vesk-*.png"}, QDir::Files).isEmpty());
    EXPECT_TRUE(until([] { return logged("screenshot waiting in chat"); })) << TestHome::readLog().toStdString();

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitHighlighterOnDesktop));
}
