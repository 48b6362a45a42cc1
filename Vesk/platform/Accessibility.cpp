/*
 * Reads and drives other applications' accessibility trees without blocking the caller. A request
 * packs its work into run(), which does it on a single pool thread and sends the answer back as a
 * closure to the thread m_context lives on, where done is called. The reading rests on a few
 * primitives, such as readElement() and childrenOf(), with walk() and startOf() built on them.
 * finish() ends the traffic: it stops the pool before it destroys m_context, and requests made
 * after it are dropped without a call to done.
 */
#include "platform/Accessibility.h"

#include "platform/PermissionProbe.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMetaObject>
#include <QQueue>
#include <QThreadPool>

namespace {

bool isMenuRole(int role)
{
    using A = Accessibility;
    return role == A::roleMenu || role == A::roleMenuItem || role == A::roleCheckMenuItem
           || role == A::roleRadioMenuItem || role == A::roleTearoffMenuItem;
}

bool isWindowRole(int role)
{
    using A = Accessibility;
    return role == A::roleFrame || role == A::roleWindow || role == A::roleDialog;
}

// Searches far enough for a focused element or a menu bar in a real window
// without walking a whole conversation.
constexpr int kFocusSearch = 5000;
constexpr int kMenuBarSearch = 200;

}  // namespace

// m_context belongs to the thread that constructs this object, so that thread's event loop must
// run for answers to arrive.
Accessibility::Accessibility() : m_pool(std::make_unique<QThreadPool>()), m_context(std::make_unique<QObject>())
{
    // One reader: requests answer in the order they were made.
    m_pool->setMaxThreadCount(1);
}

Accessibility::~Accessibility()
{
    finish();
}

// clear() drops the jobs not begun, and waitForDone() lets the running one end, since it uses this
// object and m_context. Only then may the context go. The dropped requests get no answer. A second
// call finds no pool and returns.
void Accessibility::finish()
{
    if (!m_pool) return;
    m_pool->clear();
    m_pool->waitForDone();
    m_context.reset();  // answers still queued for the main thread go with it
    m_pool.reset();
}

bool Accessibility::trusted()
{
    return PermissionProbe::shared().accessibility();
}

// work runs on the pool thread and must not touch what belongs to the caller's thread; the
// function it returns runs later on the context's thread.
void Accessibility::run(std::function<std::function<void()>()> work)
{
    if (!m_pool) return;
    QObject* context = m_context.get();
    // The context outlives every job: finish() waits for the pool before it goes.
    m_pool->start([work = std::move(work), context] {
        std::function<void()> answer = work();
        QMetaObject::invokeMethod(context, std::move(answer), Qt::QueuedConnection);
    });
}

// Reads the tree breadth first into one flat list, so a parent's index is always below its
// children's, and elements refer to each other by index. The start has parent -1; if it can't be
// read, the snapshot is empty.
Accessibility::Snapshot Accessibility::walk(const Handle& start, const Limits& limits)
{
    struct Item {
        Handle handle;
        int parent;
        int depth;
    };
    Snapshot snapshot;
    QQueue<Item> queue;
    queue.enqueue({start, -1, 0});
    while (!queue.isEmpty()) {
        // Tested while something still waits, so a tree that just fits isn't marked: with a limit
        // of 3, three elements leave cut false, and a fourth in the queue sets it.
        if (snapshot.elements.size() >= limits.elements) {
            snapshot.cut = true;
            break;
        }
        const Item item = queue.dequeue();
        QElapsedTimer took;
        took.start();
        std::optional<Element> element = readElement(item.handle, limits.fields, limits.timeoutMs);
        if (!element) {
            if (item.parent < 0) return {};
            // An application that stopped answering would cost the limit for every
            // element left: what was read stands.
            if (took.elapsed() >= limits.timeoutMs) {
                snapshot.cut = true;
                break;
            }
            continue;  // gone meanwhile
        }
        element->handle = item.handle;
        element->parent = item.parent;
        element->children.clear();
        if (item.parent >= 0) {
            element->parentRole = snapshot.elements[item.parent].role;
        } else if (isMenuRole(element->role)) {
            // A menu's name depends on what holds it.
            if (const auto up = parentOf(item.handle, limits.timeoutMs))
                if (const auto parent = readElement(*up, 0, limits.timeoutMs)) element->parentRole = parent->role;
        }
        // An element that keep refuses takes its whole subtree along, as its children are not
        // queued. The start is exempt.
        if (item.parent >= 0 && limits.keep && !limits.keep(*element)) continue;
        const int index = int(snapshot.elements.size());
        if (item.parent >= 0) snapshot.elements[item.parent].children << index;
        snapshot.elements << *element;
        // The start has depth 0, so a limit of 1 reads it and its direct children; a negative
        // limit means no limit. Here and at enter, the element stays and only its children are
        // left out.
        if (limits.depth >= 0 && item.depth >= limits.depth) continue;
        if (limits.enter && !limits.enter(snapshot.elements[index])) continue;
        for (const Handle& child : childrenOf(item.handle, limits.timeoutMs)) queue.enqueue({child, index, item.depth + 1});
    }
    return snapshot;
}

