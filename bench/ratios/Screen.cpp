#include "ratios/Screen.h"

#include "ratios/Children.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <poll.h>

namespace RatioScreen {

struct Watcher::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    uint8_t damageEvent = 0;
    xcb_damage_damage_t damage = 0;

    // The next event, waiting until `deadlineNs`; null when none came in time.
    xcb_generic_event_t* next(long long deadlineNs)
    {
        for (;;) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return e;
            const long long left = deadlineNs - RatioParts::monotonicNs();
            if (left <= 0) return nullptr;
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, int(left / 1000000) + 1);
        }
    }

    long long pidOf(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long long pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4) pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    QRect rectOf(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        auto* t = xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, w, root, 0, 0), nullptr);
        QRect r;
        if (g && t) r = QRect(t->dst_x, t->dst_y, g->width, g->height);
        std::free(g);
        std::free(t);
        return r;
    }

    // The window of `pid` in `w`'s tree (a window manager's frame holds the client), depth first.
    xcb_window_t find(xcb_window_t w, long long pid, int depth)
    {
        if (pidOf(w) == pid) return w;
        if (depth == 0) return 0;
        auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, w), nullptr);
        xcb_window_t found = 0;
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree);
            for (int i = 0; !found && i < xcb_query_tree_children_length(tree); ++i)
                found = find(children[i], pid, depth - 1);
        }
        std::free(tree);
        return found;
    }
};

Watcher::Watcher(const QString& display) : m_x(std::make_unique<Connection>())
{
    Connection& x = *m_x;
    x.c = xcb_connect(display.toUtf8().constData(), nullptr);
    if (xcb_connection_has_error(x.c)) qFatal("cannot reach %s", qPrintable(display));
    x.root = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    auto* atom = xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 0, 11, "_NET_WM_PID"), nullptr);
    x.pidAtom = atom ? atom->atom : 0;
    std::free(atom);
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.c, &xcb_damage_id);
    if (!ext || !ext->present) qFatal("the X server has no DAMAGE");
    x.damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
    std::free(xcb_damage_query_version_reply(x.c, xcb_damage_query_version(x.c, 1, 1), nullptr));
    x.damage = xcb_generate_id(x.c);
    xcb_damage_create(x.c, x.damage, x.root, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(x.c);
}

Watcher::~Watcher()
{
    xcb_damage_destroy(m_x->c, m_x->damage);
    xcb_disconnect(m_x->c);
}

void Watcher::drop()
{
    std::free(xcb_get_input_focus_reply(m_x->c, xcb_get_input_focus(m_x->c), nullptr));
    while (xcb_generic_event_t* e = xcb_poll_for_event(m_x->c)) std::free(e);
}

Shown Watcher::waitShown(const std::function<long long()>& pid, long long t0Ns, int limitMs,
                         const std::function<bool(const QRect&)>& wanted)
{
    Connection& x = *m_x;
    const long long deadline = t0Ns + (long long)limitMs * 1000000;
    Shown shown;
    double painted = 0;
    while (xcb_generic_event_t* e = x.next(deadline)) {
        const uint8_t type = e->response_type & 0x7f;
        const long long at = RatioParts::monotonicNs();
        if (type == XCB_MAP_NOTIFY && !shown.window) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (const xcb_window_t w = x.find(map->window, pid(), 3)) {
                const QRect r = x.rectOf(w);
                if (wanted ? wanted(r) : r.width() >= 100 && r.height() >= 100) {
                    shown.window = w;
                    shown.rect = r;
                }
            }
        } else if (type == x.damageEvent && shown.window) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            const QRect hit = QRect(d->area.x, d->area.y, d->area.width, d->area.height).intersected(shown.rect);
            painted += double(hit.width()) * hit.height();
            if (painted * 2 >= double(shown.rect.width()) * shown.rect.height()) {
                shown.ms = double(at - t0Ns) / 1e6;
                std::free(e);
                return shown;
            }
        }
        std::free(e);
    }
    return shown;
}

Paints Watcher::paintsIn(const QRect& rect, int ms)
{
    Connection& x = *m_x;
    drop();
    const long long deadline = RatioParts::monotonicNs() + (long long)ms * 1000000;
    Paints p;
    while (xcb_generic_event_t* e = x.next(deadline)) {
        if ((e->response_type & 0x7f) == x.damageEvent) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            const QRect hit = QRect(d->area.x, d->area.y, d->area.width, d->area.height).intersected(rect);
            if (!hit.isEmpty()) {
                ++p.events;
                p.pixels += double(hit.width()) * hit.height();
            }
        }
        std::free(e);
    }
    return p;
}

}  // namespace RatioScreen
