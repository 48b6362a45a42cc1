#include "platform/linux/SessionBusNow.h"

#include <QString>

QDBusConnection sessionBusNow()
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) return QDBusConnection::sessionBus();
    // One connection per address: a bus's address names it alone (its guid).
    const QString name = QStringLiteral("vesk-session-") + address;
    QDBusConnection kept(name);
    if (kept.isConnected()) return kept;
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(address, name);
}
