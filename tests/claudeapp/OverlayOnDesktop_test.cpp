#include "claudeapp/Overlay.h"
#include "claudeapp/OverlayGeometry.h"
#include "platform/AppRegistry.h"
#include "platform/ClaudeMatch.h"
#include "platform/Defaults.h"
#include "platform/ForeignWindows.h"
#include "support/ClaudeStandin.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

constexpr int kWaitOverlayOnDesktop = 20000;  // a bound on events; nothing here waits for time to pass
namespace G = OverlayGeometry;

// Keeps only what the controller asks of its window: 64 × 64 collapsed, 222 × 520 expanded.
class RecordingPanel final : public OverlayPanel {
public:
    // Not owned; make() sets it. While it is null the size is the collapsed one.
    const Overlay* overlay = nullptr;
    QSizeF fittingSize() override { return overlay && overlay->expanded() ? QSizeF(222, 520) : QSizeF(64, 64); }
    QRectF frame() const override { return m_frame; }
    void setFrame(const QRectF& f) override { m_frame = f; }
    bool isShown() const override { return m_shown; }
    void orderFront() override { m_shown = true; }
    void orderOut() override { m_shown = false; }
    bool hasShadow() const override { return false; }
    void setShadow(bool) override {}
    bool floating() const override { return true; }
    void setFloating(bool) override {}
    bool owns(const QWindow*) const override { return false; }

private:
    QRectF m_frame;
    bool m_shown = false;
};

// Another application's window: a plain X window of class "Editor" that names
// this test's parent process as its owner.
class OtherWindow {
public:
    explicit OtherWindow(const QString& display)
    {
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_window = xcb_generate_id(m_c);
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_window, screen->root, 0, 0, 300, 200, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
        // The property holds two strings, instance and class, each ended by a zero; sizeof counts
        // the last zero too.
        const char wmClass[] = "editor\0Editor";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, sizeof wmClass,
                            wmClass);
        // The parent is a process other than this one, so the window passes for another
        // application's and frontIs() can wait for its id.
        const quint32 pid = quint32(getppid());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_window, atom("_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
        xcb_map_window(m_c, m_window);
        xcb_flush(m_c);
    }
    // Closing the connection also destroys the window, since the server frees what the client
    // made.
    ~OtherWindow() { xcb_disconnect(m_c); }
    QString id() const { return QString::number(m_window); }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 asks for the atom to be made if the server does not have it yet; a failed reply
        // gives XCB_ATOM_NONE.
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    xcb_connection_t* m_c;
    xcb_window_t m_window;
};

// A window's frame as the window manager draws it: the geometry of the window it
// reparented the client into, read on a connection of the test's own.
QRect managersFrame(const QString& display, quint32 client)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    QRect out;
    // Under a reparenting window manager the client's parent is the frame. If either request
    // fails, the empty rectangle is returned, which no waiting condition here takes for a match.
    if (auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, client), nullptr)) {
        if (auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, tree->parent), nullptr)) {
            out = QRect(g->x, g->y, g->width, g->height);
            std::free(g);
        }
        std::free(tree);
    }
    xcb_disconnect(c);
    return out;
}

// The client's own width and its left edge on the screen.
std::pair<int, int> clientSpan(const QString& display, quint32 client)
{
    xcb_connection_t* c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    std::pair<int, int> out{0, 0};
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, client), nullptr);
    // The client's x within its parent would leave out the frame's position, so its corner is
    // translated to the root.
    auto* at = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, client, root, 0, 0), nullptr);
    if (g && at) out = {g->width, at->dst_x};
    std::free(g);
    std::free(at);
    xcb_disconnect(c);
    return out;
}

