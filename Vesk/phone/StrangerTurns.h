#pragma once
#include <QObject>
#include <QTimer>
#include <deque>
#include <functional>

// Work for strangers (clients nobody vouched for), done a bounded share of each
// turn of the event loop: `batch` at a time, oldest first. A paired phone's
// work is done at once, so however many strangers wait, it waits for one batch
// at most.
class StrangerTurns : public QObject {
public:
    static constexpr int batch = 32;
    // Waiting at most; past it, newcomers' work is not taken.
    static constexpr qsizetype maxWaiting = 4096;

    explicit StrangerTurns(QObject* parent = nullptr);

    // False when too many wait: the work is not done.
    bool add(std::function<void()> work);
    void clear();
    qsizetype waiting() const { return qsizetype(m_work.size()); }

private:
    void some();

    std::deque<std::function<void()>> m_work;
    QTimer m_timer;  // zero: one batch a turn
};
