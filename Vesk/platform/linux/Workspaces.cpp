#include "platform/Workspaces.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Windows.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

class X11Workspaces final : public Workspaces {
public:
    bool showOnAll(QWindow* window) override
    {
        // Only under the toolkit's X11 platform is a window's id a window of the server.
        if (!window || !qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return false;
        if (!m_x11) m_x11 = X11Connection::open();
        if (!m_x11 || !m_x11->alive()) return false;
        X11Connection& x11 = *m_x11;
        const xcb_atom_t desktop = x11.atom("_NET_WM_DESKTOP");
        const xcb_atom_t state = x11.atom("_NET_WM_STATE");
        const xcb_atom_t sticky = x11.atom("_NET_WM_STATE_STICKY");
        if (desktop == XCB_ATOM_NONE) return false;

        // Only a window manager that lists the hint will honour it.
        if (!x11.cardinals(x11.root(), x11.atom("_NET_SUPPORTED"), XCB_ATOM_ATOM).contains(desktop)) return false;

        const auto id = xcb_window_t(window->winId());
        const uint32_t all = 0xFFFFFFFF;  // every desktop
        // Before the window is mapped the property is read; afterwards the manager takes requests.
        xcb_change_property(x11.connection(), XCB_PROP_MODE_REPLACE, id, desktop, XCB_ATOM_CARDINAL, 32, 1, &all);
        X11Windows::tellRoot(x11, id, desktop, {all, 1, 0, 0, 0});
        if (state != XCB_ATOM_NONE && sticky != XCB_ATOM_NONE) X11Windows::tellRoot(x11, id, state, {1 /* add */, sticky, 0, 1, 0});
        x11.flush();
        return true;
    }

    bool blendsWindows() override
    {
        // Off X11 the toolkit or the compositor blends them.
        if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb")) return true;
        if (!m_x11) m_x11 = X11Connection::open();
        if (!m_x11 || !m_x11->alive()) return true;
        // A compositing manager owns the selection _NET_WM_CM_S<screen> while it runs;
        // the connection works on the first screen.
        xcb_connection_t* c = m_x11->connection();
        const xcb_atom_t cm = m_x11->atom("_NET_WM_CM_S0");
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, cm), nullptr);
        const bool owned = reply && reply->owner != XCB_NONE;
        free(reply);
        return owned;
    }

private:
    std::shared_ptr<X11Connection> m_x11;
};

}  // namespace

std::unique_ptr<Workspaces> Workspaces::makeNative()
{
    return std::make_unique<X11Workspaces>();
}
