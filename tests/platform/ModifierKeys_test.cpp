/*
 * Checks the two watches that report which modifier keys are held, and the choice makeNative() and
 * start() make between them. The desktop-wide watch runs against a private Xvfb server, where
 * Typist sends key events over a connection of its own; the in-app watch is fed Qt key events
 * directly. Both emit changed() with the whole new state, which the tests collect and compare.
 * DISPLAY and XDG_SESSION_TYPE steer the choice, so they are set before a native watch is made and
 * put back afterwards.
 */
#include "platform/ModifierKeys.h"

#include "platform/linux/ModifierKeysInApp.h"
#include "platform/linux/ModifierKeysX11.h"
#include "support/Xvfb.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace {

constexpr int kWait = 20000;  // a bound on events; nothing here waits for time to pass

using Held = ModifierKeys::Held;
// Bits of Held's first field, joined with |. Its second field is true while the right Super key is
// down: pressing SuperR after Control gives {C | S, true}, while SuperL sets the same bit but
// leaves the field false.
constexpr unsigned S = ModifierKeys::super;
constexpr unsigned C = ModifierKeys::control;
constexpr unsigned A = ModifierKeys::alt;
constexpr unsigned Sh = ModifierKeys::shift;


// Types on an X server through XTest, as a keyboard would.
class Typist {
public:
    explicit Typist(const QString& display)
    {
        m_connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        m_root = xcb_setup_roots_iterator(setup).data->root;
        m_first = setup->min_keycode;
        // Both ends count: keycodes 8 to 255 make 248, which fits the uint8_t the request takes.
        const int count = setup->max_keycode - setup->min_keycode + 1;
        auto* map = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, uint8_t(count)), nullptr);
        m_per = map->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
        // Copied, because the keysyms lie inside the reply that is freed next.
        m_syms.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(map));
        std::free(map);
    }
    ~Typist() { xcb_disconnect(m_connection); }

    void press(xcb_keysym_t sym) { key(XCB_KEY_PRESS, sym); }
    void release(xcb_keysym_t sym) { key(XCB_KEY_RELEASE, sym); }

private:
    void key(uint8_t type, xcb_keysym_t sym)
    {
        uint8_t code = 0;
        // The table holds m_per keysyms for each keycode, one keycode after another, and only the
        // first of each group, the key without Shift, is matched. With m_per = 7, a match at i =
        // 14 is keycode m_first + 2. Code 0 marks "not found", as X keycodes start at 8.
        for (size_t i = 0; i < m_syms.size() && !code; ++i)
            if (m_syms[i] == sym && i % size_t(m_per) == 0) code = uint8_t(m_first + int(i) / m_per);
        ASSERT_NE(code, 0) << "no key for " << sym;
        xcb_test_fake_input(m_connection, type, code, XCB_CURRENT_TIME, m_root, 0, 0, 0);
        // xcb buffers requests, so without the flush the key might not reach the server while the
        // test waits for it.
        xcb_flush(m_connection);
    }

    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_root = 0;
    int m_first = 0;
    int m_per = 1;
    std::vector<xcb_keysym_t> m_syms;
};

constexpr xcb_keysym_t ControlL = 0xffe3, ShiftL = 0xffe1, AltL = 0xffe9, SuperL = 0xffeb, SuperR = 0xffec,
                       LetterA = 0x61, CapsLock = 0xffe5;

// The keysym travels as the native virtual key. The event's own modifiers stay empty, so the state
// has to come from the sequence of presses and releases.
QKeyEvent keyEvent(QEvent::Type type, int key, quint32 sym, bool repeat = false)
{
    return QKeyEvent(type, key, Qt::NoModifier, 0, sym, 0, QString(), repeat);
}

}  // namespace

