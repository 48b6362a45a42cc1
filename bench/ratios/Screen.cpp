/*
 * Times windows from the X server's side by reading one connection's events: a map event leads to
 * the window of a given process, and the damage events after it are summed until enough of that
 * window is painted. waitShown, waitGrown and paintsIn take events off the same queue, so they run
 * one after another, and what one has consumed the next can't see. drop empties that queue and
 * belongs before the program is started, as later it could discard the very map event waited for.
 * windowOf only asks the server for the present state and takes no events.
 */
#include "ratios/Screen.h"

#include "ratios/Children.h"

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <poll.h>

namespace RatioScreen {

struct Watcher::Connection {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    xcb_atom_t protocolsAtom = 0;
    xcb_atom_t pingAtom = 0;
    uint8_t damageEvent = 0;
    xcb_damage_damage_t damage = 0;

    // The next event, waiting until `deadlineNs`; null when none came in time.
    xcb_generic_event_t* next(long long deadlineNs)
    {
        // The queue is looked at before the clock, so an event already received is returned even
        // past the deadline. The caller frees it.
        for (;;) {
            if (xcb_generic_event_t* e = xcb_poll_for_event(c)) return e;
            const long long left = deadlineNs - RatioParts::monotonicNs();
            if (left <= 0) return nullptr;
            // The wait is cut to whole milliseconds and one is added: with 0.4 ms left it sleeps
            // up to 1 ms, where a timeout of 0 would spin.
            pollfd p{xcb_get_file_descriptor(c), POLLIN, 0};
            ::poll(&p, 1, int(left / 1000000) + 1);
        }
    }

