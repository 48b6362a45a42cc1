#pragma once
#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QMutex>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThread>

#include <algorithm>

// Qt's own object hooks (what debuggers of Qt programs use): exported by QtCore,
// declared in a private header.
extern quintptr Q_CORE_EXPORT qtHookData[];

// Every timer that objects made while this lives have registered on the main
// thread's event loop: what would wake the program if nothing else did. No time
// passes; the timers are read, not waited for. One at a time.
class LiveTimers {
public:
    struct Timer {
        QString owner;  // the object's class, its name and its parent's class
        int intervalMs;
    };

    LiveTimers()
    {
        Q_ASSERT(!self());
        self() = this;
        m_oldAdd = qtHookData[kAddQObject];
        m_oldRemove = qtHookData[kRemoveQObject];
        qtHookData[kAddQObject] = reinterpret_cast<quintptr>(&added);
        qtHookData[kRemoveQObject] = reinterpret_cast<quintptr>(&removed);
    }
    ~LiveTimers()
    {
        qtHookData[kAddQObject] = m_oldAdd;
        qtHookData[kRemoveQObject] = m_oldRemove;
        self() = nullptr;
    }
    LiveTimers(const LiveTimers&) = delete;
    LiveTimers& operator=(const LiveTimers&) = delete;

    QList<Timer> timers() const
    {
        QList<Timer> out;
        QAbstractEventDispatcher* loop = QAbstractEventDispatcher::instance(qApp->thread());
        QMutexLocker lock(&m_mutex);
        for (QObject* o : m_objects) {
            if (o->thread() != qApp->thread()) continue;
            for (const auto& t : loop->registeredTimers(o)) out.append({describe(o), int(t.interval)});
        }
        return out;
    }
    // Wake-ups a second the timers would cause on their own.
    static double wakeups(const QList<Timer>& timers)
    {
        double sum = 0;
        for (const Timer& t : timers) sum += 1000.0 / std::max(1, t.intervalMs);
        return sum;
    }
    static QString list(const QList<Timer>& timers)
    {
        QStringList lines;
        for (const Timer& t : timers) lines << QStringLiteral("%1 every %2 ms").arg(t.owner).arg(t.intervalMs);
        return lines.join(QLatin1Char('\n'));
    }

private:
    // The hooks' places in qtHookData (QHooks::AddQObject, QHooks::RemoveQObject).
    static constexpr int kAddQObject = 3;
    static constexpr int kRemoveQObject = 4;

    static LiveTimers*& self()
    {
        static LiveTimers* s = nullptr;
        return s;
    }
    // Objects are made on every thread; the hooks run inside QObject's constructor
    // and destructor, so only the pointer is kept.
    static void added(QObject* o)
    {
        if (LiveTimers* s = self()) {
            QMutexLocker lock(&s->m_mutex);
            s->m_objects.insert(o);
        }
    }
    static void removed(QObject* o)
    {
        if (LiveTimers* s = self()) {
            QMutexLocker lock(&s->m_mutex);
            s->m_objects.remove(o);
        }
    }
    static QString describe(const QObject* o)
    {
        QString text = QString::fromLatin1(o->metaObject()->className());
        if (!o->objectName().isEmpty()) text += QLatin1Char(' ') + o->objectName();
        if (o->parent()) text += QStringLiteral(" in ") + QString::fromLatin1(o->parent()->metaObject()->className());
        return text;
    }

    mutable QMutex m_mutex;
    QSet<QObject*> m_objects;
    quintptr m_oldAdd = 0;
    quintptr m_oldRemove = 0;
};