// A 1600 × 1000 desktop under openbox with the stand-in Claude in front.
class OverlayOnDesktop : public ::testing::Test {
protected:
    Xvfb server;
    std::unique_ptr<ScopedEnv> display;
    std::unique_ptr<ClaudeStandin> claude;
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(10, 0), QTimeZone::utc())};
    ClockTimers timers{clock};
    RecordingPanel panel;

    bool start()
    {
        if (!server.startWithWindowManager(QStringLiteral("1600x1000x24"))) return false;
        // Set before AppRegistry and ForeignWindows are asked, as neither is passed a display.
        display = std::make_unique<ScopedEnv>("DISPLAY", server.display().toUtf8());
        claude = std::make_unique<ClaudeStandin>(server.display());
        EXPECT_TRUE(claude->waitForDump(QStringLiteral("0 pictures\n")));
        EXPECT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
        return frontIs(claude->pid());
    }
    bool frontIs(qint64 pid)
    {
        return QTest::qWaitFor([&] {
            const auto app = AppRegistry::shared().frontmost();
            return app && app->pid == pid;
        }, kWaitOverlayOnDesktop);
    }
    QString claudeWindow() const { return QString::number(ForeignWindows::shared().mainWindow(claude->pid())->id); }
    QRectF claudeFrame() const
    {
        return G::fromScreen(QRectF(ForeignWindows::shared().mainWindow(claude->pid())->frame), 1000);
    }
    // Moves or sizes Claude's window as a user would, and waits until its frame shows it.
    bool claudeTo(const QStringList& args, std::function<bool(const QRect&)> done)
    {
        if (!xdotool(server.display(), args)) return false;
        // xdotool returning does not mean the window manager has acted, so the frame is polled
        // until done accepts it.
        return QTest::qWaitFor([&] {
            const auto w = ForeignWindows::shared().mainWindow(claude->pid());
            return w && done(w->frame);
        }, kWaitOverlayOnDesktop);
    }
    std::unique_ptr<Overlay> make()
    {
        Overlay::Seams seams;
        seams.schedule = timers.schedule();
        seams.screens = [] { return QList<Overlay::Screen>{{QRectF(0, 0, 1600, 1000), QRectF(0, 0, 1600, 1000)}}; };
        seams.mouse = [] { return QPointF(); };
        auto overlay = std::make_unique<Overlay>(true, seams);
        // Linked before attachPanel(), so fittingSize() knows the overlay's state from the first
        // call. The panel belongs to the fixture and so outlives the overlay, which the test holds
        // in a local.
        panel.overlay = overlay.get();
        overlay->attachPanel(&panel);
        return overlay;
    }
};

}  // namespace

TEST_F(OverlayOnDesktop, APinnedDockFollowsClaudeAndStepsAsideForOtherApps)
{
    if (!start()) GTEST_SKIP() << server.missing().toStdString();
    ASSERT_TRUE(claudeTo({"windowmove", claudeWindow(), "100", "100"}, [](const QRect& f) { return f.x() <= 100 && f.y() <= 100; }));
    // Collapsed, so the panel asks for 64 × 64, the size the positions below reckon with.
    Defaults::shared().setBool("dock.expanded", false);
    auto overlay = make();
    overlay->setPinned(true);
    const QRectF first = claudeFrame();
    // The dock's right edge is 42 past Claude's, and its top is the pin offset from Claude's top,
    // kept within the window by pinnedTop(); taking off 64 each way gives the origin.
    EXPECT_EQ(panel.frame(), QRectF(G::maxX(first) + 42 - 64, G::pinnedTop(G::maxY(first) + overlay->pinOffset().y(), first, 64) - 64, 64, 64));
    EXPECT_TRUE(panel.isShown());

    // The user moves Claude: within one tick of 0.4 s the dock is beside it again.
    const QRect before = ForeignWindows::shared().mainWindow(claude->pid())->frame;
    // Any change of the corner will do, because the frame with its borders need not land on
    // exactly (400, 250).
    ASSERT_TRUE(claudeTo({"windowmove", claudeWindow(), "400", "250"}, [&](const QRect& f) { return f.topLeft() != before.topLeft(); }));
    const QRectF moved = claudeFrame();
    timers.advance(400);
    EXPECT_EQ(panel.frame().x() + 64, G::maxX(moved) + 42);
    EXPECT_EQ(overlay->claudeFrame(), moved);

    // Another app in front: the dock steps aside, and comes back with Claude.
    OtherWindow other(server.display());
    ASSERT_TRUE(QTest::qWaitFor([&] { return AppRegistry::shared().find("Editor").has_value(); }, kWaitOverlayOnDesktop));
    ASSERT_TRUE(xdotool(server.display(), {"windowactivate", "--sync", other.id()}));
    ASSERT_TRUE(frontIs(qint64(getppid())));
    // The front app has changed on the desktop; the overlay acts on it in its next tick, due
    // within 400 ms.
    timers.advance(400);
    EXPECT_FALSE(panel.isShown());
    ASSERT_TRUE(focusWindowOfClass(server.display(), QStringLiteral("Claude")));
    ASSERT_TRUE(frontIs(claude->pid()));
    timers.advance(400);
    EXPECT_TRUE(panel.isShown());
}

