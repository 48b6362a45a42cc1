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
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <xcb/xcb.h>

namespace callclose {

constexpr int kWaitCallClose = 60000;  // a bound on events; nothing here waits for time to pass
// A read of a window over the bus is hundreds of round trips through the program: on a
// starved machine one read can take most of a minute, and a window coming up meanwhile
// (Welcome, the needs alert) takes the keyboard and makes it read the wrong window once.
constexpr int kWaitRead = 3 * kWaitCallClose;

std::string log() { return TestHome::readLog().toStdString(); }

// Where the first control whose name passes sits in the program's windows.
std::optional<QRect> controlFrame(qint64 pid, const std::function<bool(const QString&)>& named)
{
    const QList<QRect> frames = controlFrames(pid, named, kWaitCallClose);
    if (frames.isEmpty()) return std::nullopt;
    return frames.first();
}

// The names of every control shown, for a message.
QStringList controlNames(qint64 pid)
{
    QStringList names;
    controlFrames(pid, [&](const QString& n) {
        names << n;
        return false;
    }, kWaitCallClose);
    return names;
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

// What the window manager's close button sends (as `wmctrl -c` does): a request to
// the manager, which asks the window's client to close it.
bool closeRequest(const QString& display, const QString& window)
{
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    const std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> guard(c, xcb_disconnect);
    if (xcb_connection_has_error(c)) return false;
    const char name[] = "_NET_CLOSE_WINDOW";
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
    if (!atom) return false;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = xcb_window_t(window.toULong());
    message.type = atom->atom;
    message.data.data32[1] = 2;  // from a pager or the like: the user asked
    std::free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));  // the server has it
    return true;
}

// The program on a private X server with openbox, a sound server for its microphone
// and the stand-in engine, with a call on with the assistant.
struct CallDesktop {
    bool home = (TestHome::pastFirstRun(), true);  // before anything made below
    PulseServer pulse;
    EngineRoot root;
    Xvfb server;
    QString display;
    std::unique_ptr<ScopedEnv> displayEnv;
    std::unique_ptr<ScopedEnv> treeEnv;
    std::unique_ptr<AccessibilityBus> bus;
    QProcess app;
    QString chat;  // team chat's window

    ~CallDesktop()
    {
        app.kill();
        app.waitForFinished();
    }

