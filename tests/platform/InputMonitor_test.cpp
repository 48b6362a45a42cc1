/*
 * Checks that key, modifier and mouse input comes out of the X11 watch and the in-app watch as the
 * right signals. For X11, a private Xvfb server gets input from Typist or xdotool; the watch reads
 * it over its own connection, and its signals fill lists that the test compares. For the in-app
 * watch, Qt events are made by hand and sent straight to objects. Signals are connected before
 * input goes in, and X11 results need the event loop to run, which qWaitFor does. The native
 * monitor picks between the two by environment variables, so tests set those before creating it.
 */
#include "platform/InputMonitor.h"

#include "platform/linux/InputMonitorInApp.h"
#include "platform/linux/InputMonitorX11.h"
#include "platform/ModifierFlags.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "support/Xdotool.h"
#include "support/Xvfb.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWindow>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr int kWaitInputMonitor = 20000;  // a bound on events; nothing here waits for time to pass

using Held = InputMonitor::Held;
// Short names for the modifier bits, so that expected states read as C | S. The flag beside them
// in a Held is true while the right super key is down.
constexpr unsigned S = InputMonitor::super;
constexpr unsigned C = InputMonitor::control;
constexpr unsigned Alt = InputMonitor::alt;
constexpr unsigned Sh = InputMonitor::shift;


// Types on an X server through XTest, as a keyboard would.
class Typist {
public:
    // Needs a running server at the display. The keyboard map is read once here, so a later change
    // of the layout would go unnoticed.
    explicit Typist(const QString& display)
    {
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_first = setup->min_keycode;
        // Both ends of the range count: keycodes 8 to 255 make 248.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        m_per = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        // The keysyms lie inside the reply, which belongs to the caller, so they are copied out
        // before it is freed.
        m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        std::free(map);
    }
    ~Typist() { xcb_disconnect(m_connection); }

    void press(xcb_keysym_t sym) { key(XCB_KEY_PRESS, sym); }
    void release(xcb_keysym_t sym) { key(XCB_KEY_RELEASE, sym); }

private:
    // Finds the keycode that carries the keysym and fakes its press or release. Modifiers are not
    // added: a shifted symbol would have to be typed with its own Shift press.
    void key(uint8_t type, xcb_keysym_t sym)
    {
        uint8_t code = 0;
        // The map is one row of m_per keysyms for each keycode, and a match counts in the first
        // column, the unshifted one. With m_first 8 and m_per 7, index 210 starts row 30, so the
        // code is 38. Zero can mean "not found" because X keycodes begin at 8.
        for (size_t i = 0; i < m_syms.size() && !code; ++i)
            if (m_syms[i] == sym && i % size_t(m_per) == 0) code = uint8_t(m_first + int(i) / m_per);
        // A failed ASSERT leaves this function, not the test, so the test goes on to fail at its
        // wait.
        ASSERT_NE(code, 0) << "no key for " << sym;
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        // Requests gather in the client's buffer; without the flush the key might not reach the
        // server and the test would wait in vain.
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_first = 0;
    int m_per = 1;
    std::vector<xcb_keysym_t> m_syms;
};

// Typist looks these up in the server's map; the in-app tests put them into Qt events as the
// native key.
constexpr xcb_keysym_t ControlL = 0xffe3, ShiftL = 0xffe1, AltL = 0xffe9, SuperL = 0xffeb, SuperR = 0xffec,
                       LetterA = 0x61, CapsLock = 0xffe5;

// The keysym goes in as the native virtual key, which tells the right super key from the left.
// Modifiers are left empty, so the watch has to work out what is held from the keys themselves.
QKeyEvent keyEvent(QEvent::Type type, int key, quint32 sym, bool repeat = false)
{
    return QKeyEvent(type, key, Qt::NoModifier, 0, sym, 0, QString(), repeat);
}

// Points DISPLAY at a test's server and says the session is X11, for the life of the object.
struct ScopedEnvForDisplay {
    explicit ScopedEnvForDisplay(const QString& name) : display("DISPLAY", name.toUtf8()) {}
    ScopedEnv display;
    ScopedEnv session{"XDG_SESSION_TYPE", "x11"};
};

}  // namespace

