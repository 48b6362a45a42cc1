// The program on a private X server with the accessibility bus: the trigger
// keys held and a region dragged through xdotool, as a user would, and the
// picture grabbed by the real grabbing program.
#include "support/TestPaths.h"
#include "support/AccessibilityBus.h"
#include "support/ClaudeStandin.h"
#include "support/DataFolder.h"
#include "platform/Defaults.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr int kWaitHighlighterOnDesktop = 60000;  // a bound on events; nothing here waits for time to pass

bool logged(const QString& line) { return TestHome::logLines().contains(line); }

QString windowUnderPointer(const QString& display)
{
    const QString where = xdotoolOutput(display, {"getmouselocation", "--shell"});
    const QRegularExpressionMatch m = QRegularExpression("WINDOW=(\\d+)").match(where);
    return m.hasMatch() ? m.captured(1) : QString();
}

// Whether a window the window manager lists is modal (_NET_WM_STATE_MODAL): a
// dialog that blocks the rest of its program.
bool dialogShows(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return false;
    }
    const auto atom = [&](const char* name) {
        auto* reply = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    };
    const auto cardinals = [&](xcb_window_t w, xcb_atom_t property, xcb_atom_t type) {
        QList<quint32> out;
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, property, type, 0, 1024), nullptr);
        if (reply) {
            const auto* values = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) out << values[i];
        }
        std::free(reply);
        return out;
    };
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t type = atom("_NET_WM_WINDOW_TYPE"), dialog = atom("_NET_WM_WINDOW_TYPE_DIALOG");
    bool found = false;
    for (quint32 w : cardinals(root, atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW))
        found = found || cardinals(w, type, XCB_ATOM_ATOM).contains(dialog);
    xcb_disconnect(c);
    return found;
}

// The managed windows from the bottom of the stack to its top (_NET_CLIENT_LIST_STACKING).
QList<quint32> stacking(const QString& display)
{
    QList<quint32> out;
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (!c || xcb_connection_has_error(c)) {
        if (c) xcb_disconnect(c);
        return out;
    }
    const char name[] = "_NET_CLIENT_LIST_STACKING";
    auto* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (atom) {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        if (reply) {
            const auto* ids = static_cast<const quint32*>(xcb_get_property_value(reply));
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) out << ids[i];
        }
        std::free(reply);
    }
    std::free(atom);
    xcb_disconnect(c);
    return out;
}

// Where the managed window of this exact title stands in the stacking; -1 when it is not there.
qsizetype stackedAt(const QString& display, const QString& title)
{
    const QStringList ids = xdotoolOutput(display, {"search", "--name", "^" + title + "$"}).split('\n', Qt::SkipEmptyParts);
    const QList<quint32> order = stacking(display);
    for (qsizetype i = 0; i < order.size(); ++i)
        if (ids.contains(QString::number(order[i]))) return i;
    return -1;
}

}  // namespace

// A first start under openbox, as a new user meets it: the needs alert waits for
// an answer. The default keys held and a drag still take the picture: it lands in Claude at the size dragged, and the
// steps are logged in order.
TEST(HighlighterOnDesktop, OnAFirstStartUnderOpenboxTheDefaultKeysAndADragTakeAPicture)
{
    for (const char* tool : {"xdotool", "maim"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed (scripts/setup installs it)";
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    const QString display = server.display();
    QTemporaryDir pictures;
    ClaudeStandin claude(display, {"--pictures", pictures.path()});
    ASSERT_TRUE(claude.waitForDump("0 pictures\n"));

    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH));
    const auto until = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return done() || app.state() == QProcess::NotRunning; }, kWait) && done();
    };
    ASSERT_TRUE(until([] { return logged("screenshot keys: monitor in (Accessibility on)"); })) << TestHome::readLog().toStdString();
    // Neither Claude Code nor uv is installed here: the needs alert is up.
    ASSERT_TRUE(until([&] { return dialogShows(display); }));

    ASSERT_TRUE(xdotool(display, {"mousemove", "100", "100"}));
    const QString under = windowUnderPointer(display);
    ASSERT_TRUE(xdotool(display, {"keydown", "super+alt"}));
    ASSERT_TRUE(until([] { return logged("dim on 1 screen(s), area, from keys"); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(until([&] {
        const QString now = windowUnderPointer(display);
        return !now.isEmpty() && now != under;
    }));
    ASSERT_TRUE(xdotool(display, {"mousedown", "1"}));
    ASSERT_TRUE(until([] { return logged("drag start (area)"); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(xdotool(display, {"mousemove", "200", "150"}));
    ASSERT_TRUE(xdotool(display, {"mousemove", "300", "200"}));
    ASSERT_TRUE(xdotool(display, {"mouseup", "1"}));
    ASSERT_TRUE(until([] { return !TestHome::logLines("screencapture").isEmpty(); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(xdotool(display, {"keyup", "super+alt"}));

    const QStringList lines = TestHome::logLines();
    const qsizetype dim = lines.indexOf("dim on 1 screen(s), area, from keys");
    EXPECT_EQ(lines.mid(dim + 1).filter(QRegularExpression("^(drag|dim off|screencapture)")).mid(0, 3),
              (QStringList{"drag start (area)", "drag done 200x100", "dim off (dragging=true)"}));
    const QRegularExpressionMatch m =
        QRegularExpression("^screencapture exit=0 bytes=(\\d+) in \\d+ms$").match(TestHome::logLines("screencapture").first());
    ASSERT_TRUE(m.hasMatch()) << TestHome::logLines("screencapture").first().toStdString();
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"vesk-*.png"}, QDir::Files), QStringList()) << TestHome::readLog().toStdString();

    // The picture reaches Claude, as large as the region dragged.
    // Waits for the whole file: the stand-in may still be writing it when it first shows.
    ASSERT_TRUE(until([&] { return !QImage(pictures.filePath("1.png")).isNull(); })) << TestHome::readLog().toStdString();
    EXPECT_EQ(QImage(pictures.filePath("1.png")).size(), QSize(200, 100));

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWait));
}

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
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH));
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
    EXPECT_EQ(QDir(QDir::tempPath()).entryList({"vesk-*.png"}, QDir::Files), QStringList()) << TestHome::readLog().toStdString();
    EXPECT_TRUE(until([] { return logged("screenshot waiting in chat"); })) << TestHome::readLog().toStdString();

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitHighlighterOnDesktop));
}

