/*
 * Runs work later on the event loop, either after a delay that dropping the handle cancels, or
 * once for a burst of requests.
 */
#include "base/Later.h"

#include <QTimer>

namespace Later {
namespace {

class PendingTimer : public QObject {
public:
    // The flag is shared because the callback may destroy this object, yet the timer's lambda
    // still writes to it afterwards.
    PendingTimer(int ms, std::function<void()> then) : m_timer(new QTimer), m_firing(std::make_shared<bool>(false))
    {
        m_timer->setSingleShot(true);
        QObject::connect(m_timer, &QTimer::timeout, m_timer, [firing = m_firing, then = std::move(then)] {
            *firing = true;
            then();
            *firing = false;
        });
        m_timer->start(ms);
    }
    ~PendingTimer() override
    {
        m_timer->stop();
        if (*m_firing) m_timer->deleteLater();
        else delete m_timer;
    }

private:
    QTimer* m_timer;
    std::shared_ptr<bool> m_firing;
};

}  // namespace

Schedule mainQueue()
{
    return [](int ms, std::function<void()> then) -> std::unique_ptr<QObject> {
        return std::make_unique<PendingTimer>(ms, std::move(then));
    };
}

}  // namespace Later

void Coalesced::request()
{
    // Only ran() clears the flag, so the work must lead to that call before another request can
    // queue.
    if (m_pending) return;
    m_pending = true;
    // The owner is the timer's context: a queued run dies with it.
    QTimer::singleShot(0, m_owner, [this] {
        if (m_pending) m_work();
    });
}
