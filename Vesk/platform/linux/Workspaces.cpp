#include "platform/Workspaces.h"

#include <QGuiApplication>
#include <QWindow>
#include <QtGui/qguiapplication_platform.h>
#include <array>
#include <cstdlib>
#include <xcb/xcb.h>

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto cookie = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    if (!reply) return XCB_ATOM_NONE;
    const xcb_atom_t a = reply->atom;
    free(reply);
    return a;
}

void tellRoot(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
              std::array<uint32_t, 5> data)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    for (int i = 0; i < 5; ++i) event.data.data32[i] = data[size_t(i)];
    xcb_send_event(connection, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

class X11Workspaces final : public Workspaces {
public:
    bool showOnAll(QWindow* window) override
    {
        if (!window || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection) return false;
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
        if (!screens.rem) return false;
        const xcb_window_t root = screens.data->root;
        const xcb_atom_t supported = atom(connection, "_NET_SUPPORTED");
        const xcb_atom_t desktop = atom(connection, "_NET_WM_DESKTOP");
        const xcb_atom_t state = atom(connection, "_NET_WM_STATE");
        const xcb_atom_t sticky = atom(connection, "_NET_WM_STATE_STICKY");
        if (supported == XCB_ATOM_NONE || desktop == XCB_ATOM_NONE) return false;

        // Only a window manager that lists the hint will honour it.
        bool listed = false;
        const auto cookie = xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096);
        if (xcb_get_property_reply_t* reply = xcb_get_property_reply(connection, cookie, nullptr)) {
            const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
            const int count = xcb_get_property_value_length(reply) / int(sizeof(xcb_atom_t));
            for (int i = 0; i < count; ++i) listed = listed || atoms[i] == desktop;
            free(reply);
        }
        if (!listed) return false;

        const auto id = xcb_window_t(window->winId());
        const uint32_t all = 0xFFFFFFFF;  // every desktop
        // Before the window is mapped the property is read; afterwards the manager takes requests.
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
        tellRoot(connection, root, id, desktop, {all, 1, 0, 0, 0});
        if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE)
            tellRoot(connection, root, id, state, {1 /* add */, sticky, 0, 1, 0});
        xcb_flush(connection);
        return true;
    }
};

}  // namespace

std::unique_ptr<Workspaces> Workspaces::makeNative()
{
    return std::make_unique<X11Workspaces>();
}
