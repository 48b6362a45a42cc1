#include "platform/AccessibilityRegistry.h"

#include "base/Files.h"
#include "support/BusDaemon.h"
#include "support/ScopedEnv.h"
#include "support/SessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <csignal>
#include <optional>

namespace {

constexpr int kWaitRegistry = 60000;  // a bound on events; nothing here waits for time to pass

// Plays the desktop's AT-SPI bus launcher on a private session bus.
class RegistryLauncher : public QObject {
    Q_OBJECT
public:
    bool enabled = false;
    QString address;
};

class RegistryLauncherBus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    explicit RegistryLauncherBus(RegistryLauncher* launcher) : QDBusAbstractAdaptor(launcher), m_launcher(launcher) {}
public Q_SLOTS:
    QString GetAddress() { return m_launcher->address; }
private:
    RegistryLauncher* m_launcher;
};

class RegistryLauncherStatus : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled)
    Q_PROPERTY(bool ScreenReaderEnabled READ screenReaderEnabled)
public:
    explicit RegistryLauncherStatus(RegistryLauncher* launcher) : QDBusAbstractAdaptor(launcher), m_launcher(launcher) {}
    bool isEnabled() const { return m_launcher->enabled; }
    bool screenReaderEnabled() const { return false; }
private:
    RegistryLauncher* m_launcher;
};

// An accessibility bus whose registry is started on demand and never answers: its
// program notes that it was started, then never takes the registry's name.
class SilentRegistryBus {
public:
    SilentRegistryBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty()) return;
        const QString services = m_dir.path() + QStringLiteral("/services");
        const QString script = m_dir.path() + QStringLiteral("/registry.sh");
        Files::writeAtomic(script, QStringLiteral("echo $$ > '%1'\nexec sleep 600\n").arg(startedPath()).toUtf8());
        Files::writeAtomic(services + QStringLiteral("/org.a11y.atspi.Registry.service"),
                           QStringLiteral("[D-BUS Service]\nName=org.a11y.atspi.Registry\nExec=/bin/sh %1\n").arg(script).toUtf8());
        m_address = startBusDaemon(m_daemon, m_dir.path(), QStringLiteral("accessibility"),
                                   QStringLiteral("<servicedir>%1</servicedir>").arg(services));
    }

    ~SilentRegistryBus()
    {
        if (const auto pid = registryPid()) ::kill(pid_t(*pid), SIGTERM);
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000)) m_daemon.kill();
        m_daemon.waitForFinished();
    }

    QString address() const { return m_address; }
    QString startedPath() const { return m_dir.path() + QStringLiteral("/started"); }
    // The registry's program, once the bus has started it.
    std::optional<qint64> registryPid() const
    {
        QFile started(startedPath());
        if (!started.open(QIODevice::ReadOnly)) return std::nullopt;
        bool ok = false;
        const qint64 pid = started.readAll().trimmed().toLongLong(&ok);
        if (!ok || pid <= 0) return std::nullopt;
        return pid;
    }

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
    QString m_address;
};

struct RegistryDesktop {
    SessionBus session;
    SilentRegistryBus accessibility;
    QDBusConnection service;
    RegistryLauncher launcher;

    explicit RegistryDesktop(const QString& name)
        : service(QDBusConnection::connectToBus(session.address(), name + QStringLiteral("-launcher")))
    {
        launcher.address = accessibility.address();
        new RegistryLauncherBus(&launcher);
        new RegistryLauncherStatus(&launcher);
    }

    bool ok()
    {
        return session.ok() && !accessibility.address().isEmpty()
            && service.registerObject(QStringLiteral("/org/a11y/bus"), &launcher, QDBusConnection::ExportAdaptors)
            && service.registerService(QStringLiteral("org.a11y.Bus"));
    }
};

}  // namespace

// As the program starts, the registry Qt's bridge will register with is asked to start,
// on a bus where it never answers, without anyone waiting for it; where the bridge does
// not register, nothing is started.
TEST(AccessibilityRegistry, StartsTheRegistryAheadOfTheBridgeAndWaitsForNothing)
{
    struct Case {
        const char* name;
        bool switchOn;
        bool alwaysOn;
        bool asked;
    };
    for (const Case& c : {Case{"switched-on", true, false, true}, Case{"told-to-publish", false, true, true},
                          Case{"switched-off", false, false, false}}) {
        SCOPED_TRACE(c.name);
        RegistryDesktop desktop(QString::fromLatin1(c.name));
        ASSERT_TRUE(desktop.ok()) << desktop.session.error().toStdString();
        desktop.launcher.enabled = c.switchOn;
        std::optional<ScopedEnv> publish;
        if (c.alwaysOn) publish.emplace("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");

        {
            AccessibilityRegistry registry(
                QDBusConnection::connectToBus(desktop.session.address(), QString::fromLatin1(c.name) + QStringLiteral("-program")));
            // The launcher answers on this thread: its events go on meanwhile.
            ASSERT_TRUE(QTest::qWaitFor([&] { return registry.settle(0); }, kWaitRegistry));
            EXPECT_EQ(registry.asked(), c.asked);
        }  // gone while the registry has not answered
        if (c.asked)
            EXPECT_TRUE(QTest::qWaitFor([&] { return desktop.accessibility.registryPid().has_value(); }, kWaitRegistry))
                << "the registry was never started";
        else
            EXPECT_FALSE(QFile::exists(desktop.accessibility.startedPath()));
    }
}

#include "AccessibilityRegistry_test.moc"
