#include "platform/ForeignWindows.h"
#include "platform/ScreenGrab.h"

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Windows.h"

namespace {

// How long a window manager and a client get to carry out a resize.
constexpr int kResizeWaitMs = 1000;

class X11ForeignWindows final : public ForeignWindows {
public:
    std::optional<Window> mainWindow(qint64 pid) override
    {
        X11Connection* x11 = connection();
        if (!x11) return std::nullopt;
        const xcb_window_t id = X11Windows::mainWindow(*x11, pid);
        if (!id) return std::nullopt;
        Window window;
        window.id = id;
        window.frame = X11Windows::frame(*x11, id);
        if (window.frame.isEmpty()) return std::nullopt;  // gone meanwhile
        window.minimised = X11Windows::minimised(*x11, id);
        window.title = X11Windows::title(*x11, id);
        return window;
    }

    bool setWidth(qint64 pid, int width) override
    {
        X11Connection* x11 = connection();
        if (!x11 || width <= 0) return false;
        const xcb_window_t id = X11Windows::mainWindow(*x11, pid);
        if (!id) return false;
        const QList<quint32> e = X11Windows::extents(*x11, id);
        const int clientWidth = width - int(e[0] + e[1]);
        if (clientWidth <= 0) return false;
        const auto currentWidth = [&] { return X11Windows::frame(*x11, id).width(); };
        if (currentWidth() == width) return true;

        // Our connection hears the window's configure events from here on.
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(x11->connection(), id, XCB_CW_EVENT_MASK, &mask);
        // Width only (bit 10), asked as a pager (source 2, bits 12–15), the window's own gravity.
        const uint32_t flags = (1u << 10) | (2u << 12);
        X11Windows::tellRoot(*x11, id, x11->atom("_NET_MOVERESIZE_WINDOW"), {flags, 0, 0, uint32_t(clientWidth), 0});
        const auto took = x11->waitFor(
            [&](const xcb_generic_event_t* event) {
                if ((event->response_type & 0x7f) != XCB_CONFIGURE_NOTIFY) return false;
                const auto* c = reinterpret_cast<const xcb_configure_notify_event_t*>(event);
                return c->window == id && c->width == clientWidth;
            },
            kResizeWaitMs);
        return took && currentWidth() == width;
    }

    QList<Listed> onScreen() override
    {
        QList<Listed> list;
        if (!ScreenGrab::possible()) return list;
        X11Connection* x11 = connection();
        if (!x11) return list;
        // Bottom first; a window manager that keeps no stacking order gives the
        // managed windows oldest first, which is the nearest to it.
        QList<xcb_window_t> stack = X11Windows::stacking(*x11);
        if (stack.isEmpty()) stack = X11Windows::clients(*x11);
        for (auto it = stack.crbegin(); it != stack.crend(); ++it) {  // front first
            const xcb_window_t id = *it;
            if (X11Windows::minimised(*x11, id)) continue;
            const QRect frame = X11Windows::frame(*x11, id);
            if (frame.isEmpty()) continue;  // gone meanwhile
            Listed w;
            w.id = id;
            w.owner = X11Windows::windowClass(*x11, id);
            w.title = X11Windows::title(*x11, id);
            w.size = frame.size();
            w.layer = layer(*x11, id);
            w.pid = X11Windows::pid(*x11, id);
            list << w;
        }
        return list;
    }

private:
    // Ordinary windows and dialogs are the bottom layer; a window of another type
    // (dock, menu, tooltip, notification…) lies above them. No type reads as ordinary.
    static int layer(X11Connection& x11, xcb_window_t id)
    {
        static const char* const above[] = {
            "_NET_WM_WINDOW_TYPE_DESKTOP", "_NET_WM_WINDOW_TYPE_DOCK",          "_NET_WM_WINDOW_TYPE_TOOLBAR",
            "_NET_WM_WINDOW_TYPE_MENU",    "_NET_WM_WINDOW_TYPE_UTILITY",       "_NET_WM_WINDOW_TYPE_SPLASH",
            "_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", "_NET_WM_WINDOW_TYPE_POPUP_MENU", "_NET_WM_WINDOW_TYPE_TOOLTIP",
            "_NET_WM_WINDOW_TYPE_NOTIFICATION", "_NET_WM_WINDOW_TYPE_COMBO",    "_NET_WM_WINDOW_TYPE_DND",
        };
        if (X11Windows::hasType(x11, id, "_NET_WM_WINDOW_TYPE_NORMAL")
            || X11Windows::hasType(x11, id, "_NET_WM_WINDOW_TYPE_DIALOG"))
            return 0;
        for (const char* type : above)
            if (X11Windows::hasType(x11, id, type)) return 1;
        return 0;
    }

    X11Connection* connection()
    {
        if (!m_x11) m_x11 = X11Connection::open();
        return m_x11 && m_x11->alive() ? m_x11.get() : nullptr;
    }

    std::shared_ptr<X11Connection> m_x11;
};

}  // namespace

std::unique_ptr<ForeignWindows> ForeignWindows::makeNative()
{
    return std::make_unique<X11ForeignWindows>();
}