    // Everything up with a call on, or a failure or a skip said. With the desktop's
    // accessibility switch off the welcome opens at start, a first-start window beside
    // team chat: the call is made once it is up.
    void start(bool accessibility = true)
    {
        if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
        if (!pulse.error().isEmpty()) GTEST_SKIP() << pulse.error().toStdString();
        root.addAgent("chat", "# Assistant\n\n> Yours.\n");
        root.script("live", QJsonObject{{"result", "Hello."}});
        VESK_MANAGED_XVFB_OR_SKIP(server);
        display = server.display();
        displayEnv = std::make_unique<ScopedEnv>("DISPLAY", display.toUtf8());
        // The program's controls are read over the bus either way.
        if (!accessibility) treeEnv = std::make_unique<ScopedEnv>("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        bus = std::make_unique<AccessibilityBus>(display, accessibility);
        ASSERT_TRUE(bus->ok()) << bus->error().toStdString();
        ASSERT_TRUE(server.startProgram(app, VESK_APP_PATH, {"--team-chat"}));
        if (!accessibility)
            ASSERT_TRUE(QTest::qWaitFor([&] {
                return !xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Welcome$"}).isEmpty();
            }, kWaitCallClose)) << log();
        ASSERT_NO_FATAL_FAILURE(call());
    }

    // End Call in the question pressed: the call ends.
    void endCall(const QRect& button)
    {
        ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(button.center().x()), QString::number(button.center().y()),
                                      "click", "1"}));
        EXPECT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("call: ended").size() == 1; }, kWaitCallClose)) << log();
    }

    // The program quits on SIGTERM and leaves no engine call running.
    void quit()
    {
        app.terminate();
        EXPECT_TRUE(app.waitForFinished(kWaitCallClose));
        EXPECT_TRUE(root.waitUntilDone());
    }

    // Mirel → call → Audio Call, as the user does.
    void call()
    {
        // Team chat up and given the keyboard over X, then its window alone read over the
        // bus: a read of every window takes minutes on a loaded computer.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            chat = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}).split('\n').first();
            return !chat.isEmpty();
        }, kWaitCallClose)) << log();
        std::optional<QRect> callButton;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            if (xdotoolOutput(display, {"getwindowfocus"}) != chat) xdotool(display, {"windowactivate", chat});
            const QList<QRect> found = controlFrames(app.processId(), [](const QString& n) { return n.startsWith("Call "); },
                                                     kWaitCallClose, true);
            if (!found.isEmpty()) callButton = found.first();
            return callButton.has_value();
        }, kWaitRead)) << log();
        ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", chat}));
        ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(callButton->center().x()),
                                      QString::number(callButton->center().y()), "click", "1"}));
        // Its menu's first item, "Audio Call", from the keyboard.
        ASSERT_TRUE(xdotool(display, {"key", "Down", "Return"}));
        ASSERT_TRUE(QTest::qWaitFor([&] { return TestHome::logLines("call: started").size() == 1; }, kWaitCallClose)) << log();
        ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose));
    }

    bool listening() { return pulse.readers().contains(app.processId()); }

    // "End the call?" up above team chat with the keyboard: where its End Call is, and its window.
    std::optional<std::pair<QRect, QString>> asked()
    {
        // The keyboard goes to the question first: the bus is read once it is up, and
        // only its window, as a screen reader reads a window that has just come up.
        QString alert;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            alert = xdotoolOutput(display, {"getwindowfocus"});
            return !alert.isEmpty() && alert != chat;
        }, kWaitCallClose)) << "no alert: the keyboard is with " << alert.toStdString() << "\n" << log();
        std::optional<QRect> endCall;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QList<QRect> found = controlFrames(app.processId(), is("End Call"), kWaitCallClose, true);
            if (!found.isEmpty()) endCall = found.first();
            return endCall.has_value();
        }, kWaitRead)) << "no End Call in the window with the keyboard\n" << log();
        if (!endCall) return std::nullopt;
        EXPECT_TRUE(geometry(display, alert).contains(endCall->center())) << "the keyboard is with " << alert.toStdString();
        const QStringList order = stacking(display);
        EXPECT_GT(order.indexOf(alert), order.indexOf(chat)) << order.join(' ').toStdString();
        EXPECT_TRUE(visibleChat(display));
        return std::pair{*endCall, alert};
    }

    // The program started again with these arguments, handing them to the running one.
    bool again(const QStringList& arguments)
    {
        QProcess second;
        return server.startProgram(second, VESK_APP_PATH, arguments) && second.waitForFinished(kWaitCallClose) &&
               second.exitStatus() == QProcess::NormalExit;
    }
};

}  // namespace callclose

using namespace callclose;

// Esc in team chat with a call on: "End the call?" comes up above the window with the
// keyboard; Esc there is Cancel (call and window stay), "End Call" ends both.
TEST(CallCloseOnDesktop, EscAsksFirstAboveTheWindowAndCancelKeepsTheCall)
{
    CallDesktop desk;
    ASSERT_NO_FATAL_FAILURE(desk.start());
    if (IsSkipped()) return;
    const QString& display = desk.display;
    const QString& chat = desk.chat;

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    ASSERT_TRUE(desk.asked());
    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose))
        << "the keyboard did not come back to team chat";
    EXPECT_FALSE(controlFrame(desk.app.processId(), is("End Call")));
    EXPECT_TRUE(visibleChat(display));
    EXPECT_TRUE(TestHome::logLines("call: ended").isEmpty()) << log();

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    const auto endCall = desk.asked();
    ASSERT_TRUE(endCall);
    ASSERT_NO_FATAL_FAILURE(desk.endCall(endCall->first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleChat(display); }, kWaitCallClose));

    desk.quit();
}

