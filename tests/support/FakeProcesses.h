#pragma once
#include "platform/Processes.h"

#include <QHash>
#include <QList>
#include <QMutex>

// Stands in for the machine's processes for the life of the object: only the
// processes a test adds exist. Safe from any thread, as the real one is.
class FakeProcesses final : public Processes {
public:
    struct Process {
        QString started = QStringLiteral("1");
        std::optional<QByteArray> program;             // nothing: cannot be read
        std::optional<QList<QByteArray>> arguments;    // nothing: cannot be read
    };

    FakeProcesses() { setForTesting(this); }
    ~FakeProcesses() override { setForTesting(nullptr); }

    void add(qint64 pid, const Process& process)
    {
        QMutexLocker locker(&m_lock);
        m_processes.insert(pid, process);
    }
    void end(qint64 pid)
    {
        QMutexLocker locker(&m_lock);
        m_processes.remove(pid);
    }

    bool alive(qint64 pid) override
    {
        QMutexLocker locker(&m_lock);
        return m_processes.contains(pid);
    }
    QString startTime(qint64 pid) override
    {
        QMutexLocker locker(&m_lock);
        return m_processes.value(pid).started;
    }
    std::optional<QByteArray> program(qint64 pid) override
    {
        QMutexLocker locker(&m_lock);
        return m_processes.value(pid).program;
    }
    std::optional<QList<QByteArray>> arguments(qint64 pid) override
    {
        QMutexLocker locker(&m_lock);
        return m_processes.value(pid).arguments;
    }

    // Records the request; the process lives on until the test ends it.
    bool terminate(qint64 pid) override
    {
        QMutexLocker locker(&m_lock);
        terminated << pid;
        return m_processes.contains(pid);
    }
    QList<qint64> terminated;

private:
    QMutex m_lock;
    QHash<qint64, Process> m_processes;
};
