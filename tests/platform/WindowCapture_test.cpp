// The window list and window and display captures, against real windows on a
// private X server under openbox.
#include "platform/ForeignWindows.h"
#include "platform/ScreenGrab.h"

#include "support/ScopedEnv.h"
#include "support/Xvfb.h"

#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

namespace {

constexpr int kCaptureWait = 20000;  // a bound on events; nothing here waits for time to pass

// Plain X windows of other applications, as their own client would make them.
class Client {
public:
    explicit Client(const QString& display)
    {
        // A connection of its own makes these windows belong to another X client than the code
        // under test.
        m_c = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        m_screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
    }
    // On disconnect the server destroys the windows opened here, so a Client has to live as long
    // as they are to be listed or captured.
    ~Client() { xcb_disconnect(m_c); }

    // Returns as soon as the requests are sent, which can be before the window manager has taken
    // the window over, so callers have to poll for it. Without a type the window type property
    // stays unset.
    xcb_window_t open(const QByteArray& wmClass, const QByteArray& title, int w, int h, const char* type = nullptr)
    {
        const xcb_window_t id = xcb_generate_id(m_c);
        // The server paints this background itself, so a capture shows white without the client
        // drawing anything.
        const uint32_t values[] = {m_screen->white_pixel};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, id, m_screen->root, 0, 0, quint16(w), quint16(h), 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual, XCB_CW_BACK_PIXEL, values);
        // WM_CLASS holds two strings, instance then class, each ended by a zero byte: "Sketch" is
        // stored as sketch\0Sketch\0, 14 bytes. The test expects the second one as the owner.
        const QByteArray cls = wmClass.toLower() + '\0' + wmClass + '\0';
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, quint32(cls.size()),
                            cls.constData());
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                            quint32(title.size()), title.constData());
        if (type) {
            const xcb_atom_t t = atom(type);
            xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, id, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1, &t);
        }
        // Mapped only after the properties are set, because a window manager reads the class and
        // type when it takes the window over.
        xcb_map_window(m_c, id);
        // xcb buffers requests. Without the flush the window might never reach the server, and the
        // wait for it would run out.
        xcb_flush(m_c);
        return id;
    }

    // The window manager's own order of its windows, bottom to top.
    QList<xcb_window_t> stacking()
    {
        // The length is counted in 4-byte units, so up to 1024 window ids are fetched. With no
        // reply the list stays empty, which callers see as not settled yet.
        auto* reply = xcb_get_property_reply(
            m_c, xcb_get_property(m_c, 0, m_screen->root, atom("_NET_CLIENT_LIST_STACKING"), XCB_ATOM_WINDOW, 0, 1024),
            nullptr);
        QList<xcb_window_t> out;
        if (reply) {
            const auto* ids = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
            // The value length is in bytes and an id takes four, so 12 bytes are three windows.
            for (int i = 0; i < xcb_get_property_value_length(reply) / 4; ++i) out << ids[i];
        }
        std::free(reply);
        return out;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        // The 0 asks the server to create the atom if it does not exist yet, so an unused name
        // still gets one.
        auto* reply = xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, quint16(strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return a;
    }
    xcb_connection_t* m_c;
    // Points into the setup data that m_c owns: it is not freed here and is invalid after the
    // disconnect.
    xcb_screen_t* m_screen;
};

std::optional<ForeignWindows::Listed> find(const QList<ForeignWindows::Listed>& list, quint32 id)
{
    for (const auto& w : list)
        if (w.id == id) return w;
    return std::nullopt;
}

qsizetype indexOf(const QList<ForeignWindows::Listed>& list, quint32 id)
{
    for (qsizetype i = 0; i < list.size(); ++i)
        if (list[i].id == id) return i;
    return -1;
}

}  // namespace

