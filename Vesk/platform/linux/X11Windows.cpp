/*
 * Reads what window managers and programs publish about windows as X properties, and sends
 * requests the other way as client messages to the root window. No state is kept here: each call
 * asks the server again through X11Connection, so a window may vanish between two calls. Missing
 * data comes back as 0, false or an empty value. mainWindow() combines the active window, the
 * stacking order and the process ids, and frame() adds the extents to the client area.
 */
#include "platform/linux/X11Windows.h"

namespace X11Windows {

namespace {

QList<xcb_window_t> windows(X11Connection& x11, const char* name)
{
    QList<xcb_window_t> list;
    for (const quint32 w : x11.cardinals(x11.root(), x11.atom(name), XCB_ATOM_WINDOW)) list.append(w);
    return list;
}

}  // namespace

QList<xcb_window_t> clients(X11Connection& x11) { return windows(x11, "_NET_CLIENT_LIST"); }
QList<xcb_window_t> stacking(X11Connection& x11) { return windows(x11, "_NET_CLIENT_LIST_STACKING"); }

xcb_window_t active(X11Connection& x11)
{
    const QList<quint32> list = x11.cardinals(x11.root(), x11.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    return list.isEmpty() ? 0 : list.first();
}

qint64 pid(X11Connection& x11, xcb_window_t window)
{
    const QList<quint32> list = x11.cardinals(window, x11.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    return list.isEmpty() ? 0 : qint64(list.first());
}

QString windowClass(X11Connection& x11, xcb_window_t window)
{
    const QByteArray bytes = x11.property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    const QList<QByteArray> parts = bytes.split('\0');
    // The property holds two zero-terminated strings, instance then class: "term\0Term\0" splits
    // into three parts and "Term" is returned.
    return parts.size() >= 2 ? QString::fromLatin1(parts.at(1)) : QString();
}

QString title(X11Connection& x11, xcb_window_t window)
{
    const QByteArray utf8 = x11.property(window, x11.atom("_NET_WM_NAME"), x11.atom("UTF8_STRING"));
    if (!utf8.isEmpty()) return QString::fromUtf8(utf8);
    return QString::fromLatin1(x11.property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING));
}

bool hasType(X11Connection& x11, xcb_window_t window, const char* type)
{
    return x11.cardinals(window, x11.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM).contains(x11.atom(type));
}

bool minimised(X11Connection& x11, xcb_window_t window)
{
    if (x11.cardinals(window, x11.atom("_NET_WM_STATE"), XCB_ATOM_ATOM).contains(x11.atom("_NET_WM_STATE_HIDDEN")))
        return true;
    const xcb_atom_t wmState = x11.atom("WM_STATE");
    // The property's type has the same name as the property, hence the atom passed twice.
    const QList<quint32> state = x11.cardinals(window, wmState, wmState);
    return !state.isEmpty() && state.first() == 3;  // IconicState
}

QList<quint32> extents(X11Connection& x11, xcb_window_t window)
{
    QList<quint32> e = x11.cardinals(window, x11.atom("_NET_FRAME_EXTENTS"), XCB_ATOM_CARDINAL);
    // The order is left, right, top, bottom. Callers index all four, so any other count becomes a
    // window without a frame.
    if (e.size() != 4) e = {0, 0, 0, 0};
    return e;
}

QRect frame(X11Connection& x11, xcb_window_t window)
{
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    XcbReply<xcb_translate_coordinates_reply_t> at(
        xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, window, x11.root(), 0, 0), nullptr));
    x11.drainSoon();
    if (!geometry || !at) return {};
    const QList<quint32> e = extents(x11, window);
    // A client area of 800x600 at 100,130 with extents 2, 2, 28, 2 gives 804x630 at 98,102.
    return QRect(at->dst_x - int(e[0]), at->dst_y - int(e[2]), geometry->width + int(e[0] + e[1]),
                 geometry->height + int(e[2] + e[3]));
}

xcb_window_t mainWindow(X11Connection& x11, qint64 pid)
{
    if (pid <= 0) return 0;
    const xcb_window_t now = active(x11);
    // The active window wins even if another of the process is stacked higher. The qualified name
    // is needed because the parameter hides the function.
    if (now && X11Windows::pid(x11, now) == pid) return now;
    QList<xcb_window_t> order = stacking(x11);
    if (order.isEmpty()) order = clients(x11);
    // The stacking list runs from bottom to top, so walking it backwards finds the topmost match
    // first.
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        if (X11Windows::pid(x11, *it) == pid) return *it;
    return 0;
}

void tellRoot(X11Connection& x11, xcb_window_t window, xcb_atom_t type, std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[size_t(i)];
    // The message goes to the root with the masks a window manager selects there; event.window
    // tells it which window is meant.
    xcb_send_event(x11.connection(), 0, x11.root(),
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    x11.flush();
}

}  // namespace X11Windows
