#pragma once
#include <QObject>
#include <QSignalSpy>

// Something a test waits for, raised from a callback: wait() runs the event loop
// until it has happened `count` times in all (or the limit passes).
class Event : public QObject {
    Q_OBJECT
public:
    Event() : m_spy(this, &Event::happened) {}

    void raise() { Q_EMIT happened(); }
    int count() const { return int(m_spy.count()); }
    bool wait(int count = 1, int limitMs = 20000)
    {
        while (m_spy.count() < count)
            if (!m_spy.wait(limitMs)) return false;
        return true;
    }

Q_SIGNALS:
    void happened();

private:
    QSignalSpy m_spy;
};
