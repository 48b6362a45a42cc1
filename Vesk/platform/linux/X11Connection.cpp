/*
 * Shares xcb connections by display name and turns what arrives on them into calls to the
 * registered listeners. Events reach dispatch() from the socket notifier through readEvents(),
 * from the event loop through readQueued(), and from waitFor(), which passes on whatever its
 * caller did not ask for. Waiting for a reply can move events into xcb's queue without waking the
 * socket, so atom and property lookups end with drainSoon(). Events set aside by readAhead() go
 * out before newer ones, which keeps the server's order. Sequence numbers of our own requests
 * decide which events belong to a keyboard hold or to keys we sent.
 */
#include "platform/linux/X11Connection.h"

#include <QAbstractEventDispatcher>
#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <poll.h>

#include <map>
#include <memory>

namespace {

std::map<QString, std::weak_ptr<X11Connection>>& opened()
{
    // Weak pointers: the map does not keep a connection open, its last holder closes it. An
    // expired entry stays until open() is asked for that name again.
    static std::map<QString, std::weak_ptr<X11Connection>> connections;
    return connections;
}

// How far the event's sequence number is past the request's (16 bits, wrapping).
int since(const xcb_generic_event_t* event, unsigned request)
{
    // The cast to a signed 16-bit value makes the wrap harmless: request 65535 and event 2 give 3,
    // request 10 and event 8 give -2. It holds while the two are less than 32768 requests apart.
    return int16_t(uint16_t(event->sequence - uint16_t(request)));
}

}  // namespace

std::shared_ptr<X11Connection> X11Connection::open(const QString& display)
{
    const bool fromSession = display.isEmpty();
    // Only the implicit display is refused under Wayland; a display named by the caller is still
    // tried.
    if (fromSession && qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland")) return nullptr;
    const QString name = fromSession ? qEnvironmentVariable("DISPLAY") : display;
    if (name.isEmpty()) return nullptr;
    // A connection that lost its server is not handed out again: a new one takes its place in the
    // map, while earlier holders keep the dead one.
    if (auto kept = opened()[name].lock(); kept && kept->alive()) return kept;

    const QByteArray local = name.toLocal8Bit();
    xcb_connection_t* connection = xcb_connect(local.constData(), nullptr);
    if (!connection) return nullptr;
    // xcb_connect reports failure through an error state on the object it returns, and that object
    // still has to be disconnected. The constructor takes the first screen unchecked, so a setup
    // without screens is turned away here.
    if (xcb_connection_has_error(connection) || !xcb_setup_roots_iterator(xcb_get_setup(connection)).rem) {
        xcb_disconnect(connection);
        return nullptr;
    }
    std::shared_ptr<X11Connection> made(new X11Connection(connection, name));
    opened()[name] = made;
    return made;
}

X11Connection::X11Connection(xcb_connection_t* connection, const QString& display)
    : m_connection(connection), m_screen(xcb_setup_roots_iterator(xcb_get_setup(connection)).data), m_display(display)
{
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11Connection::readEvents);
    // A reply read for a service can bring events along into xcb's queue, where the
    // socket no longer shows them: they are handed out before the loop sleeps.
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance(thread()))
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, &X11Connection::readQueued);
}

void X11Connection::drainSoon()
{
    // Events read along with a reply wait in xcb's queue, where no socket shows them.
    if (m_drainPosted) return;
    // However many replies are read before the loop runs, one pass is posted for them all.
    m_drainPosted = true;
    QMetaObject::invokeMethod(this, [this] { readQueued(); }, Qt::QueuedConnection);
}

void X11Connection::readQueued()
{
    // Cleared before anything is handed out, so a listener that waits for a reply can post another
    // pass.
    m_drainPosted = false;
    handOutAhead();
    while (xcb_generic_event_t* raw = xcb_poll_for_queued_event(m_connection)) {
        const XcbReply<xcb_generic_event_t> event(raw);
        dispatch(event.get());
    }
}

X11Connection::~X11Connection()
{
    // The notifier watches the descriptor that xcb_disconnect closes, so it goes first; as a child
    // object it would otherwise outlive this body.
    delete m_notifier;
    xcb_disconnect(m_connection);
}

bool X11Connection::alive() const { return !m_lost && !xcb_connection_has_error(m_connection); }

