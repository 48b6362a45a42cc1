#pragma once
#include "platform/Accessibility.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QStringList>
#include <functional>

// Tests build nodes naming only the fields they set ({.role = …, .name = …}).
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

// Stands in for other applications' accessibility trees for the life of the
// object: applications by process id, each a tree the test builds node by node,
// read through the service's own reader thread. A node marked `hangs` answers
// nothing until the request's time limit has passed, as a frozen app would.
class FakeAccessibility final : public Accessibility {
public:
    struct Node {
        int role = roleGrouping;
        quint64 states = 0;
        QString name;
        QString description;
        std::optional<QString> text;
        std::optional<QRect> frame;
        QStringList actions;
        QString keyBinding;
        bool takesFocus = true;  // whether setting the focus on it succeeds
        bool hangs = false;
    };

    FakeAccessibility() { setForTesting(this); }
    ~FakeAccessibility() override
    {
        m_release.release(1000);  // a hanging read ends now
        finish();
        setForTesting(nullptr);
    }

    // The application with this process id; answers its node's name.
    QString addApp(qint64 pid)
    {
        QMutexLocker lock(&m_mutex);
        const QString name = QStringLiteral("app%1").arg(pid);
        Stored app;
        app.node.role = roleApplication;
        m_nodes.insert(name, app);
        m_apps.insert(pid, name);
        return name;
    }
    // Adds a node under `parent` and answers its name.
    QString add(const QString& parent, const Node& node, QString name = {})
    {
        QMutexLocker lock(&m_mutex);
        if (name.isEmpty()) name = QStringLiteral("n%1").arg(m_nodes.size());
        Stored stored;
        stored.node = node;
        stored.parent = parent;
        m_nodes.insert(name, stored);
        if (!parent.isEmpty()) m_nodes[parent].children << name;
        return name;
    }
    // Takes a node and everything below it away (its window closed).
    void remove(const QString& name)
    {
        QMutexLocker lock(&m_mutex);
        const Stored gone = m_nodes.take(name);
        if (m_nodes.contains(gone.parent)) m_nodes[gone.parent].children.removeAll(name);
        for (const QString& child : gone.children) {
            lock.unlock();
            remove(child);
            lock.relock();
        }
    }
    // Moves a node under another parent (empty: none).
    void reparent(const QString& name, const QString& parent)
    {
        QMutexLocker lock(&m_mutex);
        Stored& n = m_nodes[name];
        if (m_nodes.contains(n.parent)) m_nodes[n.parent].children.removeAll(name);
        n.parent = parent;
        if (!parent.isEmpty()) m_nodes[parent].children << name;
    }
    // Moves the keyboard focus to this node (empty: nowhere).
    void focus(const QString& name)
    {
        QMutexLocker lock(&m_mutex);
        focusLocked(name);
    }
    void change(const QString& name, const std::function<void(Node&)>& edit)
    {
        QMutexLocker lock(&m_mutex);
        edit(m_nodes[name].node);
    }
    Node node(const QString& name) const
    {
        QMutexLocker lock(&m_mutex);
        return m_nodes.value(name).node;
    }
    bool focused(const QString& name) const { return node(name).states & bit(stateFocused); }
    Handle handle(const QString& name) const { return {QStringLiteral("fake"), name}; }

    // What the reader did, for the tests to check.
    int looked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_looked;
    }
    QList<qint64> asked() const
    {
        QMutexLocker lock(&m_mutex);
        return m_asked;
    }
    int lastTimeoutMs() const
    {
        QMutexLocker lock(&m_mutex);
        return m_lastTimeoutMs;
    }

protected:
    std::optional<Handle> appOf(qint64 pid, int timeoutMs) override
    {
        QMutexLocker lock(&m_mutex);
        m_asked << pid;
        m_lastTimeoutMs = timeoutMs;
        const auto app = m_apps.constFind(pid);
        if (app == m_apps.constEnd()) return std::nullopt;
        return handle(*app);
    }
    std::optional<Element> readElement(const Handle& h, unsigned fields, int timeoutMs) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_nodes.contains(h.path)) return std::nullopt;
        if (m_nodes[h.path].node.hangs) {
            lock.unlock();
            hang(timeoutMs);
            return std::nullopt;
        }
        ++m_looked;
        const Node& n = m_nodes[h.path].node;
        Element e;
        e.role = n.role;
        e.states = n.states;
        e.name = n.name;
        e.description = n.description;
        if (fields & fieldText) e.text = n.text;
        if (fields & fieldFrame) e.frame = n.frame;
        if (fields & fieldActions) {
            e.actions = n.actions;
            e.keyBinding = n.keyBinding;
        }
        return e;
    }
    QList<Handle> childrenOf(const Handle& h, int) override
    {
        QMutexLocker lock(&m_mutex);
        QList<Handle> out;
        for (const QString& child : m_nodes.value(h.path).children) out << handle(child);
        return out;
    }
    std::optional<Handle> parentOf(const Handle& h, int) override
    {
        QMutexLocker lock(&m_mutex);
        const auto n = m_nodes.constFind(h.path);
        if (n == m_nodes.constEnd() || n->parent.isEmpty()) return std::nullopt;
        return handle(n->parent);
    }
    bool grabFocus(const Handle& h, int) override
    {
        QMutexLocker lock(&m_mutex);
        if (!m_nodes.contains(h.path) || !m_nodes[h.path].node.takesFocus) return false;
        focusLocked(h.path);
        return true;
    }
    bool doAction(const Handle& h, int index, int) override
    {
        std::function<void(const QString&)> then;
        {
            QMutexLocker lock(&m_mutex);
            if (!m_nodes.contains(h.path) || index >= m_nodes[h.path].node.actions.size()) return false;
            pressed << h.path;
            then = onAction;
        }
        if (then) then(h.path);
        return true;
    }
    std::optional<Handle> childAt(const Handle& h, QPoint point, int) override
    {
        QMutexLocker lock(&m_mutex);
        for (const QString& child : m_nodes.value(h.path).children) {
            const auto frame = m_nodes.value(child).node.frame;
            if (frame && frame->contains(point)) return handle(child);
        }
        return std::nullopt;
    }

public:
    QStringList pressed;  // nodes whose action ran (read after the answer came)
    // What an action does besides, on the reader's thread: set before the first read.
    std::function<void(const QString& node)> onAction;

private:
    struct Stored {
        Node node;
        QString parent;
        QStringList children;
    };
    void focusLocked(const QString& name)
    {
        for (Stored& s : m_nodes) s.node.states &= ~bit(stateFocused);
        if (m_nodes.contains(name)) m_nodes[name].node.states |= bit(stateFocused);
    }
    // Waits out the time limit, as a call to a frozen app does (ends early when the double goes).
    void hang(int timeoutMs) { (void)m_release.tryAcquire(1, timeoutMs); }

    mutable QMutex m_mutex;
    QHash<QString, Stored> m_nodes;
    QHash<qint64, QString> m_apps;
    QSemaphore m_release;
    int m_looked = 0;
    QList<qint64> m_asked;
    int m_lastTimeoutMs = -1;
};
