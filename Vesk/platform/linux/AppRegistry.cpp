/*
 * Tells which programs have windows on an X11 desktop, which one is in front, and brings one
 * forward. Programs are derived from the window manager's client list by grouping windows by
 * process id, so a process without a window is not seen. Nothing is cached but the active window,
 * kept to tell real changes from repeated notices. Without an X11 connection the methods answer
 * empty or false, with available() as their common guard.
 */
#include "platform/AppRegistry.h"

#include "platform/AppInfo.h"
#include "platform/ClaudeMatch.h"
#include "platform/Processes.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11Windows.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

class X11AppRegistry final : public AppRegistry {
public:
    X11AppRegistry() : m_x11(X11Connection::open())
    {
        if (!m_x11) return;
        // Asked for before the active window is first read, so that a change between the two still
        // arrives as an event.
        m_x11->selectRootEvents(XCB_EVENT_MASK_PROPERTY_CHANGE);
        m_activeAtom = m_x11->atom("_NET_ACTIVE_WINDOW");
        m_active = X11Windows::active(*m_x11);
        m_x11->listen(this, [this](const xcb_generic_event_t* e) {
            // The top bit only marks events sent by another client, so it is masked off before the
            // type is compared.
            if ((e->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return;
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
            if (p->window != m_x11->root() || p->atom != m_activeAtom) return;
            const xcb_window_t now = X11Windows::active(*m_x11);
            // A property notice also comes when the same value is written again. Windows are
            // compared, not processes, so moving between two windows of one program does emit the
            // signal.
            if (now == m_active) return;
            m_active = now;
            Q_EMIT frontmostChanged();
        });
    }

    bool available() override { return m_x11 && m_x11->alive(); }

    QList<App> running() override
    {
        QList<App> apps;
        if (!available()) return apps;
        const ClaudeMatch match = ClaudeMatch::current();
        // Maps a process id to its place in apps, giving one entry per process: windows of
        // processes 10, 10 and 20 make two entries. The first window seen supplies the name.
        QHash<qint64, qsizetype> at;
        for (const xcb_window_t w : X11Windows::clients(*m_x11)) {
            const qint64 pid = X11Windows::pid(*m_x11, w);
            if (pid <= 0) continue;
            const QString windowClass = X11Windows::windowClass(*m_x11, w);
            const bool claude = match.matches(windowClass, exe(pid), X11Windows::title(*m_x11, w));
            if (const auto found = at.constFind(pid); found != at.cend()) {
                // Any of the process's windows makes it the chat app.
                if (claude) apps[*found].id = ClaudeMatch::appId;
                continue;
            }
            App app;
            app.pid = pid;
            app.name = windowClass.isEmpty() ? exe(pid) : windowClass;
            // The match is tested first, so it outranks both this program's own id and the plain
            // name.
            if (claude) app.id = ClaudeMatch::appId;
            else if (pid == QCoreApplication::applicationPid()) app.id = AppInfo::bundleId();
            else app.id = app.name;
            at.insert(pid, apps.size());
            apps.append(app);
        }
        return apps;
    }

    // Looks the process up in running() instead of building an entry from the active window, since
    // the id may depend on another of its windows.
    std::optional<App> frontmost() override
    {
        if (!available()) return std::nullopt;
        const qint64 pid = X11Windows::pid(*m_x11, X11Windows::active(*m_x11));
        if (pid <= 0) return std::nullopt;
        for (const App& app : running())
            if (app.pid == pid) return app;
        return std::nullopt;
    }

    // True means the request was sent, not that the window came forward; the window manager
    // decides that.
    bool activate(const App& app) override
    {
        if (!available()) return false;
        const xcb_window_t window = X11Windows::mainWindow(*m_x11, app.pid);
        if (!window) return false;
        // Source 2: a pager's request, which window managers honour without focus-stealing checks.
        X11Windows::tellRoot(*m_x11, window, m_activeAtom, {2, XCB_CURRENT_TIME, X11Windows::active(*m_x11), 0, 0});
        return true;
    }

    bool isRunning(qint64 pid) override
    {
        if (!available() || pid <= 0) return false;
        for (const xcb_window_t w : X11Windows::clients(*m_x11))
            if (X11Windows::pid(*m_x11, w) == pid) return true;
        return false;
    }

    // Process ids of the programs that own dock windows, each once. If the tree query fails, the
    // managed windows are still searched.
    QList<qint64> dockPids() override
    {
        QList<qint64> pids;
        if (!available()) return pids;
        // Panels are not always managed: look at the root's own children too.
        QList<xcb_window_t> windows = X11Windows::clients(*m_x11);
        xcb_connection_t* c = m_x11->connection();
        if (XcbReply<xcb_query_tree_reply_t> tree{xcb_query_tree_reply(c, xcb_query_tree(c, m_x11->root()), nullptr)}) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i)
                if (!windows.contains(children[i])) windows.append(children[i]);
        }
        for (const xcb_window_t w : windows) {
            if (!X11Windows::hasType(*m_x11, w, "_NET_WM_WINDOW_TYPE_DOCK")) continue;
            const qint64 pid = X11Windows::pid(*m_x11, w);
            if (pid > 0 && !pids.contains(pid)) pids.append(pid);
        }
        return pids;
    }

private:
    // The program's file name without its folder, or empty when the process's program cannot be
    // told.
    static QString exe(qint64 pid)
    {
        const auto program = Processes::shared().program(pid);
        return program ? QFileInfo(QString::fromLocal8Bit(*program)).fileName() : QString();
    }

    // Null when no X11 connection could be opened, hence the available() test before each use.
    std::shared_ptr<X11Connection> m_x11;
    xcb_atom_t m_activeAtom = XCB_ATOM_NONE;
    xcb_window_t m_active = 0;
};

}  // namespace

std::unique_ptr<AppRegistry> AppRegistry::makeNative()
{
    return std::make_unique<X11AppRegistry>();
}
