// The real program's dock pinned to Claude on a private X server with a window
// manager and the accessibility bus: whether its window is on the screen, read from
// the X server, as the user clicks and launches.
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

#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

namespace dockpin {

constexpr int kWaitDockPin = 60000;  // a bound on events; nothing here waits for time to pass

// The map state of the program's window titled "Dock", or nothing when there is none.
std::optional<bool> dockMapped(const QString& display)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::optional<bool> out;
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return out;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // Managed or not, the dock is a child of the root or of a frame the manager made.
    QList<xcb_window_t> todo{root};
    while (!todo.isEmpty() && !out) {
        const xcb_window_t w = todo.takeFirst();
        if (auto* name = xcb_get_property_reply(c, xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr)) {
            const QByteArray text(static_cast<const char*>(xcb_get_property_value(name)), xcb_get_property_value_length(name));
            std::free(name);
            if (text == "Dock") {
                if (auto* a = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, w), nullptr)) {
                    out = a->map_state == XCB_MAP_STATE_VIEWABLE;
                    std::free(a);
                }
                break;
            }
        }
        if (w != root && todo.size() > 4096) break;
        if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr)) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) todo << children[i];
            std::free(tree);
        }
    }
    xcb_disconnect(c);
    return out;
}

// Another application's window: a plain X window of class "Editor" that names this
// test's parent process as its owner.
class EditorWindow {
public:
    explicit EditorWindow(const QString& display)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 900, 600, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        const char wmClass[] = "editor\0Editor";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                            wmClass);
        const char pidName[] = "_NET_WM_PID";
        auto* atom = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, sizeof pidName - 1, pidName), nullptr);
        const quint32 pid = quint32(getppid());
        if (atom) xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
        std::free(atom);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    ~EditorWindow() { xcb_disconnect(m_c); }
    QString id() const { return QString::number(m_window); }

private:
    xcb_connection_t* m_c;
    xcb_window_t m_window;
};

}  // namespace dockpin

using namespace dockpin;

// Pinned with no Claude running, the dock stays on the screen. With Claude there and
// another app in front it steps aside, and a second launch with --dock-open shows it.
TEST(DockPinOnDesktop, APinnedDockStaysWithoutClaudeAndDockOpenShowsIt)
{
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    TestHome::pastFirstRun();
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server);
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    AccessibilityBus bus(server.display());
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();

    DesktopProgram program(server, {"--dock-open"});
    QProcess& app = program.app;
    ASSERT_TRUE(app.waitForStarted());
    const auto log = [] { return TestHome::readLog().toStdString(); };

    QList<QRect> pin;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        pin = controlFrames(app.processId(), [](const QString& n) { return n == "Pin to Claude"; }, kWaitDockPin);
        return !pin.isEmpty();
    }, kWaitDockPin)) << log();
    ASSERT_EQ(dockMapped(server.display()), true);
    ASSERT_TRUE(clickAt(server.display(), pin.first().center()));
    ASSERT_TRUE(QTest::qWaitFor([] { return !TestHome::logLines("dock pinned to Claude").isEmpty(); }, kWaitDockPin)) << log();
    // Once the button says so, the first pin tick has long been handled.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !controlFrames(app.processId(), [](const QString& n) { return n == "Unpin from Claude"; }, kWaitDockPin).isEmpty()
            || dockMapped(server.display()) != true;
    }, kWaitDockPin));
    EXPECT_EQ(dockMapped(server.display()), true) << log();

    // Claude comes: the dock goes beside it, and steps aside for another app.
    ClaudeStandin claude(server.display());
    ASSERT_TRUE(claude.waitForDump(QStringLiteral("0 pictures\n")));
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    EditorWindow editor(server.display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return xdotool(server.display(), {"windowactivate", "--sync", editor.id()}); }, kWaitDockPin));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dockMapped(server.display()) == false; }, kWaitDockPin)) << log();

    // A second launch hands --dock-open to the running program, which shows the dock.
    QProcess again;
    again.setProcessEnvironment(app.processEnvironment());
    again.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    again.start(VESK_APP_PATH, {"--dock-open"});
    ASSERT_TRUE(again.waitForFinished(kWaitDockPin));
    EXPECT_TRUE(QTest::qWaitFor([&] { return dockMapped(server.display()) == true; }, kWaitDockPin)) << log();
    EXPECT_EQ(xdotoolOutput(server.display(), {"getactivewindow"}), editor.id());
}