TEST(InputMonitor, TheX11WatchSeesEveryModifierChangeOnTheDesktop)
{
    Xvfb server;
    if (!server.start("320x200x24")) GTEST_SKIP() << "no Xvfb";
    InputMonitorX11 keys;
    QList<Held> seen;
    QObject::connect(&keys, &InputMonitorX11::changed, [&](Held h) { seen << h; });
    QString error;
    ASSERT_TRUE(keys.start(server.display(), &error)) << error.toStdString();

    Typist typist(server.display());
    // Does one key action and checks the change it causes. The count is taken before the key goes
    // out, so an earlier signal cannot end the wait, and the last signal must agree with held().
    const auto step = [&](auto type, xcb_keysym_t sym, Held expected) {
        const qsizetype before = seen.size();
        type(sym);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() > before; }, kWaitInputMonitor));
        EXPECT_EQ(seen.last(), expected);
        EXPECT_EQ(keys.held(), expected);
    };
    const auto press = [&](xcb_keysym_t s) { typist.press(s); };
    const auto release = [&](xcb_keysym_t s) { typist.release(s); };
    step(press, ControlL, Held{C, false});
    step(press, SuperR, Held{C | S, true});
    // Letters and locks are not modifiers: the next change is Alt's.
    typist.press(LetterA);
    typist.release(LetterA);
    typist.press(CapsLock);
    typist.release(CapsLock);
    step(press, AltL, Held{C | S | Alt, true});
    // With no left super key down, letting go of the right one clears both the bit and the flag.
    // The left one then brings back the bit without the flag.
    step(release, SuperR, Held{C | Alt, false});
    step(press, SuperL, Held{C | Alt | S, false});
    step(press, ShiftL, Held{C | Alt | S | Sh, false});
    step(release, ShiftL, Held{C | Alt | S, false});
    step(release, AltL, Held{C | S, false});
    step(release, SuperL, Held{C, false});
    step(release, ControlL, Held{});
    // Ten steps, ten signals: the letter and Caps Lock added none.
    EXPECT_EQ(seen.size(), 10);
}

TEST(InputMonitor, WithoutAnX11ServerTheWatchStaysInTheApp)
{
    InputMonitorX11 x11;
    QString error;
    EXPECT_FALSE(x11.start(QStringLiteral(":65000"), &error));
    EXPECT_EQ(error, "no X display");

    // Without a display the native monitor has to fall back. The variable is put back at the end,
    // as it belongs to the whole process.
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", "");
    const std::unique_ptr<InputMonitor> native = InputMonitor::makeNative();
    // start() returns the reach it got, and reach() must give the same afterwards.
    EXPECT_EQ(native->start(), InputMonitor::Reach::inApp);
    EXPECT_EQ(native->reach(), InputMonitor::Reach::inApp);
    EXPECT_TRUE(TestHome::readLog().contains(
        "keys: no desktop-wide key watch (not an X11 session); modifier keys are seen only while the program has the keyboard\n"));
    qputenv("DISPLAY", display);
}

TEST(InputMonitor, TheNativeWatchIsDesktopWideOnX11)
{
    Xvfb server;
    if (!server.start("320x200x24")) GTEST_SKIP() << "no Xvfb";
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    // start() is given no display here, so the server and the kind of session must be in the
    // environment first.
    qputenv("DISPLAY", server.display().toUtf8());
    qputenv("XDG_SESSION_TYPE", "x11");
    const std::unique_ptr<InputMonitor> native = InputMonitor::makeNative();
    EXPECT_EQ(native->start(), InputMonitor::Reach::global);
    Held last;
    QObject::connect(native.get(), &InputMonitor::changed, [&](Held h) { last = h; });
    Typist typist(server.display());
    typist.press(SuperR);
    // Waits for a value, not a count, since last is overwritten by each change. It begins as an
    // empty Held, so the wait after the release proves something because this one has seen the key
    // down.
    EXPECT_TRUE(QTest::qWaitFor([&] { return last == Held{S, true}; }, kWaitInputMonitor));
    typist.release(SuperR);
    EXPECT_TRUE(QTest::qWaitFor([&] { return last == Held{}; }, kWaitInputMonitor));

    // Wayland's X server sees only its own clients' keys: the app's own watch is used.
    qputenv("XDG_SESSION_TYPE", "wayland");
    // DISPLAY still names the working server, so the session type alone makes the difference.
    EXPECT_EQ(InputMonitor::makeNative()->start(), InputMonitor::Reach::inApp);
    qputenv("DISPLAY", display);
    qputenv("XDG_SESSION_TYPE", session);
}

