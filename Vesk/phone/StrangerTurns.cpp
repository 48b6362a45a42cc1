/*
 * Queues callbacks in m_work and runs them from a zero-interval timer that is active only while
 * work waits, one batch at each timeout.
 */
#include "phone/StrangerTurns.h"

#include <utility>

StrangerTurns::StrangerTurns(QObject* parent) : QObject(parent)
{
    m_timer.setInterval(0);
    connect(&m_timer, &QTimer::timeout, this, &StrangerTurns::some);
}

bool StrangerTurns::add(std::function<void()> work)
{
    if (m_work.size() >= size_t(maxWaiting)) return false;
    m_work.push_back(std::move(work));
    if (!m_timer.isActive()) m_timer.start();
    return true;
}

void StrangerTurns::clear()
{
    m_work.clear();
    m_timer.stop();
}

void StrangerTurns::some()
{
    // With 100 waiting and none added, four timeouts run 32, 32, 32 and 4.
    for (int n = 0; n < batch && !m_work.empty(); ++n) {
        // Taken out first: the work may add more, or clear.
        const std::function<void()> work = std::move(m_work.front());
        m_work.pop_front();
        work();
    }
    if (m_work.empty()) m_timer.stop();
}
