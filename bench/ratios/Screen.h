#pragma once
// What the bench's private X server shows, watched from outside the programs that
// draw on it: when a program's window is mapped and its first frame painted (the
// DAMAGE extension on the root window), and how often a part of the screen is painted.
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

namespace RatioScreen {

struct Shown {
    double ms = -1;  // from the start given to the first frame; below 0: none in time
    QRect rect;      // the window on the screen
    unsigned window = 0;
};

// A window shown first small, then grown to its full height (the dock, then its agents).
struct Grown {
    double firstMs = -1;  // its first frame, as Shown
    double fullMs = -1;   // at `fullHeight` and painted over half of that
    double stallMs = 0;   // the longest the program took to answer a ping after its first frame
    int answered = 0;     // pings answered: none, and the stall says nothing
    QRect rect;
};

struct Paints {
    int events = 0;
    double pixels = 0;
};

class Watcher {
public:
    explicit Watcher(const QString& display);
    ~Watcher();
    Watcher(const Watcher&) = delete;
    Watcher& operator=(const Watcher&) = delete;

    // Forgets what the server reported so far.
    void drop();
    // Waits until a window of process `pid()` (asked when a window maps: the
    // process may be started after this is called), at least 100 x 100, is
    // mapped and painted over half of its area; the time from `t0Ns` (the
    // monotonic clock). `wanted`, when given, picks the window in place of the size.
    Shown waitShown(const std::function<long long()>& pid, long long t0Ns, int limitMs,
                    const std::function<bool(const QRect&)>& wanted = {});
    // As waitShown, then on to the window at `fullHeight` or more painted over half
    // its area; from the first frame to `afterMs` past the full one, the window is
    // pinged (_NET_WM_PING) every few milliseconds, and the longest answer kept: how
    // long the program's main loop kept the user waiting.
    Grown waitGrown(const std::function<long long()>& pid, long long t0Ns, int limitMs, int fullHeight, int afterMs);
    // Where the window of process `pid` is now; empty when it has none.
    QRect windowOf(long long pid);
    // What is painted within `rect` for `ms`.
    Paints paintsIn(const QRect& rect, int ms);

private:
    struct Connection;
    std::unique_ptr<Connection> m_x;
};

}  // namespace RatioScreen