TEST(WindowCapture, EveryWindowIsListedFrontToBackAndOneIsCapturedBySize)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, "800x600x24");
    if (QStandardPaths::findExecutable(QStringLiteral("maim")).isEmpty()) GTEST_SKIP() << "no maim";
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    Client client(server.display());
    const xcb_window_t sketch = client.open("Sketch", "Drawing", 300, 200);
    const xcb_window_t dock = client.open("Panel", "panel", 400, 200, "_NET_WM_WINDOW_TYPE_DOCK");
    const xcb_window_t later = client.open("Notes", "", 320, 240);

    const auto windows = ForeignWindows::makeNative();
    QList<ForeignWindows::Listed> list;
    // Front to back: the reverse of the window manager's stacking, once it has
    // settled. Which of the two ends on top is openbox's choice (its focus rules).
    const auto frontToBack = [&] {
        const QList<xcb_window_t> stack = client.stacking();
        // The two orders run in opposite directions. With the stack [sketch, later], later is on
        // top and has to come before sketch in the list.
        return stack.contains(later) && stack.contains(sketch)
            && (indexOf(list, later) < indexOf(list, sketch)) == (stack.indexOf(later) > stack.indexOf(sketch));
    };
    // The list and the stacking are read one after the other and may straddle a change, so both
    // are read afresh in each round. The find() checks come first, so indexOf() never compares a
    // -1 for a missing window.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        list = windows->onScreen();
        return find(list, sketch) && find(list, dock) && find(list, later) && frontToBack();
    }, kCaptureWait));
    const auto s = *find(list, sketch);
    EXPECT_EQ(s.owner, "Sketch");
    EXPECT_EQ(s.title, "Drawing");
    EXPECT_EQ(s.layer, 0);
    // The listed size is only bounded from below, while the captured image has to be exactly 300
    // by 200.
    EXPECT_GE(s.size.width(), 300);
    EXPECT_GE(s.size.height(), 200);
    EXPECT_EQ(find(list, dock)->layer, 1);
    EXPECT_EQ(find(list, later)->title, "");

    const auto grabs = ScreenGrab::makeNative();
    const auto png = grabs->capture(sketch, 10000);
    ASSERT_TRUE(png);
    QImage image;
    ASSERT_TRUE(image.loadFromData(*png, "PNG"));
    EXPECT_EQ(image.size(), QSize(300, 200));
    EXPECT_EQ(image.pixelColor(150, 100), QColor(Qt::white));

    // No window id means the whole display, here the 800 by 600 screen the server was started
    // with.
    const auto whole = grabs->capture(std::nullopt, 10000);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(image.loadFromData(*whole, "PNG"));
    EXPECT_EQ(image.size(), QSize(800, 600));

    EXPECT_FALSE(grabs->capture(0x7ffffff, 10000));  // no such window
}

TEST(WindowCapture, OnWaylandThereAreNoWindowsAndNoCaptures)
{
    Xvfb server;
    VESK_MANAGED_XVFB_OR_SKIP(server, "320x200x24");
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv wayland("WAYLAND_DISPLAY", "");
    Client client(server.display());
    const xcb_window_t sketch = client.open("Sketch", "Drawing", 300, 200);
    {
        // Shows first that the window is listed in an X11 session. The empty list below is then
        // due to the session type and not to a window that has not appeared yet.
        ScopedEnv session("XDG_SESSION_TYPE", "x11");
        ASSERT_TRUE(QTest::qWaitFor([&] { return find(ForeignWindows::makeNative()->onScreen(), sketch).has_value(); },
                                    kCaptureWait));
    }
    ScopedEnv session("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(ScreenGrab::possible());
    EXPECT_TRUE(ForeignWindows::makeNative()->onScreen().isEmpty());
    EXPECT_FALSE(ScreenGrab::makeNative()->capture(std::nullopt, 10000));
}

TEST(WindowCapture, WithoutTheCaptureProgramNothingIsCaptured)
{
    QTemporaryDir empty;
    // The search path holds one empty folder, so no program is found, and the session is X11 so
    // that the refusal does not come from Wayland.
    ScopedEnv path("PATH", empty.path().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    EXPECT_FALSE(ScreenGrab::makeNative()->capture(std::nullopt, 10000));
}