    long long pidOf(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long long pid = 0;
        // One 32-bit cardinal is 4 bytes. A window without the property, or already gone, gives 0.
        if (reply && xcb_get_property_value_length(reply) == 4) pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    QRect rectOf(xcb_window_t w)
    {
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        // Geometry is relative to the parent, which may be a window manager's frame, so the origin
        // is translated to the root, where damage is reported too. If either reply is missing the
        // rectangle stays empty.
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
        // The window itself is tested before the depth, so a depth of 3 covers it and three levels
        // below. The outermost match wins.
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
    // Structure too: a client answers _NET_WM_PING to the root with that mask.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.c, x.root, XCB_CW_EVENT_MASK, &mask);
    auto intern = [&](const char* name) {
        auto* atom = xcb_intern_atom_reply(x.c, xcb_intern_atom(x.c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = atom ? atom->atom : 0;
        std::free(atom);
        return a;
    };
    x.pidAtom = intern("_NET_WM_PID");
    x.protocolsAtom = intern("WM_PROTOCOLS");
    x.pingAtom = intern("_NET_WM_PING");
    // This reply belongs to xcb's own cache and is not freed, unlike the others here.
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(x.c, &xcb_damage_id);
    if (!ext || !ext->present) qFatal("the X server has no DAMAGE");
    // The server assigns an extension's event numbers, so the type to compare with is known only
    // at run time.
    x.damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
    // DAMAGE expects the client to state its version before its other requests; the answer itself
    // is not needed.
    std::free(xcb_damage_query_version_reply(x.c, xcb_damage_query_version(x.c, 1, 1), nullptr));
    x.damage = xcb_generate_id(x.c);
    // Raw rectangles report each drawing operation as it happens, with no damage region to
    // subtract between events, so an area painted twice is reported twice.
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
    // The server answers in order, so once this reply is here the events it sent earlier have been
    // read too, and the loop below can empty the queue without waiting.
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
        // The top bit marks an event sent by another client and is masked off to leave the type.
        const uint8_t type = e->response_type & 0x7f;
        const long long at = RatioParts::monotonicNs();
        // The first window that fits is kept, and later maps are ignored. Its rectangle is the one
        // read here, and the damage below is measured against it.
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
            // Areas are summed without regard to overlap. For a 400 x 300 window the mark is 60000
            // pixels: one 400 x 150 paint reaches it, and so does the same 200 x 150 corner
            // painted twice.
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

Grown Watcher::waitGrown(const std::function<long long()>& pid, long long t0Ns, int limitMs, int fullHeight, int afterMs)
{
    Connection& x = *m_x;
    long long deadline = t0Ns + (long long)limitMs * 1000000;
    constexpr long long pingEveryNs = 5 * 1000000;
    Grown grown;
    xcb_window_t window = 0;
    double painted = 0, paintedFull = 0;
    std::map<uint32_t, long long> pings;  // sent and not answered: sequence, when
    uint32_t sequence = 0;
    long long nextPing = 0;
    // Plays the window manager's part: the client sends the message back to the root with its data
    // unchanged, so a sequence number in the timestamp's place tells which ping is answered. With
    // an empty event mask the message goes to the client that created the window.
    auto ping = [&](long long now) {
        xcb_client_message_event_t m{};
        m.response_type = XCB_CLIENT_MESSAGE;
        m.format = 32;
        m.window = window;
        m.type = x.protocolsAtom;
        m.data.data32[0] = x.pingAtom;
        m.data.data32[1] = ++sequence;
        m.data.data32[2] = window;
        xcb_send_event(x.c, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&m));
        xcb_flush(x.c);
        pings[sequence] = now;
        nextPing = now + pingEveryNs;
    };
    for (;;) {
        // Pings begin with the first frame; from then on the wait also ends when the next one is
        // due.
        const long long wake = grown.firstMs >= 0 ? std::min(deadline, nextPing) : deadline;
        xcb_generic_event_t* e = x.next(wake);
        const long long at = RatioParts::monotonicNs();
        // Done before the event is handled, so that a steady stream of damage can't hold the pings
        // back.
        if (grown.firstMs >= 0 && at >= nextPing) ping(at);
        if (!e) {
            if (at >= deadline) break;
            continue;
        }
        const uint8_t type = e->response_type & 0x7f;
        if (type == XCB_MAP_NOTIFY && !window) {
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(e);
            if (const xcb_window_t w = x.find(map->window, pid(), 3)) {
                const QRect r = x.rectOf(w);
                if (r.width() >= 100 && r.height() >= 100) {
                    window = w;
                    grown.rect = r;
                }
            }
        } else if (type == XCB_CLIENT_MESSAGE) {
            const auto* m = reinterpret_cast<const xcb_client_message_event_t*>(e);
            if (m->type == x.protocolsAtom && m->data.data32[0] == x.pingAtom) {
                // An answered ping is erased, so an answer counts once and what remains in the map
                // at the end is still unanswered.
                if (auto it = pings.find(m->data.data32[1]); it != pings.end()) {
                    ++grown.answered;
                    grown.stallMs = std::max(grown.stallMs, double(at - it->second) / 1e6);
                    pings.erase(it);
                }
            }
        } else if (type == x.damageEvent && window) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            const QRect area(d->area.x, d->area.y, d->area.width, d->area.height);
            if (grown.firstMs < 0) {
                const QRect hit = area.intersected(grown.rect);
                painted += double(hit.width()) * hit.height();
                if (painted * 2 >= double(grown.rect.width()) * grown.rect.height()) {
                    grown.firstMs = double(at - t0Ns) / 1e6;
                    ping(at);
                    // The window may have grown before its first frame was complete. Its present
                    // height is asked for, and if it is already full both times are the same.
                    if (x.rectOf(window).height() >= fullHeight) {
                        grown.fullMs = grown.firstMs;
                        // Full at 800 ms with an `afterMs` of 300, the watch ends at 1100 ms; the
                        // minimum keeps it from running past the original limit.
                        deadline = std::min(deadline, at + (long long)afterMs * 1000000);
                    }
                }
            }
            if (grown.firstMs >= 0 && grown.fullMs < 0) {
                const QRect r = x.rectOf(window);
                if (r.height() >= fullHeight) {
                    // Paint summed for another size or place says nothing of this one, so a
                    // changed rectangle starts the sum again.
                    if (r != grown.rect) paintedFull = 0;
                    grown.rect = r;
                    const QRect hit = area.intersected(r);
                    paintedFull += double(hit.width()) * hit.height();
                    if (paintedFull * 2 >= double(r.width()) * r.height()) {
                        grown.fullMs = double(at - t0Ns) / 1e6;
                        deadline = std::min(deadline, at + (long long)afterMs * 1000000);
                    }
                }
            }
        }
        std::free(e);
    }
    // A ping still unanswered has kept the user waiting this long at least (when the
    // program answers pings at all).
    const long long end = RatioParts::monotonicNs();
    // If the longest answer took 12 ms and a ping sent 40 ms ago is still open, the stall becomes
    // 40. With no answers at all it stays 0.
    if (grown.answered > 0)
        for (const auto& [seq, sent] : pings) grown.stallMs = std::max(grown.stallMs, double(end - sent) / 1e6);
    return grown;
}

QRect Watcher::windowOf(long long pid)
{
    // The tallest of the process's windows that are viewable: not its tray icon, not its
    // unmapped leader.
    Connection& x = *m_x;
    QRect best;
    // The walk stops at a window of the process without looking inside it, and goes on to its
    // siblings. Of equal heights the first met is kept.
    std::function<void(xcb_window_t, int)> walk = [&](xcb_window_t w, int depth) {
        if (x.pidOf(w) == pid) {
            auto* a = xcb_get_window_attributes_reply(x.c, xcb_get_window_attributes(x.c, w), nullptr);
            const bool viewable = a && a->map_state == XCB_MAP_STATE_VIEWABLE;
            std::free(a);
            const QRect r = x.rectOf(w);
            if (viewable && r.height() > best.height()) best = r;
            return;
        }
        if (depth == 0) return;
        auto* tree = xcb_query_tree_reply(x.c, xcb_query_tree(x.c, w), nullptr);
        if (!tree) return;
        const xcb_window_t* children = xcb_query_tree_children(tree);
        for (int i = 0; i < xcb_query_tree_children_length(tree); ++i) walk(children[i], depth - 1);
        std::free(tree);
    };
    walk(x.root, 3);
    return best;
}

Paints Watcher::paintsIn(const QRect& rect, int ms)
{
    Connection& x = *m_x;
    // Paints reported earlier are discarded first, and the period is counted from after that.
    drop();
    const long long deadline = RatioParts::monotonicNs() + (long long)ms * 1000000;
    Paints p;
    while (xcb_generic_event_t* e = x.next(deadline)) {
        if ((e->response_type & 0x7f) == x.damageEvent) {
            const auto* d = reinterpret_cast<const xcb_damage_notify_event_t*>(e);
            const QRect hit = QRect(d->area.x, d->area.y, d->area.width, d->area.height).intersected(rect);
            if (!hit.isEmpty()) {
                ++p.events;
                // Repeated paints add up, so this measures painting done and not area covered: a
                // 10 x 10 mark painted 20 times gives 20 events and 2000 pixels.
                p.pixels += double(hit.width()) * hit.height();
            }
        }
        std::free(e);
    }
    return p;
}

}  // namespace RatioScreen
