#include "platform/KeySynth.h"

#include "platform/linux/X11Connection.h"

#include <xcb/xtest.h>

namespace {

constexpr xcb_keysym_t kControlL = 0xffe3, kLetterV = 0x0076, kBackSpace = 0xff08;
// The server holds each key of a chord this long after the one before: applications
// that learn the modifiers from the keyboard extension's state notices miss a Ctrl
// pressed in the same instant as its letter. The wait is the server's, not ours.
constexpr uint32_t kChordDelayMs = 40;

class XTestKeySynth final : public KeySynth {
public:
    bool available() override { return connection() != nullptr; }

    bool paste() override
    {
        X11Connection* x11 = connection();
        const xcb_keycode_t control = x11 ? keycode(*x11, kControlL) : 0;
        const xcb_keycode_t v = x11 ? keycode(*x11, kLetterV) : 0;
        if (!control || !v) return false;
        send(*x11, XCB_KEY_PRESS, control);
        send(*x11, XCB_KEY_PRESS, v, kChordDelayMs);
        send(*x11, XCB_KEY_RELEASE, v, kChordDelayMs);
        send(*x11, XCB_KEY_RELEASE, control, kChordDelayMs);
        x11->flush();
        return true;
    }

    bool backspaces(int count) override
    {
        X11Connection* x11 = connection();
        const xcb_keycode_t backSpace = x11 ? keycode(*x11, kBackSpace) : 0;
        if (!backSpace) return false;
        for (int i = 0; i < count; ++i) {
            send(*x11, XCB_KEY_PRESS, backSpace);
            send(*x11, XCB_KEY_RELEASE, backSpace);
        }
        x11->flush();
        return true;
    }

private:
    X11Connection* connection()
    {
        if (!m_x11) {
            m_x11 = X11Connection::open();
            if (m_x11 && !m_x11->opcode(&xcb_test_id)) m_x11.reset();
        }
        return m_x11 && m_x11->alive() ? m_x11.get() : nullptr;
    }

    // The key whose unshifted symbol is `sym` under the server's current keymap.
    static xcb_keycode_t keycode(X11Connection& x11, xcb_keysym_t sym)
    {
        xcb_connection_t* c = x11.connection();
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int first = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        XcbReply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, xcb_keycode_t(first), uint8_t(count)), nullptr));
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
        for (int i = 0; per > 0 && (i + 1) * per <= total; ++i)
            if (syms[i * per] == sym) return xcb_keycode_t(first + i);
        return 0;
    }

    // `delayMs`: how long the server waits before it takes this key.
    static void send(X11Connection& x11, uint8_t type, xcb_keycode_t code, uint32_t delayMs = 0)
    {
        xcb_test_fake_input(x11.connection(), type, code, delayMs, x11.root(), 0, 0, 0);
    }

    std::shared_ptr<X11Connection> m_x11;
};

}  // namespace

std::unique_ptr<KeySynth> KeySynth::makeNative()
{
    return std::make_unique<XTestKeySynth>();
}