// The first ask box after a start, under a capture beside the dock, stands above
// the dock in the window manager's stacking, and stays there while it is used.
TEST(HighlighterOnDesktop, TheFirstAskBoxAfterAStartIsAboveTheDock)
{
    for (const char* tool : {"xdotool", "maim"})
        ASSERT_FALSE(QStandardPaths::findExecutable(tool).isEmpty()) << tool << " is not installed (scripts/setup installs it)";
    TestHome::pastFirstRun();
    DataFolder(TestHome::dataFolder()).agent("chat");
    Defaults::shared().setBool("labs.circleAsk", true);
    Defaults::shared().setBool("askAfterCapture", true);
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, QStringLiteral("1600x1000x24"));
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    const QString display = server.display();
    ClaudeStandin claude(display);
    ASSERT_TRUE(claude.waitForDump("0 pictures\n"));
    ASSERT_TRUE(focusWindowOfClass(display, QStringLiteral("Claude")));

    QProcess app;
    ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH));
    const auto until = [&](const std::function<bool()>& done) {
        return QTest::qWaitFor([&] { return done() || app.state() == QProcess::NotRunning; }, kWaitHighlighterOnDesktop) && done();
    };
    ASSERT_TRUE(until([] { return logged("screenshot keys: monitor in (Accessibility on)"); })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(until([&] { return stackedAt(display, "Dock") >= 0; })) << TestHome::readLog().toStdString();

    // A capture whose box opens over the dock's corner of the screen.
    ASSERT_TRUE(xdotool(display, {"mousemove", "1200", "500"}));
    const QString under = windowUnderPointer(display);
    ASSERT_TRUE(xdotool(display, {"keydown", "super+alt"}));
    ASSERT_TRUE(until([&] {
        const QString now = windowUnderPointer(display);
        return logged("dim on 1 screen(s), area, from keys") && !now.isEmpty() && now != under;
    })) << TestHome::readLog().toStdString();
    ASSERT_TRUE(xdotool(display, {"mousedown", "1"}));
    ASSERT_TRUE(until([] { return logged("drag start (area)"); }));
    ASSERT_TRUE(xdotool(display, {"mousemove", "1300", "550"}));
    ASSERT_TRUE(xdotool(display, {"mousemove", "1400", "600"}));
    ASSERT_TRUE(xdotool(display, {"mouseup", "1"}));
    ASSERT_TRUE(xdotool(display, {"keyup", "super+alt"}));
    ASSERT_TRUE(until([] { return logged("ask box open"); })) << TestHome::readLog().toStdString();
    const QString box = QStringLiteral("Ask about the capture");
    ASSERT_TRUE(until([&] { return stackedAt(display, box) >= 0; }));
    // The dock follows Claude every 0.4 s: a question typed and sent takes longer than that.
    ASSERT_TRUE(xdotool(display, {"type", "--delay", "80", "where is this"}));
    ASSERT_TRUE(xdotool(display, {"key", "Return"}));
    ASSERT_TRUE(until([] { return !TestHome::logLines("ask: ").isEmpty(); })) << TestHome::readLog().toStdString();
    EXPECT_GT(stackedAt(display, box), stackedAt(display, "Dock"));

    app.terminate();
    EXPECT_TRUE(app.waitForFinished(kWaitHighlighterOnDesktop));
}
