/*
 * Keeps the callbacks given to observe and, on each wake, runs those whose context still exists,
 * in the order given.
 */
#pragma once
#include "platform/SystemWake.h"

#include <QList>
#include <QPointer>

// Wakes when the test says so.
class FakeSystemWake final : public SystemWake {
public:
    FakeSystemWake() { setForTesting(this); }
    ~FakeSystemWake() override { setForTesting(nullptr); }

    void observe(QObject* context, std::function<void()> woke) override { m_observers.append({context, std::move(woke)}); }
    void wake()
    {
        for (const auto& [context, woke] : std::as_const(m_observers))
            if (context) woke();
    }
    // Entries stay after their context is gone, so those count too.
    int observers() const { return int(m_observers.size()); }

private:
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_observers;
};