// The window manager's close while "End the call?" is up is the same question, not a
// second close: Cancel leaves team chat shown with the call, which the tray's menu
// names with the way back to it; once the call ends the microphone is let go, and
// the program started again with --team-chat brings the window back.
TEST(CallCloseOnDesktop, AWindowCloseWhileAskedIsTheSameQuestionAndTheCallStaysInSight)
{
    CallDesktop desk;
    ASSERT_NO_FATAL_FAILURE(desk.start());
    if (IsSkipped()) return;
    const QString& display = desk.display;
    const QString& chat = desk.chat;
    const qint64 pid = desk.app.processId();
    ASSERT_TRUE(QTest::qWaitFor([&] { return desk.listening(); }, kWaitCallClose)) << "the call never opened the microphone\n"
                                                                                   << log();

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    const auto question = desk.asked();
    ASSERT_TRUE(question);
    ASSERT_TRUE(closeRequest(display, chat));
    // The manager acts on requests in order: once it has activated the alert, the
    // program has been asked to close team chat.
    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", question->second}));
    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose))
        << "the keyboard did not come back to team chat";
    EXPECT_TRUE(visibleChat(display));
    EXPECT_EQ(xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Team chat$"}), chat);
    EXPECT_FALSE(controlFrame(pid, is("End Call"))) << "asked twice";
    EXPECT_TRUE(TestHome::logLines("call: ended").isEmpty()) << log();
    EXPECT_TRUE(desk.listening());

    // The menu (in a window of its own here, with no tray host) says the call is on
    // and brings its window back from where the user put it.
    ASSERT_TRUE(xdotool(display, {"windowminimize", "--sync", chat}));
    EXPECT_TRUE(desk.listening()) << "a minimized window is still the call's";
    QString menuWindow;
    for (const QString& id : xdotoolOutput(display, {"search", "--onlyvisible", "--pid", QString::number(pid)}).split('\n'))
        if (!id.isEmpty() && id != chat) menuWindow = id;
    ASSERT_FALSE(menuWindow.isEmpty());
    const QString title = xdotoolOutput(display, {"getwindowname", menuWindow});
    // The window, its label and its menu bar's item all bear the name: the item is the
    // topmost of those a line high.
    std::optional<QRect> menuTitle;
    for (const QRect& r : controlFrames(pid, is(title), kWaitCallClose))
        if (r.height() < 40 && (!menuTitle || r.y() < menuTitle->y())) menuTitle = r;
    ASSERT_TRUE(menuTitle) << title.toStdString();
    ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(menuTitle->center().x()),
                                  QString::number(menuTitle->center().y()), "click", "1"}));
    std::optional<QRect> showCall;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (showCall = controlFrame(pid, is("Show the Call"))).has_value(); }, kWaitCallClose))
        << "the menu shows no call: " << controlNames(pid).join(", ").toStdString();
    EXPECT_TRUE(controlFrame(pid, is("On a call with Mirel"))) << controlNames(pid).join(", ").toStdString();
    ASSERT_TRUE(xdotool(display, {"mousemove", QString::number(showCall->center().x()),
                                  QString::number(showCall->center().y()), "click", "1"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleChat(display) && xdotoolOutput(display, {"getwindowfocus"}) == chat; },
                                kWaitCallClose)) << "the call's window did not come back";

    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    const auto endCall = desk.asked();
    ASSERT_TRUE(endCall);
    ASSERT_NO_FATAL_FAILURE(desk.endCall(endCall->first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !visibleChat(display) && !desk.listening(); }, kWaitCallClose));

    ASSERT_TRUE(desk.again({"--team-chat"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return visibleChat(display); }, kWaitCallClose)) << log();

    desk.quit();
}

// With other windows of the program open (the welcome the program opened by itself
// at start, the persona wizard asked for later and in front), Esc in team chat asks,
// and the question stands over team chat, the window it is about.
TEST(CallCloseOnDesktop, TheQuestionStandsOverTeamChatWhateverElseIsOpen)
{
    CallDesktop desk;
    ASSERT_NO_FATAL_FAILURE(desk.start(false));
    if (IsSkipped()) return;
    const QString& display = desk.display;
    const QString& chat = desk.chat;

    ASSERT_TRUE(desk.again({"--mirel"}));
    QString wizard;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        wizard = xdotoolOutput(display, {"search", "--onlyvisible", "--name", "^Mirel$"});
        return !wizard.isEmpty();
    }, kWaitCallClose)) << log();
    // The wizard comes forward with the keyboard; the user goes back to team chat after.
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == wizard; }, kWaitCallClose));
    // Team chat moved out of the middle, where a lost alert would land too.
    ASSERT_TRUE(xdotool(display, {"windowmove", "--sync", chat, "300", "200"}));
    ASSERT_TRUE(xdotool(display, {"windowactivate", "--sync", chat}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotoolOutput(display, {"getwindowfocus"}) == chat; }, kWaitCallClose))
        << "the keyboard is with " << xdotoolOutput(display, {"getwindowfocus"}).toStdString();
    ASSERT_TRUE(xdotool(display, {"key", "Escape"}));
    const auto question = desk.asked();
    ASSERT_TRUE(question);
    const QRect over = geometry(display, chat);
    const QRect alert = geometry(display, question->second);
    EXPECT_LT((alert.center() - over.center()).manhattanLength(), 40)
        << "alert at " << alert.x() << "," << alert.y() << " " << alert.width() << "x" << alert.height() << ", team chat at "
        << over.x() << "," << over.y() << " " << over.width() << "x" << over.height();

    ASSERT_NO_FATAL_FAILURE(desk.endCall(question->first));
    desk.quit();
}
