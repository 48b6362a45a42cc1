// The wake notice against a logind of our own on a private bus.
#include "platform/SystemWake.h"

#include "support/ScopedEnv.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Sends logind's sleep signal, whose argument is true before the machine sleeps and false once it
// is back. The returned bool says that the message was queued, not that anyone received it.
bool prepareForSleep(QDBusConnection& logind, bool starting)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                     QStringLiteral("org.freedesktop.login1.Manager"),
                                                     QStringLiteral("PrepareForSleep"));
    signal << starting;
    return logind.send(signal);
}

}  // namespace

TEST(SystemWake, OnlyTheEndOfASleepIsAWake)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    // Must be set before makeNative, so that the observer's system bus is the private one.
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-logind"));
    QObject manager;
    ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager));
    // The observer is created after this, so it finds the name already owned.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    std::unique_ptr<SystemWake> wake = SystemWake::makeNative();
    int woke = 0;
    QObject context;
    wake->observe(&context, [&] { ++woke; });
    // Going to sleep is not a wake.
    ASSERT_TRUE(prepareForSleep(logind, true));
    ASSERT_TRUE(prepareForSleep(logind, false));
    // Signals from one connection arrive in order, so the sleep notice has been delivered before
    // this wake.
    ASSERT_TRUE(QTest::qWaitFor([&] { return woke == 1; }, 5000));
    ASSERT_TRUE(prepareForSleep(logind, false));
    ASSERT_TRUE(QTest::qWaitFor([&] { return woke == 2; }, 5000));
    // Gives a surplus notice time to show up: had the sleep signal counted too, the total would
    // reach 3.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(woke, 2);
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}
