#include "platform/AccessibilityRegistry.h"

#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDeadlineTimer>

namespace {
namespace registrystart {

const QString busDriver = QStringLiteral("org.freedesktop.DBus");
const QString busDriverPath = QStringLiteral("/org/freedesktop/DBus");
const QString launcher = QStringLiteral("org.a11y.Bus");
const QString launcherPath = QStringLiteral("/org/a11y/bus");
const QString registry = QStringLiteral("org.a11y.atspi.Registry");
// Each question to the session bus or the launcher is bounded, so the thread is
// soon done when the program quits early.
constexpr int askMs = 5000;
// The accessibility bus's own bound on a service's start.
constexpr int startMs = 120000;

QDBusMessage call(const QDBusConnection& bus, const QString& service, const QString& path, const QString& interface,
                  const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, askMs);
}

QVariant answer(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    return reply.arguments().first();
}

// Whether Qt's bridge will register: as it decides.
bool bridgeRegisters(const QDBusConnection& session)
{
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) return true;
    const QVariant all = answer(call(session, launcher, launcherPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                     QStringLiteral("GetAll"), {QStringLiteral("org.a11y.Status")}));
    const QVariantMap status = qdbus_cast<QVariantMap>(all);
    return status.value(QStringLiteral("IsEnabled")).toBool() || status.value(QStringLiteral("ScreenReaderEnabled")).toBool();
}

}  // namespace registrystart
}  // namespace

AccessibilityRegistry::AccessibilityRegistry(QDBusConnection session)
{
    if (!session.isConnected()) return;
    m_thread.reset(QThread::create([this, session] { ask(session); }));
    m_thread->start();
}

AccessibilityRegistry::AccessibilityRegistry()
    // Only a bus the environment names: connecting otherwise may launch one.
    : AccessibilityRegistry(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")
                                ? QDBusConnection(QString())
                                : QDBusConnection::sessionBus())
{
}

AccessibilityRegistry::~AccessibilityRegistry()
{
    if (m_thread) m_thread->wait();
}

bool AccessibilityRegistry::settle(int ms)
{
    return !m_thread || m_thread->wait(QDeadlineTimer(ms));
}

void AccessibilityRegistry::ask(const QDBusConnection& session)
{
    using namespace registrystart;
    // The launcher is not started here where it is not running: the bridge waits for it too.
    if (!answer(call(session, busDriver, busDriverPath, busDriver, QStringLiteral("NameHasOwner"), {launcher})).toBool())
        return;
    if (!bridgeRegisters(session)) return;
    const QString address = answer(call(session, launcher, launcherPath, launcher, QStringLiteral("GetAddress"))).toString();
    if (address.isEmpty()) return;
    // A connection of its own, left open until the program ends so the request is
    // delivered; the bridge makes its own.
    const QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("vesk-registry-start ") + address);
    if (!bus.isConnected()) return;
    QDBusMessage start = QDBusMessage::createMethodCall(busDriver, busDriverPath, busDriver, QStringLiteral("StartServiceByName"));
    start << registry << 0u;
    // Not waited for: the bus starts the registry whoever waits for it.
    bus.asyncCall(start, startMs);
    m_asked = true;
}