std::optional<Accessibility::Handle> Accessibility::startOf(const Handle& app, Start start, int timeoutMs)
{
    if (start == Start::app) return app;
    // The windows: the active one, else the first.
    std::optional<Handle> window;
    std::optional<Handle> first;
    for (const Handle& child : childrenOf(app, timeoutMs)) {
        const auto e = readElement(child, 0, timeoutMs);
        if (!e || !isWindowRole(e->role)) continue;
        if (!first) first = child;
        if (e->has(stateActive)) {
            window = child;
            break;
        }
    }
    // Kept before the fallback below, so that the focused case can tell a truly active window from
    // one that is merely first.
    const std::optional<Handle> active = window;
    if (!window) window = first;
    if (!window) return std::nullopt;
    if (start == Start::activeWindow) return window;

    const auto search = [&](const Handle& in, int most, const std::function<bool(const Element&)>& wanted)
        -> std::optional<Handle> {
        QQueue<Handle> queue;
        queue.enqueue(in);
        // looked counts unreadable elements too, so they can't stretch the search past most.
        for (int looked = 0; !queue.isEmpty() && looked < most; ++looked) {
            const Handle h = queue.dequeue();
            const auto e = readElement(h, 0, timeoutMs);
            if (!e) continue;
            if (wanted(*e)) return h;
            for (const Handle& child : childrenOf(h, timeoutMs)) queue.enqueue(child);
        }
        return std::nullopt;
    };
    if (start == Start::focused) {
        // Only the active window holds the keyboard focus.
        if (!active) return std::nullopt;
        return search(*active, kFocusSearch, [](const Element& e) { return e.has(stateFocused); });
    }
    const auto isBar = [](const Element& e) { return e.role == roleMenuBar; };
    if (auto bar = search(*window, kMenuBarSearch, isBar)) return bar;
    // The active window may be a dialog without a menu bar; the first window is tried then, unless
    // it was the one just searched.
    if (first && !(*first == *window)) return search(*first, kMenuBarSearch, isBar);
    return std::nullopt;
}

// done gets an empty snapshot when pid is not positive, is this process, or leads to no
// application or start.
void Accessibility::read(qint64 pid, Start start, const Limits& limits, SnapshotDone done)
{
    run([this, pid, start, limits, done = std::move(done)]() -> std::function<void()> {
        Snapshot snapshot;
        // Our own bridge answers on our main thread, which would be waiting here.
        if (pid > 0 && pid != QCoreApplication::applicationPid()) {
            if (const auto app = appOf(pid, limits.timeoutMs))
                if (const auto from = startOf(*app, start, limits.timeoutMs)) snapshot = walk(*from, limits);
        }
        return [done, snapshot] { done(snapshot); };
    });
}

void Accessibility::read(const Handle& element, const Limits& limits, SnapshotDone done)
{
    run([this, element, limits, done = std::move(done)]() -> std::function<void()> {
        Snapshot snapshot;
        if (!element.isNull()) snapshot = walk(element, limits);
        return [done, snapshot] { done(snapshot); };
    });
}

// Gives the ancestors nearest first, without the element itself: with levels 2, the parent and the
// grandparent. They form a plain list, so parent is -1 in all of them, and it ends early where one
// can't be read.
void Accessibility::ancestors(const Handle& element, int levels, int timeoutMs, SnapshotDone done)
{
    run([this, element, levels, timeoutMs, done = std::move(done)]() -> std::function<void()> {
        Snapshot snapshot;
        Handle at = element;
        for (int level = 0; level < levels && !at.isNull(); ++level) {
            const auto up = parentOf(at, timeoutMs);
            if (!up) break;
            auto e = readElement(*up, 0, timeoutMs);
            if (!e) break;
            e->handle = *up;
            e->children.clear();
            e->parent = -1;
            snapshot.elements << *e;
            at = *up;
        }
        return [done, snapshot] { done(snapshot); };
    });
}

void Accessibility::elementAt(qint64 pid, QPoint point, int timeoutMs, SnapshotDone done)
{
    run([this, pid, point, timeoutMs, done = std::move(done)]() -> std::function<void()> {
        Snapshot snapshot;
        if (pid > 0 && pid != QCoreApplication::applicationPid()) {
            std::optional<Handle> at;
            if (const auto app = appOf(pid, timeoutMs)) at = startOf(*app, Start::activeWindow, timeoutMs);
            // Down as far as the point leads; a loop in a broken tree ends at the depth cap.
            for (int depth = 0; at && depth < 64; ++depth) {
                const auto deeper = childAt(*at, point, timeoutMs);
                // No child, or the same element again, means that at is already the deepest one at
                // the point.
                if (!deeper || *deeper == *at) break;
                at = deeper;
            }
            if (at) {
                if (auto e = readElement(*at, fieldText | fieldFrame | fieldActions, timeoutMs)) {
                    e->handle = *at;
                    e->children.clear();
                    e->parent = -1;
                    snapshot.elements << *e;
                }
            }
        }
        return [done, snapshot] { done(snapshot); };
    });
}

void Accessibility::setFocus(const Handle& element, int timeoutMs, Done done)
{
    run([this, element, timeoutMs, done = std::move(done)]() -> std::function<void()> {
        const bool ok = !element.isNull() && grabFocus(element, timeoutMs);
        return [done, ok] { done(ok); };
    });
}

void Accessibility::press(const Handle& element, int timeoutMs, Done done)
{
    run([this, element, timeoutMs, done = std::move(done)]() -> std::function<void()> {
        // Action 0 is the first in the element's list; a null handle answers false without trying.
        const bool ok = !element.isNull() && doAction(element, 0, timeoutMs);
        return [done, ok] { done(ok); };
    });
}
