#include "platform/linux/AtSpiStatus.h"

#include "support/SessionBus.h"

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Plays the desktop's AT-SPI bus launcher on a private session bus.
class A11yBus : public QObject {
    Q_OBJECT
public:
    bool enabled = false;
    QString address = QStringLiteral("unix:path=/tmp/at-spi-test");
    QDBusConnection* connection = nullptr;

    void setEnabled(bool on)
    {
        enabled = on;
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/a11y/bus"),
                                                         QStringLiteral("org.freedesktop.DBus.Properties"),
                                                         QStringLiteral("PropertiesChanged"));
        signal << QStringLiteral("org.a11y.Status") << QVariantMap{{QStringLiteral("IsEnabled"), on}} << QStringList{};
        connection->send(signal);
    }
};

class BusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Bus")
public:
    explicit BusAdaptor(A11yBus* bus) : QDBusAbstractAdaptor(bus), m_bus(bus) {}
public Q_SLOTS:
    QString GetAddress() { return m_bus->address; }
private:
    A11yBus* m_bus;
};

class StatusAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setIsEnabled)
public:
    explicit StatusAdaptor(A11yBus* bus) : QDBusAbstractAdaptor(bus), m_bus(bus) {}
    bool isEnabled() const { return m_bus->enabled; }
    void setIsEnabled(bool on) { m_bus->setEnabled(on); }
private:
    A11yBus* m_bus;
};

}  // namespace

namespace {

struct Launcher {
    SessionBus bus;
    // Named apart from the other case's: a name stays tied to its first bus.
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-asked-service"));
    A11yBus launcher;
    bool ok()
    {
        launcher.connection = &service;
        new BusAdaptor(&launcher);
        new StatusAdaptor(&launcher);
        return bus.ok() && service.registerObject(QStringLiteral("/org/a11y/bus"), &launcher, QDBusConnection::ExportAdaptors)
            && service.registerService(QStringLiteral("org.a11y.Bus"));
    }
};

}  // namespace

// Until the answer comes the status says it is asking, so a caller that must decide
// on it can wait; every answer is told of, also one that changes nothing.
TEST(AtSpiStatus, TellsWhileAskingAndWhenTheAnswerCame)
{
    Launcher l;
    ASSERT_TRUE(l.ok()) << l.bus.error().toStdString();
    l.launcher.enabled = true;
    AtSpiStatus status(QDBusConnection::connectToBus(l.bus.address(), QStringLiteral("a11y-asked-client")));
    QSignalSpy changed(&status, &AtSpiStatus::changed);
    QSignalSpy answered(&status, &AtSpiStatus::answered);
    status.refresh();
    EXPECT_TRUE(status.asking());
    EXPECT_FALSE(status.enabled());  // the answer before it
    ASSERT_TRUE(answered.wait());
    EXPECT_FALSE(status.asking());
    EXPECT_TRUE(status.enabled());
    EXPECT_EQ(changed.count(), 1);

    status.refresh();
    EXPECT_TRUE(status.asking());
    ASSERT_TRUE(answered.wait());
    EXPECT_EQ(answered.count(), 2);
    EXPECT_EQ(changed.count(), 1);
}

TEST(AtSpiStatus, FollowsTheAssistiveTechnologiesSwitch)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-service"));
    A11yBus launcher;
    launcher.connection = &service;
    new BusAdaptor(&launcher);
    new StatusAdaptor(&launcher);
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/a11y/bus"), &launcher, QDBusConnection::ExportAdaptors));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.a11y.Bus")));

    AtSpiStatus status(QDBusConnection::connectToBus(bus.address(), QStringLiteral("a11y-client")));
    QSignalSpy changed(&status, &AtSpiStatus::changed);
    EXPECT_FALSE(status.enabled());

    status.enable();  // as the menu's "allow" does: sets IsEnabled, then asks again
    ASSERT_TRUE(changed.wait());
    EXPECT_TRUE(launcher.enabled);
    EXPECT_TRUE(status.enabled());

    launcher.address.clear();  // switched on, but the bus hands out no address: not reachable
    launcher.setEnabled(true);
    ASSERT_TRUE(changed.wait());
    EXPECT_FALSE(status.enabled());

    launcher.address = QStringLiteral("unix:path=/tmp/at-spi-test");
    launcher.setEnabled(true);
    ASSERT_TRUE(changed.wait());
    EXPECT_TRUE(status.enabled());

    launcher.setEnabled(false);  // the user turns it off in the desktop's settings
    ASSERT_TRUE(changed.wait());
    EXPECT_FALSE(status.enabled());
    EXPECT_EQ(changed.count(), 4);
}

#include "AtSpiStatus_test.moc"
