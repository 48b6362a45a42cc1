#include "platform/linux/AtSpiStatus.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

const QString service = QStringLiteral("org.a11y.Bus");
const QString path = QStringLiteral("/org/a11y/bus");
const QString statusInterface = QStringLiteral("org.a11y.Status");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
constexpr int callLimitMs = 2000;

}  // namespace

AtSpiStatus::AtSpiStatus(QDBusConnection bus, QObject* parent) : QObject(parent), m_bus(std::move(bus))
{
    if (m_bus.isConnected())
        m_bus.connect(service, path, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
                      SLOT(propertiesChanged(QString, QVariantMap, QStringList)));
}

void AtSpiStatus::refresh()
{
    if (m_asking) return;  // the answer on its way is fresh enough for a poll
    if (!m_bus.isConnected()) {
        settle(false);
        return;
    }
    m_asking = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Get"));
    call << statusInterface << QStringLiteral("IsEnabled");
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        if (reply.isError() || !reply.value().variant().toBool()) {
            settle(false);
            return;
        }
        askAddress();
    });
}

void AtSpiStatus::askAddress()
{
    const QDBusMessage call = QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetAddress"));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        const QDBusPendingReply<QString> reply = *w;
        settle(!reply.isError() && !reply.value().isEmpty());
    });
}

void AtSpiStatus::settle(bool enabled)
{
    m_asking = false;
    if (enabled != m_enabled) {
        m_enabled = enabled;
        Q_EMIT changed();
    }
    if (std::exchange(m_askAgain, false)) refresh();
    if (!m_asking) Q_EMIT answered();
}

void AtSpiStatus::enable()
{
    if (!m_bus.isConnected()) return;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, propertiesInterface, QStringLiteral("Set"));
    call << statusInterface << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(true));
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, callLimitMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        refresh();
    });
}

void AtSpiStatus::propertiesChanged(const QString& interface, const QVariantMap&, const QStringList&)
{
    if (interface != statusInterface) return;
    // A switch flipped while a question was out: the answer on its way may be stale.
    if (m_asking) m_askAgain = true;
    else refresh();
}
