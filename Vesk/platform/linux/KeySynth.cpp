#include "platform/KeySynth.h"

#include "platform/linux/X11Connection.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>

#include <xcb/xtest.h>

namespace {

constexpr xcb_keysym_t kControlL = 0xffe3, kLetterV = 0x0076, kBackSpace = 0xff08;
// The server holds each key of a chord this long after the one before: applications
// that learn the modifiers from the keyboard extension's state notices miss a Ctrl
// pressed in the same instant as its letter. The wait is the server's, not ours.
constexpr uint32_t kChordDelayMs = 40;
// How long ours wait for the user to let go of a key in their way.
constexpr int kKeyInTheWayMs = 1000;

struct Stroke {
    uint8_t type;
    xcb_keycode_t code;
    uint32_t delayMs = 0;
};

class XTestKeySynth final : public KeySynth {
public:
    bool available() override { return connection() != nullptr; }

    bool paste() override
    {
        X11Connection* x11 = connection();
        const xcb_keycode_t control = x11 ? keycode(*x11, kControlL) : 0;
        const xcb_keycode_t v = x11 ? keycode(*x11, kLetterV) : 0;
        if (!control || !v) return false;
        send(*x11, {{XCB_KEY_PRESS, control},
                    {XCB_KEY_PRESS, v, kChordDelayMs},
                    {XCB_KEY_RELEASE, v, kChordDelayMs},
                    {XCB_KEY_RELEASE, control, kChordDelayMs}});
        return true;
    }

    bool backspaces(int count) override
    {
        X11Connection* x11 = connection();
        const xcb_keycode_t backSpace = x11 ? keycode(*x11, kBackSpace) : 0;
        if (!backSpace) return false;
        QList<Stroke> strokes;
        for (int i = 0; i < count; ++i) strokes << Stroke{XCB_KEY_PRESS, backSpace} << Stroke{XCB_KEY_RELEASE, backSpace};
        send(*x11, strokes);
        return true;
    }

    bool hold() override
    {
        X11Connection* x11 = connection();
        if (!x11 || !x11->holdKeyboard()) return false;
        m_sending.clear();
        m_taken.clear();
        return true;
    }

    void release() override
    {
        X11Connection* x11 = connection();
        if (!x11 || !x11->keyboardHeld()) return;
        xcb_connection_t* c = x11->connection();
        // From here until ours and the held keys are out, the server takes no other
        // client's requests (another program's synthetic keys among them): no key typed
        // meanwhile can reach the app ahead of one typed before it.
        xcb_grab_server(c);
        // Every key the hold took up to now, read in; the listeners get them later, as
        // one of theirs might wait on another connection, which the grab stops.
        x11->readAhead([this](const xcb_generic_event_t* e) {
            if (const auto stroke = takenWhileHeld(e)) {
                m_taken << *stroke;
                m_readAhead << *e;
            }
        });
        // The server makes nothing of a press of a key that is down already: with the
        // user still on the paste key's letter, ours would paste nothing. Ours wait,
        // the keyboard held, until no key they press or a modifier is down (bounded).
        if (!m_sending.isEmpty() && !m_waitOver && keyInTheWay(*x11)) {
            if (!m_waiting) {
                m_waiting = true;
                QTimer::singleShot(kKeyInTheWayMs, &m_context, [this, round = ++m_waitRound] {
                    if (!m_waiting || round != m_waitRound) return;
                    m_waitOver = true;
                    release();
                });
            }
            xcb_ungrab_server(c);
            x11->flush();
            return;
        }
        m_waiting = false;
        m_waitOver = false;
        x11->releaseKeyboard();
        // Without gaps: the chord's Ctrl goes out just before its letter.
        QList<Stroke> ours;
        for (const Stroke& s : std::as_const(m_sending)) ours << Stroke{s.type, s.code};
        sendOwn(*x11, ours);
        for (const Stroke& s : std::as_const(m_taken)) replay(*x11, s);
        m_sending.clear();
        m_taken.clear();
        // A request past our last key, too: keys of other programs from now on carry a
        // later sequence number than ours, and are not taken for the program's own.
        xcb_ungrab_server(c);
        x11->flush();
    }

private:
    X11Connection* connection()
    {
        if (!m_x11) {
            m_x11 = X11Connection::open();
            if (m_x11 && !m_x11->opcode(&xcb_test_id)) {
                m_x11.reset();
            } else if (m_x11) {
                m_x11->listen(&m_context, [this](const xcb_generic_event_t* e) { taken(e); });
            }
        }
        return m_x11 && m_x11->alive() ? m_x11.get() : nullptr;
    }