TEST(ModifierKeys, TheX11WatchSeesEveryModifierChangeOnTheDesktop)
{
    Xvfb server;
    if (!server.start("320x200x24")) GTEST_SKIP() << "no Xvfb";
    ModifierKeysX11 keys;
    QList<Held> seen;
    QObject::connect(&keys, &ModifierKeysX11::changed, [&](Held h) { seen << h; });
    QString error;
    ASSERT_TRUE(keys.start(server.display(), &error)) << error.toStdString();

    Typist typist(server.display());
    // Takes the count before typing and waits for it to grow, since the change comes back through
    // the event loop; last() could otherwise still be the previous step's state.
    const auto step = [&](auto type, xcb_keysym_t sym, Held expected) {
        const qsizetype before = seen.size();
        type(sym);
        ASSERT_TRUE(QTest::qWaitFor([&] { return seen.size() > before; }, kWait));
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
    step(press, AltL, Held{C | S | A, true});
    step(release, SuperR, Held{C | A, false});
    // Left Super sets the same bit as right Super, but not the flag.
    step(press, SuperL, Held{C | A | S, false});
    step(press, ShiftL, Held{C | A | S | Sh, false});
    step(release, ShiftL, Held{C | A | S, false});
    step(release, AltL, Held{C | S, false});
    step(release, SuperL, Held{C, false});
    step(release, ControlL, Held{});
    // One change for each of the ten steps: a change caused by the letter or Caps Lock would make
    // it more.
    EXPECT_EQ(seen.size(), 10);
}

TEST(ModifierKeys, WithoutAnX11ServerTheWatchStaysInTheApp)
{
    ModifierKeysX11 x11;
    QString error;
    EXPECT_FALSE(x11.start(QStringLiteral(":65000"), &error));
    EXPECT_EQ(error, "no X display");

    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", "");
    const std::unique_ptr<ModifierKeys> native = ModifierKeys::makeNative();
    EXPECT_EQ(native->start(), ModifierKeys::Reach::inApp);
    EXPECT_EQ(native->reach(), ModifierKeys::Reach::inApp);
    EXPECT_TRUE(TestHome::readLog().contains(
        "keys: no desktop-wide key watch (not an X11 session); modifier keys are seen only while the program has the keyboard\n"));
    qputenv("DISPLAY", display);
}

TEST(ModifierKeys, TheNativeWatchIsDesktopWideOnX11)
{
    Xvfb server;
    if (!server.start("320x200x24")) GTEST_SKIP() << "no Xvfb";
    const QByteArray display = qgetenv("DISPLAY");
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    qputenv("DISPLAY", server.display().toUtf8());
    qputenv("XDG_SESSION_TYPE", "x11");
    const std::unique_ptr<ModifierKeys> native = ModifierKeys::makeNative();
    EXPECT_EQ(native->start(), ModifierKeys::Reach::global);
    Held last;
    QObject::connect(native.get(), &ModifierKeys::changed, [&](Held h) { last = h; });
    Typist typist(server.display());
    typist.press(SuperR);
    EXPECT_TRUE(QTest::qWaitFor([&] { return last == Held{S, true}; }, kWait));
    typist.release(SuperR);
    EXPECT_TRUE(QTest::qWaitFor([&] { return last == Held{}; }, kWait));

    // Wayland's X server sees only its own clients' keys: the app's own watch is used.
    qputenv("XDG_SESSION_TYPE", "wayland");
    // DISPLAY still names the running Xvfb server, so the session type alone decides this.
    EXPECT_EQ(ModifierKeys::makeNative()->start(), ModifierKeys::Reach::inApp);
    qputenv("DISPLAY", display);
    qputenv("XDG_SESSION_TYPE", session);
}

TEST(ModifierKeys, TheInAppWatchFollowsTheProgramsKeyEvents)
{
    ModifierKeysInApp keys;
    ASSERT_TRUE(keys.start());
    QList<Held> seen;
    QObject::connect(&keys, &ModifierKeysInApp::changed, [&](Held h) { seen << h; });
    QObject target;
    const auto send = [&](QKeyEvent event) { QCoreApplication::sendEvent(&target, &event); };

    send(keyEvent(QEvent::KeyPress, Qt::Key_Control, ControlL));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Control, ControlL));  // passed on to a parent: seen twice
    send(keyEvent(QEvent::KeyPress, Qt::Key_Super_R, SuperR));
    send(keyEvent(QEvent::KeyPress, Qt::Key_A, LetterA));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Super_R, SuperR, true));  // auto-repeat
    send(keyEvent(QEvent::KeyPress, Qt::Key_Meta, SuperL));
    // Both Super keys were down, and pressing the left one changed nothing. Letting the right one
    // go clears only the flag, as the left still holds the bit: {C | S, true} becomes {C | S,
    // false}.
    send(keyEvent(QEvent::KeyRelease, Qt::Key_Super_R, SuperR));
    send(keyEvent(QEvent::KeyPress, Qt::Key_Shift, ShiftL));
    EXPECT_EQ(seen, (QList<Held>{{C, false}, {C | S, true}, {C | S, false}, {C | S | Sh, false}}));

    // Keys let go while another application has the keyboard never come here.
    QApplicationStateChangeEvent away(Qt::ApplicationInactive);
    QCoreApplication::sendEvent(qApp, &away);
    EXPECT_EQ(keys.held(), Held{});
    // Losing the keyboard clears all held keys in a single change, the fifth.
    EXPECT_EQ(seen.size(), 5);
}
