// A second, outside account of when windows appear, for checking the ratios bench's own
// screen figures. It shares no code with the bench and starts nothing: it learns when a
// watched program is executed from the kernel (fanotify, FAN_OPEN_EXEC on its file, so
// root), and when a new top-level window is mapped and drawn from the X server, through a
// DAMAGE object on that very window made as soon as the window is created (the bench
// watches the root instead). For each window of at least 100 x 100 it prints one line:
//
//   window <owner pid> <w>x<h> exec <pid> <mono ns> map <ms> first <ms> half <ms> full <ms> args <...>
//
// the times from the newest exec of a watched program (started as itself, its first
// argument the path watched) before the window was mapped:
// mapped, its first drawing, drawing covering half its area, and all of it. Lines
// "exec <pid> <mono ns> args <...>" come as each exec is seen (its arguments read once
// the exec is through). Runs until SIGTERM or SIGINT, or `--seconds` have passed.
//
// usage: bench_window_watch --display :N [--seconds S] [--out FILE] PROGRAM...
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/fanotify.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

volatile std::sig_atomic_t stopAsked = 0;

long long nowNs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

std::string cmdlineOf(int pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::replace(raw.begin(), raw.end(), '\0', ' ');
    while (!raw.empty() && raw.back() == ' ') raw.pop_back();
    return raw;
}

struct Exec {
    int pid = 0;
    long long ns = 0;
    std::string before;  // the command line while the exec was under way: the parent's
    std::string args;    // once the exec is through; empty until then
};

struct Tracked {
    xcb_damage_damage_t damage = 0;
    bool mapped = false;
    bool reported = false;
    int width = 0, height = 0;
    long long owner = 0;
    Exec cause;
    long long mapNs = 0, firstNs = 0, halfNs = 0, fullNs = 0;
    // What is drawn, as a coarse grid of 8 x 8 cells: overlapping rectangles count once.
    std::vector<char> cells;
    long long cellsDrawn = 0;
};

struct Watch {
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_atom_t pidAtom = 0;
    uint8_t damageEvent = 0;
    std::map<xcb_window_t, Tracked> windows;
    std::vector<Exec> execs;  // every exec seen, newest last
    std::FILE* out = stdout;

    std::vector<std::string> programs;

    bool launched(const Exec& e) const
    {
        const std::string first = e.args.substr(0, e.args.find(' '));
        return std::find(programs.begin(), programs.end(), first) != programs.end();
    }

    long long pidOf(xcb_window_t w)
    {
        auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, w, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
        long long pid = 0;
        if (reply && xcb_get_property_value_length(reply) == 4) pid = *static_cast<uint32_t*>(xcb_get_property_value(reply));
        std::free(reply);
        return pid;
    }

    void created(xcb_window_t w)
    {
        Tracked t;
        t.damage = xcb_generate_id(c);
        xcb_damage_create(c, t.damage, w, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(c, w, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c);
        windows[w] = t;
    }

    void mapped(xcb_window_t w, long long at)
    {
        auto it = windows.find(w);
        if (it == windows.end() || it->second.mapped) return;
        Tracked& t = it->second;
        auto* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, w), nullptr);
        if (g) {
            t.width = g->width;
            t.height = g->height;
        }
        std::free(g);
        t.owner = pidOf(w);
        t.mapped = true;
        t.mapNs = at;
        // The newest start of a watched program as itself: not the program started again
        // as a helper of its own under another name (its group watcher, "vesk-groups").
        for (auto e = execs.rbegin(); e != execs.rend(); ++e)
            if (e->args.empty() || launched(*e)) {
                t.cause = *e;
                break;
            }
        t.cells.assign(size_t((t.width + 7) / 8) * size_t((t.height + 7) / 8), false);
    }

    void damaged(const xcb_damage_notify_event_t* d, long long at)
    {
        auto it = windows.find(d->drawable);
        if (it == windows.end() || !it->second.mapped) return;
        Tracked& t = it->second;
        if (t.width < 100 || t.height < 100 || t.owner == 0) return;
        if (!t.firstNs) t.firstNs = at;
        const int columns = (t.width + 7) / 8, rows = (t.height + 7) / 8;
        const int x0 = std::max(0, int(d->area.x)) / 8, y0 = std::max(0, int(d->area.y)) / 8;
        const int x1 = std::min(columns, (int(d->area.x) + d->area.width + 7) / 8);
        const int y1 = std::min(rows, (int(d->area.y) + d->area.height + 7) / 8);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                char& cell = t.cells[size_t(y) * columns + x];
                if (!cell) {
                    cell = true;
                    ++t.cellsDrawn;
                }
            }
        const long long all = (long long)columns * rows;
        if (!t.halfNs && t.cellsDrawn * 2 >= all) t.halfNs = at;
        if (!t.fullNs && t.cellsDrawn >= all) t.fullNs = at;
        if (t.fullNs && !t.reported) report(t);
    }

    void report(Tracked& t)
    {
        t.reported = true;
        auto ms = [&](long long ns) { return ns ? double(ns - t.cause.ns) / 1e6 : -1.0; };
        std::fprintf(out, "window %lld %dx%d exec %d %lld map %.1f first %.1f half %.1f full %.1f args %s\n", t.owner,
                     t.width, t.height, t.cause.pid, t.cause.ns, ms(t.mapNs), ms(t.firstNs), ms(t.halfNs), ms(t.fullNs),
                     t.cause.args.empty() ? t.cause.before.c_str() : t.cause.args.c_str());
        std::fflush(out);
    }

    // A window that was never drawn whole is reported as it stands when it is hidden, when
    // it goes, or at the end; hidden, it is timed afresh when it is shown again.
    void unmapped(xcb_window_t w, bool destroyed)
    {
        auto it = windows.find(w);
        if (it == windows.end()) return;
        Tracked& t = it->second;
        if (t.mapped && t.firstNs && !t.reported) report(t);
        if (destroyed) {
            windows.erase(it);
            return;
        }
        t.mapped = t.reported = false;
        t.mapNs = t.firstNs = t.halfNs = t.fullNs = 0;
        t.cellsDrawn = 0;
    }
};

}  // namespace

