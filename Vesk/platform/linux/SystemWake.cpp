/*
 * Passes logind's PrepareForSleep signal from the system bus on as woke(), through one LogindWake
 * that is made at the first observe() and shared by later observers. When the bus or the
 * subscription cannot be had, a line is logged and observers are simply not called.
 */
#include "platform/SystemWake.h"

#include "base/Log.h"
#include "platform/linux/LogindWake.h"

#include <QDBusConnection>
#include <QDBusError>

LogindWake::LogindWake(QObject* parent) : QObject(parent)
{
    QString address = qEnvironmentVariable("DBUS_SYSTEM_BUS_ADDRESS");
    if (address.isEmpty()) address = QStringLiteral("unix:path=/run/dbus/system_bus_socket");
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("vesk-wake"));
    if (!bus.isConnected() ||
        !bus.connect(QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
                     QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"), this,
                     SLOT(prepareForSleep(bool))))
        Log::line(QStringLiteral("wake: no logind (") + bus.lastError().message() + u')');
}

void LogindWake::prepareForSleep(bool starting)
{
    // The signal comes twice per sleep: true before it and false after it, so only false means the
    // machine is back.
    if (!starting) Q_EMIT woke();
}

namespace {

class LogindSystemWake final : public SystemWake {
public:
    void observe(QObject* context, std::function<void()> woke) override
    {
        if (!m_wake) m_wake = std::make_unique<LogindWake>();
        // Tied to the context: once that object is destroyed, the callback is no longer called.
        QObject::connect(m_wake.get(), &LogindWake::woke, context, std::move(woke));
    }

private:
    std::unique_ptr<LogindWake> m_wake;
};

}  // namespace

std::unique_ptr<SystemWake> SystemWake::makeNative() { return std::make_unique<LogindSystemWake>(); }