xcb_atom_t X11Connection::atom(const char* name)
{
    const QByteArray key(name);
    if (const auto found = m_atoms.constFind(key); found != m_atoms.cend()) return *found;
    XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, uint16_t(key.size()), key.constData()), nullptr));
    drainSoon();
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    // A failed lookup is not kept, so the next call asks the server again.
    if (reply) m_atoms.insert(key, atom);
    return atom;
}

QByteArray X11Connection::atomName(xcb_atom_t atom)
{
    // A linear search of the cache, which spares a round trip for names already seen in either
    // direction.
    for (auto it = m_atoms.cbegin(); it != m_atoms.cend(); ++it)
        if (it.value() == atom) return it.key();
    XcbReply<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(m_connection, xcb_get_atom_name(m_connection, atom), nullptr));
    drainSoon();
    if (!reply) return {};
    // The name in the reply has no terminating zero, so its length must be passed.
    const QByteArray name(xcb_get_atom_name_name(reply.get()), xcb_get_atom_name_name_length(reply.get()));
    m_atoms.insert(name, atom);
    return name;
}

bool X11Connection::hasExtension(const char* name)
{
    XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        m_connection, xcb_query_extension(m_connection, uint16_t(qstrlen(name)), name), nullptr));
    return reply && reply->present;
}

quint8 X11Connection::opcode(xcb_extension_t* extension)
{
    // xcb caches this data and keeps ownership, so it must not be wrapped in XcbReply.
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(m_connection, extension);
    return data && data->present ? data->major_opcode : 0;
}

void X11Connection::listen(QObject* context, std::function<void(const xcb_generic_event_t*)> handler)
{
    m_listeners.append({context, std::move(handler)});
}

void X11Connection::dispatch(const xcb_generic_event_t* event)
{
    // A listener may add or drop listeners while it runs.
    const QList<Listener> now = m_listeners;
    // The context is tested just before each call because an earlier handler may have destroyed
    // it.
    for (const Listener& l : now)
        if (l.context) l.handler(event);
    m_listeners.removeIf([](const Listener& l) { return !l.context; });
    // Events come in order: our keys that the events have passed are done with.
    m_ownKeys.removeIf([event](const std::pair<unsigned, unsigned>& keys) { return since(event, keys.second) > 0; });
}

void X11Connection::handOutAhead()
{
    while (!m_ahead.empty()) {
        // Taken off the queue before it is dispatched: a listener may call waitFor() or
        // readEvents() and come back into this loop.
        const XcbReply<xcb_generic_event_t> event = std::move(m_ahead.front());
        m_ahead.pop_front();
        dispatch(event.get());
    }
}

void X11Connection::readAhead(const std::function<void(const xcb_generic_event_t*)>& look)
{
    // The focus itself is not used. The server answers in order, so once this reply is here, the
    // events sent before it are in xcb's queue.
    XcbReply<xcb_get_input_focus_reply_t> sync(
        xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    while (xcb_generic_event_t* raw = xcb_poll_for_queued_event(m_connection)) {
        look(raw);
        m_ahead.emplace_back(raw);
    }
    if (!m_ahead.empty()) drainSoon();
}

void X11Connection::readEvents()
{
    handOutAhead();
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        const XcbReply<xcb_generic_event_t> event(raw);
        dispatch(event.get());
    }
    // Checked after the loop, so events that arrived before the break are still delivered. m_lost
    // keeps lost() to one emission, and the notifier is switched off because a closed socket stays
    // readable and would fire without end.
    if (xcb_connection_has_error(m_connection) && !m_lost) {
        m_lost = true;
        m_notifier->setEnabled(false);
        Q_EMIT lost();
    }
}

XcbReply<xcb_generic_event_t> X11Connection::waitFor(const std::function<bool(const xcb_generic_event_t*)>& match,
                                                      int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    // The request whose answer is awaited may still sit in xcb's output buffer.
    xcb_flush(m_connection);
    handOutAhead();
    while (alive()) {
        while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
            XcbReply<xcb_generic_event_t> event(raw);
            // The matching event goes to the caller alone; the listeners do not see it.
            if (match(event.get())) return event;
            dispatch(event.get());
        }
        const qint64 left = deadline.remainingTime();
        // Tested after a read, so a wait of 0 still looks once at what has arrived. A wait of -1
        // has no end.
        if (left == 0) break;
        pollfd fd{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        if (::poll(&fd, 1, int(left)) < 0 && errno != EINTR) break;
    }
    return nullptr;
}

