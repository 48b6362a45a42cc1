/*
 * Keeps the machine from idling or going to sleep by taking an inhibitor from logind over the
 * system bus. A hold returns its id at once and sends the request asynchronously; the id waits in
 * a pending set until the reply moves it, with the descriptor, into the table of held ones.
 * Releasing an id drops it from both, so it works before or after the answer. When the bus or
 * logind fails, the caller still gets an id, and only the first reason is logged.
 */
#include "platform/KeepAwake.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QHash>
#include <QObject>
#include <QSet>

namespace {

// logind's idle-sleep inhibitor: held as long as its file descriptor stays open.
class LogindKeepAwake final : public KeepAwake {
public:
    quint32 hold(const QString& why) override
    {
        const quint32 id = m_next++;
        QDBusConnection bus = connection();
        if (!bus.isConnected()) {
            unavailable(bus.lastError().message());
            return id;
        }
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("Inhibit"));
        // The colon joins two kinds of lock in one request; `block` forbids them outright, where
        // `delay` would only postpone sleep.
        call << QStringLiteral("idle:sleep") << QCoreApplication::applicationName() << why << QStringLiteral("block");
        auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 5000), &m_context);
        m_pending.insert(id);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, &m_context, [this, id, watcher] {
            watcher->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *watcher;
            // Released before the answer came: the descriptor closes with the reply.
            if (!m_pending.remove(id)) return;
            if (reply.isError()) unavailable(reply.error().message());
            else m_held.insert(id, reply.value());
        });
        return id;
    }

    void release(quint32 id) override
    {
        // An id whose request failed is in neither container, so releasing it does nothing.
        m_pending.remove(id);
        m_held.remove(id);  // the last copy of the descriptor closes, and logind lets go
    }

private:
    // The system bus named by the environment, as libdbus finds it.
    static QDBusConnection connection()
    {
        const QString name = QStringLiteral("vesk-keep-awake");
        QDBusConnection existing(name);
        if (existing.isConnected()) return existing;
        QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
        if (address.isEmpty()) address = QStringLiteral("unix:path=/run/dbus/system_bus_socket");
        return QDBusConnection::connectToBus(address, name);
    }

    void unavailable(const QString& reason)
    {
        if (m_told) return;
        m_told = true;
        Log::line(QStringLiteral("keep awake: no logind (") + reason + QStringLiteral(")"));
    }

    // Parent of the watchers and context of their handlers: once it is destroyed, no late reply
    // can run a handler on this object.
    QObject m_context;
    quint32 m_next = 1;
    QSet<quint32> m_pending;
    QHash<quint32, QDBusUnixFileDescriptor> m_held;
    bool m_told = false;
};

}  // namespace

std::unique_ptr<KeepAwake> KeepAwake::makeNative() { return std::make_unique<LogindKeepAwake>(); }