    // A key the hold took from the user: kept to go out at the release, or, when it is
    // read only after that, at once.
    void taken(const xcb_generic_event_t* event)
    {
        // Read ahead at the release, and gone out with it.
        if (const auto ahead = std::find_if(m_readAhead.cbegin(), m_readAhead.cend(), [event](const xcb_generic_event_t& e) {
                return std::memcmp(&e, event, sizeof e) == 0;
            });
            ahead != m_readAhead.cend()) {
            m_readAhead.erase(ahead);
            return;
        }
        const auto stroke = takenWhileHeld(event);
        if (!stroke) return;
        if (m_x11->keyboardHeld()) {
            m_taken << *stroke;
            // A key up: ours may go now.
            if (m_waiting && stroke->type == XCB_KEY_RELEASE)
                QMetaObject::invokeMethod(&m_context, [this] { if (m_waiting) release(); }, Qt::QueuedConnection);
            return;
        }
        replay(*m_x11, *stroke);
        m_x11->flush();
    }

    std::optional<Stroke> takenWhileHeld(const xcb_generic_event_t* event)
    {
        const uint8_t type = event->response_type & 0x7f;
        if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return std::nullopt;
        if (!m_x11->madeWhileHeld(event)) return std::nullopt;
        return Stroke{type, reinterpret_cast<const xcb_key_press_event_t*>(event)->detail};
    }

    // Whether a key that ours press, or a modifier that would change them, is down.
    bool keyInTheWay(X11Connection& x11) const
    {
        xcb_connection_t* c = x11.connection();
        const auto keymapCookie = xcb_query_keymap(c);
        const auto modifiersCookie = xcb_get_modifier_mapping(c);
        XcbReply<xcb_query_keymap_reply_t> keymap(xcb_query_keymap_reply(c, keymapCookie, nullptr));
        XcbReply<xcb_get_modifier_mapping_reply_t> modifiers(xcb_get_modifier_mapping_reply(c, modifiersCookie, nullptr));
        x11.drainSoon();
        if (!keymap) return false;
        const auto down = [&keymap](xcb_keycode_t code) { return code && (keymap->keys[code / 8] & (1 << (code % 8))); };
        for (const Stroke& s : m_sending)
            if (down(s.code)) return true;
        if (modifiers) {
            const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(modifiers.get());
            const int count = xcb_get_modifier_mapping_keycodes_length(modifiers.get());
            for (int i = 0; i < count; ++i)
                if (down(codes[i])) return true;
        }
        return false;
    }

    // A key the user still holds is let go first, so that its press goes out as a
    // press and not as a repeat of one the hold took; the release of a key that is
    // up goes nowhere.
    static void replay(X11Connection& x11, const Stroke& s)
    {
        if (s.type == XCB_KEY_PRESS) fake(x11, {XCB_KEY_RELEASE, s.code});
        fake(x11, s);
    }

    void send(X11Connection& x11, const QList<Stroke>& strokes)
    {
        // Held, ours wait for the release and go out ahead of the user's.
        if (x11.keyboardHeld()) {
            m_sending << strokes;
            return;
        }
        sendOwn(x11, strokes);
        // What another client types next is told from ours by a later sequence number.
        xcb_no_operation(x11.connection());
        x11.flush();
    }

    // Keys of our own making, told as such to whoever watches the keyboard.
    static void sendOwn(X11Connection& x11, const QList<Stroke>& strokes)
    {
        if (strokes.isEmpty()) return;
        const unsigned first = fake(x11, strokes.front());
        unsigned last = first;
        for (qsizetype i = 1; i < strokes.size(); ++i) last = fake(x11, strokes[i]);
        x11.sentOwnKeys(first, last);
    }

    // The request's sequence number.
    static unsigned fake(X11Connection& x11, const Stroke& s)
    {
        // `delayMs`: how long the server waits before it takes this key.
        return xcb_test_fake_input(x11.connection(), s.type, s.code, s.delayMs, x11.root(), 0, 0, 0).sequence;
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
        x11.drainSoon();
        if (!map) return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
        const int per = map->keysyms_per_keycode;
        const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
        for (int i = 0; per > 0 && (i + 1) * per <= total; ++i)
            if (syms[i * per] == sym) return xcb_keycode_t(first + i);
        return 0;
    }

    std::shared_ptr<X11Connection> m_x11;
    QObject m_context;
    QList<Stroke> m_sending;  // ours, while the keyboard is held
    QList<Stroke> m_taken;    // the user's, while the keyboard is held
    QList<xcb_generic_event_t> m_readAhead;  // the user's read at the release, still to be handed out
    // A release waits for a key in the way of ours to come up, until the bound is over.
    bool m_waiting = false;
    bool m_waitOver = false;
    int m_waitRound = 0;
};

}  // namespace

std::unique_ptr<KeySynth> KeySynth::makeNative()
{
    return std::make_unique<XTestKeySynth>();
}
