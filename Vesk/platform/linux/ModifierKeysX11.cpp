/*
 * Follows the modifier keys through an xcb connection and signals when the held set changes.
 * start() connects, selects raw key events and loads a table from keycode to modifier. From then
 * on a socket notifier wakes readEvents(), which passes presses and releases to keyEvent(); that
 * one keeps the keycodes that are down and derives the combined state from them. A mapping change
 * reloads the table, and a broken connection clears the state.
 */
#include "platform/linux/ModifierKeysX11.h"

#include <QSocketNotifier>
#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <cstdlib>
#include <memory>
#include <optional>

namespace {

// xcb hands out replies and events allocated with malloc, so they are released with free, not
// delete.
struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeReply>;

// The modifier a keysym stands for, and whether it is the right-hand Super.
std::optional<std::pair<unsigned, bool>> modifierOf(xcb_keysym_t sym)
{
    switch (sym) {
    case 0xffe1: case 0xffe2: return std::pair{unsigned(ModifierKeys::shift), false};    // Shift_L, Shift_R
    case 0xffe3: case 0xffe4: return std::pair{unsigned(ModifierKeys::control), false};  // Control_L, Control_R
    case 0xffe9: case 0xffea: return std::pair{unsigned(ModifierKeys::alt), false};      // Alt_L, Alt_R
    case 0xffe7: case 0xffeb: return std::pair{unsigned(ModifierKeys::super), false};    // Meta_L, Super_L
    case 0xffe8: case 0xffec: return std::pair{unsigned(ModifierKeys::super), true};     // Meta_R, Super_R
    default: return std::nullopt;
    }
}

}  // namespace

ModifierKeysX11::ModifierKeysX11(QObject* parent) : QObject(parent) {}

ModifierKeysX11::~ModifierKeysX11()
{
    // The notifier goes first, as xcb_disconnect closes the descriptor it watches. Left to its
    // QObject parent, it would be deleted only after that.
    delete m_notifier;
    if (m_connection) xcb_disconnect(m_connection);
}

bool ModifierKeysX11::start(const QString& display, QString* error)
{
    // Each failure drops the connection and nulls the pointer, so a later start() can try again.
    // xcb_connect returns an object even when it cannot connect, and that one must be disconnected
    // too.
    const auto fail = [&](const QString& why) {
        if (error) *error = why;
        if (m_connection) xcb_disconnect(m_connection);
        m_connection = nullptr;
        return false;
    };
    if (m_connection) return true;
    const QByteArray name = display.toLocal8Bit();
    m_connection = xcb_connect(display.isEmpty() ? nullptr : name.constData(), nullptr);
    if (!m_connection || xcb_connection_has_error(m_connection)) return fail(QStringLiteral("no X display"));

    // This data is cached by the connection and must not be freed, unlike the replies. Its major
    // opcode later tells XInput's generic events from those of other extensions.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(m_connection, &xcb_input_id);
    if (!ext || !ext->present) return fail(QStringLiteral("no XInput extension"));
    m_xinputOpcode = ext->major_opcode;
    // Raw events reach the root window whatever is grabbed from XInput 2.1 on.
    Reply<xcb_input_xi_query_version_reply_t> version(
        xcb_input_xi_query_version_reply(m_connection, xcb_input_xi_query_version(m_connection, 2, 1), nullptr));
    if (!version || version->major_version < 2) return fail(QStringLiteral("no XInput 2"));

    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data;
    if (!screen) return fail(QStringLiteral("no X screen"));
    // The request reads the mask words straight after the header, so both sit in one struct. The 1
    // is the length of the mask in 32-bit words.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } select{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
             XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    // The checked form waits for the server's verdict, so a refusal makes start() fail here
    // instead of turning up later among the events.
    xcb_generic_error_t* selectError =
        xcb_request_check(m_connection, xcb_input_xi_select_events_checked(m_connection, screen->root, 1, &select.head));
    if (selectError) {
        std::free(selectError);
        return fail(QStringLiteral("XInput 2 refused raw key events"));
    }
    readKeymap();

    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &ModifierKeysX11::readEvents);
    readEvents();  // the replies above may have queued events already
    return true;
}

// Keycode first + i owns the symbols from i * per on. With a first keycode of 8 and 7 symbols per
// key, keycode 50 is i = 42 and starts at symbol 294; if that is 0xffe1, 50 is stored as Shift.
// Without a reply the table stays empty, and keyEvent() then ignores what it gets.
void ModifierKeysX11::readKeymap()
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int first = setup->min_keycode;
    const int count = setup->max_keycode - setup->min_keycode + 1;
    Reply<xcb_get_keyboard_mapping_reply_t> map(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, xcb_keycode_t(first), uint8_t(count)), nullptr));
    m_modifiers.clear();
    if (!map) return;
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map.get());
    const int per = map->keysyms_per_keycode;
    const int total = xcb_get_keyboard_mapping_keysyms_length(map.get());
    for (int i = 0; i < count && (i + 1) * per <= total; ++i) {
        // The key's own symbol: its first one (Alt is often Meta when shifted).
        for (int j = 0; j < per; ++j) {
            const xcb_keysym_t sym = syms[i * per + j];
            // Zero marks an empty slot. The first real symbol settles the key, whether it is a
            // modifier or not.
            if (sym == 0) continue;
            if (const auto m = modifierOf(sym)) m_modifiers.insert(quint32(first + i), *m);
            break;
        }
    }
}

void ModifierKeysX11::readEvents()
{
    if (!m_connection) return;
    // Empties the whole queue: xcb may already have taken events off the socket, and the notifier
    // would not fire for those.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const std::unique_ptr<xcb_generic_event_t, FreeReply> event(raw);
        // The top bit marks events another client sent with SendEvent; the type is in the other
        // seven.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_MAPPING_NOTIFY) {
            readKeymap();
        } else if (type == XCB_GE_GENERIC) {
            const auto* ge = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
            if (ge->extension != m_xinputOpcode) continue;
            if (ge->event_type != XCB_INPUT_RAW_KEY_PRESS && ge->event_type != XCB_INPUT_RAW_KEY_RELEASE) continue;
            // Press and release share one layout, so the press struct serves for both.
            const auto* key = reinterpret_cast<const xcb_input_raw_key_press_event_t*>(event.get());
            keyEvent(key->detail, ge->event_type == XCB_INPUT_RAW_KEY_PRESS);
        }
    }
    if (xcb_connection_has_error(m_connection)) disconnectServer();
}

// Tracks keycodes rather than modifiers: with both Shift keys down, releasing one leaves Shift
// held and emits nothing.
void ModifierKeysX11::keyEvent(quint32 keycode, bool down)
{
    if (!m_modifiers.contains(keycode)) return;
    if (down) m_down.insert(keycode);
    else m_down.remove(keycode);
    ModifierKeys::Held now;
    for (const quint32 code : std::as_const(m_down)) {
        const auto [key, right] = m_modifiers.value(code);
        now.keys |= key;
        now.rightSuper = now.rightSuper || right;
    }
    if (now == m_held) return;
    // Stored before the signal, so held() gives the same answer inside a slot.
    m_held = now;
    Q_EMIT changed(now);
}

// A closed socket stays readable, so a notifier left enabled would keep firing.
void ModifierKeysX11::disconnectServer()
{
    // The server went away: nothing is held any more, and nothing more will come.
    if (m_notifier) m_notifier->setEnabled(false);
    m_down.clear();
    if (m_held != ModifierKeys::Held{}) {
        m_held = {};
        Q_EMIT changed(m_held);
    }
}