TEST_F(OverlayOnDesktop, MakingRoomNarrowsClaudeAndCollapsingGivesItBack)
{
    if (!start()) GTEST_SKIP() << server.missing().toStdString();
    ASSERT_TRUE(claudeTo({"windowsize", claudeWindow(), "1200", "700"}, [](const QRect& f) { return std::abs(f.width() - 1200) <= 20; }));
    // Near where it was sent, not merely right of 250: a window that starts there
    // would pass before the move lands.
    ASSERT_TRUE(claudeTo({"windowmove", claudeWindow(), "300", "60"}, [](const QRect& f) { return std::abs(f.x() - 300) <= 20; }));
    const QRectF wide = claudeFrame();
    // Overlaps of up to 1 point leave Claude's width alone, so the setup must give more than that.
    ASSERT_GT(G::maxX(wide) + 8 + 222, 1601);
    auto overlay = make();
    ASSERT_TRUE(overlay->expanded());
    overlay->setPinned(true);
    // A frame 1200 wide ending at 1500 would need 1500 + 8 + 222 = 1730, which is 130 past the
    // edge, and so become 1070.
    const int narrowed = int(std::lround(wide.width() - (G::maxX(wide) + 8 + 222 - 1600)));
    EXPECT_EQ(ForeignWindows::shared().mainWindow(claude->pid())->frame.width(), narrowed);
    EXPECT_EQ(TestHome::logLines("make room"),
              QStringList{QStringLiteral("make room: Claude %1 → %2 pt").arg(qint64(wide.width())).arg(narrowed)});
    // Claude's new width is checked straight after pinning, but the dock's place only after a
    // tick, against Claude's frame as it is by then.
    timers.advance(400);
    EXPECT_EQ(panel.frame().x(), G::maxX(claudeFrame()) + 8);

    overlay->toggle();  // collapse
    EXPECT_EQ(ForeignWindows::shared().mainWindow(claude->pid())->frame.width(), int(wide.width()));
    EXPECT_EQ(TestHome::logLines("make room").last(), QStringLiteral("make room: Claude back to %1 pt").arg(qint64(wide.width())));
}

// Claude's frame, borders included, 1000 wide with its right edge at 1460: the
// expanded dock (222) 8 to its right passes the screen's edge (1600) by 90, so the
// frame becomes 910 wide, as the window manager's own frame shows.
TEST_F(OverlayOnDesktop, MakingRoomTakesTheOverlapFromClaudesFrameExactly)
{
    if (!start()) GTEST_SKIP() << server.missing().toStdString();
    const quint32 id = ForeignWindows::shared().mainWindow(claude->pid())->id;
    const QRect before = managersFrame(server.display(), id);
    const auto [clientWidth, clientX] = clientSpan(server.display(), id);
    ASSERT_GT(before.width(), 0);
    // xdotool sizes the client, and the borders come on top. With borders of 2 in total, asking
    // for 998 gives a frame of 1000.
    const int borders = before.width() - clientWidth;
    const int left = clientX - before.x();
    ASSERT_TRUE(xdotool(server.display(), {"windowsize", claudeWindow(), QString::number(1000 - borders), "700"}));
    ASSERT_TRUE(xdotool(server.display(), {"windowmove", claudeWindow(), QString::number(460 + left), "60"}));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const QRect f = managersFrame(server.display(), id);
        return f.x() == 460 && f.width() == 1000;
    }, kWaitOverlayOnDesktop));
    // The overlay's view of Claude comes through ForeignWindows, so that has to agree with the
    // manager's frame before the overlay is made.
    ASSERT_TRUE(claudeTo({"windowactivate", claudeWindow()}, [](const QRect& f) { return f.x() == 460 && f.width() == 1000; }));

    auto overlay = make();
    ASSERT_TRUE(overlay->expanded());
    overlay->setPinned(true);
    EXPECT_EQ(TestHome::logLines("make room"), QStringList{"make room: Claude 1000 → 910 pt"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return managersFrame(server.display(), id).width() == 910; }, kWaitOverlayOnDesktop))
        << managersFrame(server.display(), id).width();
    // The room is taken from the right side: the left edge stays at 460, and the dock lands at 460
    // + 910 + 8 = 1378.
    EXPECT_EQ(managersFrame(server.display(), id).x(), 460);
    timers.advance(400);
    EXPECT_EQ(panel.frame().x(), 460 + 910 + 8);
}
