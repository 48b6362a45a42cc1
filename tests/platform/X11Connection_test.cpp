#include "platform/linux/X11Connection.h"

#include "platform/InputMonitor.h"
#include "platform/KeySynth.h"
#include "platform/PermissionProbe.h"
#include "support/ScopedEnv.h"
#include "support/Xvfb.h"

#include <QTest>
#include <gtest/gtest.h>

TEST(X11Connection, OneConnectionPerDisplayIsShared)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    const auto a = X11Connection::open();
    ASSERT_TRUE(a);
    EXPECT_EQ(X11Connection::open(server.display()), a);
    EXPECT_NE(a->root(), 0u);
    const xcb_atom_t clip = a->atom("CLIPBOARD");
    EXPECT_NE(clip, xcb_atom_t(XCB_ATOM_NONE));
    EXPECT_EQ(a->atomName(clip), "CLIPBOARD");
    EXPECT_TRUE(a->hasExtension("XTEST"));
    EXPECT_FALSE(a->hasExtension("NO-SUCH-EXTENSION"));

    // A property written on our window is read back, and its change reaches a listener.
    const xcb_window_t w = a->helperWindow();
    const xcb_atom_t name = a->atom("VESK_TEST");
    int notified = 0;
    QObject context;
    a->listen(&context, [&](const xcb_generic_event_t* e) {
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) ++notified;
    });
    xcb_change_property(a->connection(), XCB_PROP_MODE_REPLACE, w, name, XCB_ATOM_STRING, 8, 5, "hello");
    a->flush();
    ASSERT_TRUE(QTest::qWaitFor([&] { return notified > 0; }, 20000));
    EXPECT_EQ(a->property(w, name), "hello");
}

TEST(X11Connection, NoServerNoWaylandNoConnection)
{
    EXPECT_FALSE(X11Connection::open(QStringLiteral(":65000")));
    {
        ScopedEnv display("DISPLAY", "");
        EXPECT_FALSE(X11Connection::open());
    }
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "wayland");
    EXPECT_FALSE(X11Connection::open());
}

TEST(X11Connection, AWaitEndsAtItsBound)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    const auto x11 = X11Connection::open(server.display());
    ASSERT_TRUE(x11);
    // Nothing will ever match: the wait gives up after its bound with nothing.
    EXPECT_FALSE(x11->waitFor([](const xcb_generic_event_t*) { return false; }, 1));
}

TEST(PermissionProbe, OffscreenWithADisplayTheProbeSeesTheServer)
{
    // The tests draw offscreen; the probe still answers from the X server of DISPLAY.
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    ScopedEnv display("DISPLAY", server.display().toUtf8());
    ScopedEnv session("XDG_SESSION_TYPE", "x11");
    const auto probe = PermissionProbe::makeNative();
    EXPECT_TRUE(probe->screenCapture());
    EXPECT_TRUE(probe->inputMonitoring());
    // The services the answers stand for see the same server.
    EXPECT_TRUE(KeySynth::makeNative()->available());
    EXPECT_EQ(InputMonitor::makeNative()->start(), InputMonitor::Reach::global);
}
