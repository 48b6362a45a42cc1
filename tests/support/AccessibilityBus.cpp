/*
 * Runs a session bus of its own for a test, sets the accessibility switch on it and makes sure the
 * accessibility bus behind it answers. The constructor does this in a fixed order: programs looked
 * for, environment prepared, daemon started, address published, services asked. A step that fails
 * leaves its reason in m_error, which ok() reads. The destructor goes by m_address, set once the
 * daemon is up, to end the started services before the daemon itself.
 */
#include "AccessibilityBus.h"

#include "BusDaemon.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QStandardPaths>
#include <csignal>

namespace {

// Blocks without running the event loop. A failure or a timeout comes back as an error message, so
// callers check the reply's type.
QDBusMessage ask(QDBusConnection& bus, QDBusMessage call)
{
    // A bound on the launcher's start; nothing waits for time to pass.
    return bus.call(call, QDBus::Block, 60000);
}

}  // namespace

AccessibilityBus::AccessibilityBus(const QString& display, bool switchOn)
{
    // Given folders, findExecutable looks in those alone and not in PATH. The launcher is only
    // looked for here; the daemon starts it later from its service file.
    if (QStandardPaths::findExecutable(QStringLiteral("at-spi-bus-launcher"), {QStringLiteral("/usr/libexec"),
                                                                              QStringLiteral("/usr/lib/at-spi2-core")})
            .isEmpty()) {
        m_error = QStringLiteral("at-spi-bus-launcher is not installed (scripts/setup installs at-spi2-core)");
        return;
    }
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed (scripts/setup installs it)");
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.remove(QStringLiteral("ASAN_OPTIONS"));
    // The launcher puts its bus's socket under the runtime folder: one per test, so
    // tests side by side never share an accessibility bus. Settings stay in memory.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    // Must come before the start: the daemon passes its environment on to the services it starts,
    // which is how the launcher gets the display and the runtime folder.
    m_daemon.setProcessEnvironment(env);
    // The service folders in the configuration let the daemon find the file that tells it how to
    // start org.a11y.Bus.
    const QString line =
        startBusDaemon(m_daemon, m_dir.path(), QStringLiteral("session"), QStringLiteral("<standard_session_servicedirs/>"));
    if (line.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon gave no address: ") + QString::fromUtf8(m_daemon.readAllStandardError());
        return;
    }
    m_address = line;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());

    // A connection of the fixture's own, so the test's session-bus connection is
    // made afresh on this bus when it first asks.
    QDBusConnection bus = QDBusConnection::connectToBus(m_address, QStringLiteral("vesk-test-a11y-setup"));
    QDBusMessage set = QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
    // Properties.Set takes its value as a variant, hence the QDBusVariant: a bare bool would give
    // the call another signature.
    set << QStringLiteral("org.a11y.Status") << QStringLiteral("IsEnabled") << QVariant::fromValue(QDBusVariant(switchOn));
    const QDBusMessage setReply = ask(bus, set);
    if (setReply.type() != QDBusMessage::ReplyMessage) m_error = QStringLiteral("org.a11y.Bus: ") + setReply.errorMessage();
    // Asked only when the switch was set. A reply without arguments reads as an empty string here
    // and counts as a failure, like an empty address.
    if (ok()) {
        const QDBusMessage address = ask(bus, QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                                                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")));
        if (address.type() != QDBusMessage::ReplyMessage || address.arguments().value(0).toString().isEmpty())
            m_error = QStringLiteral("the accessibility bus did not start: ") + address.errorMessage();
    }
    QDBusConnection::disconnectFromBus(QStringLiteral("vesk-test-a11y-setup"));
}

AccessibilityBus::~AccessibilityBus()
{
    // The services this bus started (the launcher takes its accessibility bus and
    // registry with it) end by their process ids, as the bus reports them.
    if (!m_address.isEmpty()) {
        const QString name = QStringLiteral("vesk-test-a11y-teardown");
        {
            // The inner block ends this object before disconnectFromBus below, since a connection
            // stays open as long as an object still refers to it.
            QDBusConnection bus = QDBusConnection::connectToBus(m_address, name);
            const auto daemon = [&](const QString& method, const QVariantList& args) {
                QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
                                                                   QStringLiteral("/org/freedesktop/DBus"),
                                                                   QStringLiteral("org.freedesktop.DBus"), method);
                call.setArguments(args);
                return bus.call(call, QDBus::Block, 10000);
            };
            const QDBusMessage names = daemon(QStringLiteral("ListNames"), {});
            for (const QString& service : names.arguments().value(0).toStringList()) {
                // Names such as ":1.4" are given to each connection, this one included; services
                // are known by the names they took themselves. org.freedesktop.DBus is the daemon,
                // which is ended below.
                if (service.startsWith(QLatin1Char(':')) || service == QLatin1String("org.freedesktop.DBus")) continue;
                const QDBusMessage pid = daemon(QStringLiteral("GetConnectionUnixProcessID"), {service});
                const qint64 id = pid.arguments().value(0).toLongLong();
                // A failed reply gives 0, and kill with 0 would signal the whole process group of
                // the test. The test's own process may hold a name on the bus too and is spared.
                if (id > 0 && id != QCoreApplication::applicationPid()) ::kill(pid_t(id), SIGTERM);
            }
        }
        QDBusConnection::disconnectFromBus(name);
    }
    // Asked to end first, killed after ten seconds; the last wait makes sure it is gone before the
    // QProcess is destroyed. m_dir is declared before m_daemon, so its folder is removed after the
    // daemon.
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) m_daemon.kill();
        m_daemon.waitForFinished();
    }
}