void X11Connection::selectRootEvents(uint32_t mask)
{
    // The server replaces this connection's whole mask, so the union is sent: holding 4 and asked
    // for 1, it sends 5; asked for 4 again, it sends nothing.
    if ((m_rootMask | mask) == m_rootMask) return;
    m_rootMask |= mask;
    xcb_change_window_attributes(m_connection, root(), XCB_CW_EVENT_MASK, &m_rootMask);
    xcb_flush(m_connection);
}

xcb_window_t X11Connection::helperWindow()
{
    if (m_helper) return m_helper;
    m_helper = xcb_generate_id(m_connection);
    // X11Clipboard::convert() depends on these property events to learn of each chunk of a large
    // transfer.
    const uint32_t values[] = {XCB_EVENT_MASK_PROPERTY_CHANGE};
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_helper, m_screen->root, -10, -10, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, values);
    xcb_flush(m_connection);
    return m_helper;
}

QByteArray X11Connection::property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, xcb_atom_t* typeOut,
                                   quint8* formatOut)
{
    QByteArray bytes;
    uint32_t offset = 0;  // in 32-bit units
    for (;;) {
        XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, window, property, type, offset, 1 << 20), nullptr));
        drainSoon();
        if (!reply || reply->type == XCB_ATOM_NONE) return bytes;
        if (typeOut) *typeOut = reply->type;
        if (formatOut) *formatOut = reply->format;
        const int length = xcb_get_property_value_length(reply.get());
        bytes.append(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
        // When the type asked for is not the property's own, the server returns no bytes but a
        // nonzero bytes_after; the length test ends the loop then.
        if (reply->bytes_after == 0 || length == 0) return bytes;
        // A full round brings 4194304 bytes and moves the offset by 1048576 units.
        offset += uint32_t(length / 4);
    }
}

QList<quint32> X11Connection::cardinals(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
{
    quint8 format = 0;
    const QByteArray bytes = this->property(window, property, type, nullptr, &format);
    QList<quint32> values;
    // Format is still 0 when the property is absent, so that case also ends here with an empty
    // list.
    if (format != 32) return values;
    for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
        quint32 v;
        memcpy(&v, bytes.constData() + i, 4);
        values.append(v);
    }
    return values;
}

void X11Connection::flush() { xcb_flush(m_connection); }

bool X11Connection::holdKeyboard()
{
    if (keyboardHeld()) return false;
    // Asynchronous both ways: nothing freezes, the keys simply come to us.
    const xcb_grab_keyboard_cookie_t cookie =
        xcb_grab_keyboard(m_connection, 0, root(), XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    XcbReply<xcb_grab_keyboard_reply_t> reply(xcb_grab_keyboard_reply(m_connection, cookie, nullptr));
    drainSoon();
    if (!reply || reply->status != XCB_GRAB_STATUS_SUCCESS) return false;
    // The grab's own sequence number marks the start of the hold, for madeWhileHeld() to compare
    // with.
    m_heldFrom = cookie.sequence;
    m_heldUntil.reset();
    return true;
}

void X11Connection::releaseKeyboard()
{
    if (!keyboardHeld()) return;
    // m_heldFrom stays set, since events from the hold may still be unread.
    m_heldUntil = xcb_ungrab_keyboard(m_connection, XCB_CURRENT_TIME).sequence;
}

bool X11Connection::madeWhileHeld(const xcb_generic_event_t* event)
{
    if (!m_heldFrom) return false;
    // Events carry the low 16 bits of the last request the server had taken.
    if (int16_t(uint16_t(event->sequence - uint16_t(*m_heldFrom))) < 0) return false;
    // Held from request 100 and released by 140, events numbered 100 to 139 count as held; 140
    // does not, and it ends the bookkeeping.
    if (!m_heldUntil || int16_t(uint16_t(event->sequence - uint16_t(*m_heldUntil))) < 0) return true;
    // Past the release: every later event is too.
    m_heldFrom.reset();
    m_heldUntil.reset();
    return false;
}

void X11Connection::sentOwnKeys(unsigned first, unsigned last)
{
    // Never heard back (no one watches raw keys): the oldest go.
    if (m_ownKeys.size() >= 64) m_ownKeys.removeFirst();
    m_ownKeys.append({first, last});
}

bool X11Connection::madeByOwnKeys(const xcb_generic_event_t* event)
{
    // Both ends are included: for 200 to 203, an event numbered 203 matches and 204 does not.
    // dispatch() drops the range after the listeners have seen that later event.
    for (const auto& [first, last] : std::as_const(m_ownKeys))
        if (since(event, first) >= 0 && since(event, last) <= 0) return true;
    return false;
}