TEST(InputMonitor, TheInAppWatchFollowsTheProgramsKeyEvents)
{
    InputMonitorInApp keys;
    ASSERT_TRUE(keys.start());
    QList<Held> seen;
    QObject::connect(&keys, &InputMonitorInApp::changed, [&](Held h) { seen << h; });
    // A plain object that knows nothing of the watch: the watch must see events that are sent to
    // others.
    QObject target;
    // sendEvent delivers before it returns, so the list can be compared without waiting.
    const auto send = [&](QKeyEvent event) { QCoreApplication::sendEvent(&target, &event); };

    send(keyEvent(QEvent::KeyPress, Qt::Key_Control, ControlL));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Control, ControlL));  // passed on to a parent: seen twice
    send(keyEvent(QEvent::KeyPress, Qt::Key_Super_R, SuperR));
    send(keyEvent(QEvent::KeyPress, Qt::Key_A, LetterA));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Super_R, SuperR, true));  // auto-repeat
    // The right super key is still down, so neither bit nor flag changes and no signal goes out.
    // When the right one is released, the left one keeps the bit and the flag alone falls: the
    // third entry below.
    send(keyEvent(QEvent::KeyPress, Qt::Key_Meta, SuperL));
    send(keyEvent(QEvent::KeyRelease, Qt::Key_Super_R, SuperR));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Shift, ShiftL));
    EXPECT_EQ(seen, (QList<Held>{{C, false}, {C | S, true}, {C | S, false}, {C | S | Sh, false}}));

    // Keys let go while another application has the keyboard never come here.
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    // Control, left super and Shift are still held at this point; all are cleared in one change,
    // the fifth.
    QCoreApplication::sendEvent(qApp, &away);
    EXPECT_EQ(keys.held(), Held{});
    EXPECT_EQ(seen.size(), 5);
}

TEST(InputMonitor, XdotoolsKeysComeWithTheirTextAndModifiersAndClicksWithTheirPositions)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    if (!haveXdotool()) GTEST_SKIP() << "no xdotool";
    InputMonitorX11 monitor;
    QString error;
    ASSERT_TRUE(monitor.start(server.display(), &error)) << error.toStdString();
    QList<InputMonitor::KeyDown> keys;
    QList<QPoint> clicks;
    QObject::connect(&monitor, &InputMonitorX11::keyDown, [&](const InputMonitor::KeyDown& k) { keys << k; });
    QObject::connect(&monitor, &InputMonitorX11::leftButton, [&](QPoint at) { clicks << at; });
    QList<QPoint> ups;
    QObject::connect(&monitor, &InputMonitorX11::leftButtonUp, [&](QPoint at) { ups << at; });

    ASSERT_TRUE(xdotool(server.display(), {"key", "a", "shift+b", "ctrl+c", "Return", "KP_Enter", "BackSpace", "Escape",
                                           "super+alt+d", "F5"}));
    // Waiting for nine or more lets a surplus key-down end the wait too; the exact count below
    // then fails on it, and also keeps the indexing in range.
    ASSERT_TRUE(QTest::qWaitFor([&] { return keys.size() >= 9; }, kWaitInputMonitor));
    using namespace ModifierFlags;
    struct Expected {
        quint32 keysym;
        const char* text;
        quint64 flags;
        int code;
        bool typesText;
    };
    // In these flags Ctrl is command, Super is control and Alt is option. Ctrl+C carries the
    // control character 3, yet types no text, while Shift leaves "B" as typed text. Return, the
    // keypad's Enter, BackSpace and Escape have a code of their own; the other keys here give -1.
    const Expected expected[] = {
        {0x61, "a", 0, -1, true},
        {0x42, "B", shift, -1, true},  // the modifier itself was no key-down
        {0x63, "\x03", command, -1, false},
        {0xff0d, "\r", 0, 36, false},
        {0xff8d, "\r", 0, 76, false},
        {0xff08, "\b", 0, 51, false},
        {0xff1b, "\x1b", 0, 53, false},
        {0x64, "d", control | option, -1, false},
        {0xffc2, "", 0, -1, false},
    };
    ASSERT_EQ(keys.size(), 9);
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(keys[i].keysym, expected[i].keysym);
        EXPECT_EQ(keys[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(keys[i].flags, expected[i].flags);
        EXPECT_EQ(keys[i].code(), expected[i].code);
        EXPECT_EQ(keys[i].typesText(), expected[i].typesText);
    }
    EXPECT_TRUE(keys[3].isReturn() && keys[4].isReturn() && !keys[5].isReturn());
    // xdotool let its modifiers go again, and the watch must have followed.
    EXPECT_EQ(monitor.held(), Held{});

    ASSERT_TRUE(xdotool(server.display(), {"mousemove", "40", "30", "click", "1", "click", "3"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !clicks.isEmpty() && !ups.isEmpty(); }, kWaitInputMonitor));
    // Button 3 was clicked at the same place and must add to neither list.
    EXPECT_EQ(clicks, QList<QPoint>{QPoint(40, 30)});
    EXPECT_EQ(ups, QList<QPoint>{QPoint(40, 30)});

    // A drag: the release where the pointer was let go.
    ASSERT_TRUE(xdotool(server.display(), {"mousedown", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicks.size() == 2; }, kWaitInputMonitor));
    ASSERT_TRUE(xdotool(server.display(), {"mousemove", "90", "70", "mouseup", "1"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ups.size() == 2; }, kWaitInputMonitor));
    // The second press is where the pointer already stood, at (40, 30); its release has its own
    // place, (90, 70), not that of the press.
    EXPECT_EQ(clicks, (QList<QPoint>{QPoint(40, 30), QPoint(40, 30)}));
    EXPECT_EQ(ups, (QList<QPoint>{QPoint(40, 30), QPoint(90, 70)}));
}

