#pragma once
#include <QObject>
#include <functional>
#include <memory>

// One-shot work on the main thread after a delay, cancelled by dropping the
// handle. Models take a `Later::Schedule` so tests can drive them on a fake clock.
namespace Later {

using Schedule = std::function<std::unique_ptr<QObject>(int ms, std::function<void()> then)>;

// Real timers. A handle dropped by the very callback its timer is running goes
// once that callback has returned.
Schedule mainQueue();

}  // namespace Later

// Many requests within one turn of the event loop make one run of `work` at its
// end; running the work directly in between (and calling `ran`) drops the queued one.
class Coalesced {
public:
    Coalesced(QObject* owner, std::function<void()> work) : m_owner(owner), m_work(std::move(work)) {}
    void request();
    void ran() { m_pending = false; }

private:
    QObject* m_owner;
    std::function<void()> m_work;
    bool m_pending = false;
};
