#pragma once
#include "support/FakeClock.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// One-shot timers on the fake clock: a timer is due its delay after the clock's
// "now" when it was set, and fires when the test moves the clock past that
// point. Dropping the handle a timer was given cancels it. Nothing waits.
class ClockTimers {
public:
    using Schedule = std::function<std::unique_ptr<QObject>(int ms, std::function<void()> then)>;

    explicit ClockTimers(FakeClock& clock) : m_clock(clock) {}

    Schedule schedule()
    {
        return [this](int ms, std::function<void()> then) {
            auto handle = std::make_unique<QObject>();
            m_timers.append(std::make_shared<Timer>(Timer{m_clock.now().addMSecs(ms), handle.get(), std::move(then)}));
            return handle;
        };
    }

    // Moves the clock on by `ms`, firing every timer that falls due on the way,
    // earliest first, with the clock at its due time (timers set while firing
    // fire too when they fall due in time).
    void advance(qint64 ms)
    {
        const QDateTime target = m_clock.now().addMSecs(ms);
        while (const std::shared_ptr<Timer> next = earliestBy(target)) {
            next->fired = true;
            if (m_clock.now() < next->due) m_clock.set(next->due);
            next->then();
        }
        m_clock.set(target);
    }

    // Timers set and neither fired nor cancelled.
    int pending() const
    {
        int n = 0;
        for (const auto& t : m_timers)
            if (!t->fired && t->handle) ++n;
        return n;
    }

private:
    struct Timer {
        QDateTime due;
        QPointer<QObject> handle;
        std::function<void()> then;
        bool fired = false;
    };

    std::shared_ptr<Timer> earliestBy(const QDateTime& limit) const
    {
        std::shared_ptr<Timer> best;
        for (const auto& t : m_timers)
            if (!t->fired && t->handle && t->due <= limit && (!best || t->due < best->due)) best = t;
        return best;
    }

    FakeClock& m_clock;
    QList<std::shared_ptr<Timer>> m_timers;
};