TEST(InputMonitor, ModifierChangesGoOutInTheDesignsBits)
{
    Xvfb server;
    VESK_XVFB_OR_SKIP(server, "320x200x24");
    ScopedEnvForDisplay env(server.display());
    const std::unique_ptr<InputMonitor> native = InputMonitor::makeNative();
    ASSERT_EQ(native->start(), InputMonitor::Reach::global);
    QList<quint64> flags;
    QObject::connect(native.get(), &InputMonitor::flagsChanged, [&](quint64 f) { flags << f; });
    Typist typist(server.display());
    // The keys need no waits between them: the server keeps their order, and the four changes are
    // collected before the check.
    typist.press(ControlL);
    typist.press(SuperL);
    typist.release(SuperL);
    typist.release(ControlL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return flags.size() == 4; }, kWaitInputMonitor));
    using namespace ModifierFlags;
    // Left Ctrl comes out as command and left Super as control, so the Super press adds control to
    // command and its release takes it off again.
    EXPECT_EQ(flags, (QList<quint64>{command, command | control, command, 0}));
}

TEST(InputMonitor, TheInAppWatchReportsEachKeyPressAndReleaseOnceAtTheWindow)
{
    InputMonitorInApp keys;
    ASSERT_TRUE(keys.start());
    QList<InputMonitor::KeyDown> downs;
    QList<QPoint> clicks;
    QObject::connect(&keys, &InputMonitorInApp::pressed, [&](const InputMonitor::KeyDown& k) { downs << k; });
    QObject::connect(&keys, &InputMonitorInApp::leftButton, [&](QPoint at) { clicks << at; });
    QList<QPoint> ups;
    QObject::connect(&keys, &InputMonitorInApp::leftButtonUp, [&](QPoint at) { ups << at; });
    QWindow window;
    QObject child;

    // The Control press must not appear among the presses: the count below is one, for the letter.
    QKeyEvent control(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, 0, ControlL, 0);
    QCoreApplication::sendEvent(&window, &control);
    QKeyEvent letter(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier, 0, LetterA, 0, QStringLiteral("a"));
    QCoreApplication::sendEvent(&window, &letter);
    // The same event goes to an object that is no window. Counting what arrives at the window
    // alone keeps one key from being reported twice.
    QCoreApplication::sendEvent(&child, &letter);  // travelling on to a widget: not a second press
    ASSERT_EQ(downs.size(), 1);
    EXPECT_EQ(downs[0].keysym, LetterA);
    EXPECT_EQ(downs[0].text, "a");
    EXPECT_EQ(downs[0].flags, ModifierFlags::command);
    // The event carries the text "a", but with command held it is a shortcut, not typing.
    EXPECT_FALSE(downs[0].typesText());

    // Each made just before it is sent: mouse events of one device share their point.
    QMouseEvent left(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(105, 205), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &left);
    QMouseEvent right(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(1, 2), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &right);
    // The position is the global one, (105, 205), not the (5, 5) inside the window, and the right
    // button leaves no entry.
    EXPECT_EQ(clicks, QList<QPoint>{QPoint(105, 205)});
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(9, 7), QPointF(109, 207), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &up);
    QMouseEvent upAgain(QEvent::MouseButtonRelease, QPointF(9, 7), QPointF(109, 207), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&child, &upAgain);  // travelling on to a widget: not a second release
    EXPECT_EQ(ups, QList<QPoint>{QPoint(109, 207)});
    EXPECT_EQ(clicks.size(), 1);
}
