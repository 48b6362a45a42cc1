#pragma once
#include "base/Time.h"

#include <QDateTime>

// Sets the program's clock for the life of the object.
class FakeClock {
public:
    explicit FakeClock(const QDateTime& start) : m_now(start)
    {
        Time::setClock([this] { return m_now; });
    }
    ~FakeClock() { Time::setClock({}); }
    void set(const QDateTime& t) { m_now = t; }
    void advance(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    QDateTime now() const { return m_now; }

private:
    QDateTime m_now;
};