int main(int argc, char** argv)
{
    std::string display;
    std::vector<std::string> programs;
    double seconds = 3600;
    const char* outPath = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--display" && i + 1 < argc) display = argv[++i];
        else if (a == "--seconds" && i + 1 < argc) seconds = std::atof(argv[++i]);
        else if (a == "--out" && i + 1 < argc) outPath = argv[++i];
        else programs.push_back(a);
    }
    if (display.empty() || programs.empty()) {
        std::fprintf(stderr, "usage: bench_window_watch --display :N [--seconds S] [--out FILE] PROGRAM...\n");
        return 2;
    }
    std::signal(SIGTERM, [](int) { stopAsked = 1; });
    std::signal(SIGINT, [](int) { stopAsked = 1; });

    const int fan = fanotify_init(FAN_CLASS_NOTIF | FAN_CLOEXEC | FAN_NONBLOCK, O_RDONLY | O_CLOEXEC);
    if (fan < 0) {
        std::perror("bench_window_watch: fanotify_init (needs root)");
        return 1;
    }
    for (const std::string& p : programs)
        if (fanotify_mark(fan, FAN_MARK_ADD, FAN_OPEN_EXEC, AT_FDCWD, p.c_str()) < 0) {
            std::perror(("bench_window_watch: " + p).c_str());
            return 1;
        }

    Watch w;
    w.programs = programs;
    // Appended to: a bench runs its section again at load with a watcher of its own.
    if (outPath && !(w.out = std::fopen(outPath, "a"))) {
        std::perror(outPath);
        return 1;
    }
    w.c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(w.c)) {
        std::fprintf(stderr, "bench_window_watch: cannot reach %s\n", display.c_str());
        return 1;
    }
    w.root = xcb_setup_roots_iterator(xcb_get_setup(w.c)).data->root;
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(w.c, &xcb_damage_id);
    if (!ext || !ext->present) {
        std::fprintf(stderr, "bench_window_watch: no DAMAGE on %s\n", display.c_str());
        return 1;
    }
    w.damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
    std::free(xcb_damage_query_version_reply(w.c, xcb_damage_query_version(w.c, 1, 1), nullptr));
    const char* pidName = "_NET_WM_PID";
    auto* atom = xcb_intern_atom_reply(w.c, xcb_intern_atom(w.c, 0, uint16_t(std::strlen(pidName)), pidName), nullptr);
    w.pidAtom = atom ? atom->atom : 0;
    std::free(atom);
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(w.c, w.root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(w.c);

    const long long end = nowNs() + (long long)(seconds * 1e9);
    while (!stopAsked && nowNs() < end) {
        // An exec still under way: its arguments once it is through, a millisecond on. One
        // through before it was first read (its command line never changes) is taken as
        // it stands a few milliseconds on.
        bool pending = false;
        for (Exec& e : w.execs)
            if (e.args.empty() && nowNs() - e.ns < 200000000LL) {
                const std::string now = cmdlineOf(e.pid);
                if (!now.empty() && (now != e.before || nowNs() - e.ns > 5000000LL)) {
                    e.args = now;
                    std::fprintf(w.out, "exec %d %lld args %s\n", e.pid, e.ns, now.c_str());
                    std::fflush(w.out);
                } else {
                    pending = true;
                }
            }
        pollfd fds[2] = {{fan, POLLIN, 0}, {xcb_get_file_descriptor(w.c), POLLIN, 0}};
        ::poll(fds, 2, pending ? 1 : 100);
        const long long at = nowNs();
        if (fds[0].revents & POLLIN) {
            alignas(fanotify_event_metadata) char buffer[4096];
            ssize_t n;
            while ((n = ::read(fan, buffer, sizeof buffer)) > 0) {
                for (auto* m = reinterpret_cast<fanotify_event_metadata*>(buffer); FAN_EVENT_OK(m, n); m = FAN_EVENT_NEXT(m, n)) {
                    if (m->fd >= 0) ::close(m->fd);
                    Exec e;
                    e.pid = m->pid;
                    e.ns = at;
                    e.before = cmdlineOf(m->pid);
                    w.execs.push_back(e);
                }
            }
        }
        while (xcb_generic_event_t* e = xcb_poll_for_event(w.c)) {
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_CREATE_NOTIFY) {
                const auto* c = reinterpret_cast<const xcb_create_notify_event_t*>(e);
                if (c->parent == w.root && !c->override_redirect) w.created(c->window);
            } else if (type == XCB_MAP_NOTIFY) {
                w.mapped(reinterpret_cast<const xcb_map_notify_event_t*>(e)->window, at);
            } else if (type == XCB_UNMAP_NOTIFY) {
                w.unmapped(reinterpret_cast<const xcb_unmap_notify_event_t*>(e)->window, false);
            } else if (type == XCB_DESTROY_NOTIFY) {
                w.unmapped(reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window, true);
            } else if (type == w.damageEvent) {
                w.damaged(reinterpret_cast<const xcb_damage_notify_event_t*>(e), at);
            }
            std::free(e);
        }
        if (xcb_connection_has_error(w.c)) break;
    }
    for (auto& [window, t] : w.windows)
        if (t.mapped && t.firstNs && !t.reported) w.report(t);
    if (w.out != stdout) std::fclose(w.out);
    return 0;
}
