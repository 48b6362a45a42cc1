// The logind inhibitor against a logind of our own on a private bus.
#include "platform/KeepAwake.h"

#include "support/LogLines.h"
#include "support/ScopedEnv.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusUnixFileDescriptor>
#include <QSignalSpy>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Answers Inhibit with the write end of a pipe; the read end sees the end of
// file once every copy of the write end is closed, that is when the hold goes.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        for (int fd : readEnds) ::close(fd);
    }
    QStringList asked;
    QList<int> readEnds;

    // Whether the hold behind the n-th answer is still open.
    bool open(int n) const
    {
        char c;
        return ::read(readEnds[n], &c, 1) < 0 && errno == EAGAIN;
    }

public Q_SLOTS:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        asked << QStringList{what, who, why, mode}.join(u'|');
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK) != 0) return {};
        readEnds << ends[0];
        QDBusUnixFileDescriptor fd(ends[1]);  // a copy: ours closes now
        ::close(ends[1]);
        Q_EMIT asked_();
        return fd;
    }

Q_SIGNALS:
    void asked_();
};

}  // namespace

TEST(KeepAwake, AHoldIsLogindsIdleSleepInhibitorUntilReleased)
{
    SessionBus bus;
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fake-logind"));
    FakeLogind manager;
    ASSERT_TRUE(logind.registerObject(QStringLiteral("/org/freedesktop/login1"), &manager, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));
    QCoreApplication::setApplicationName(QStringLiteral("Vesk"));

    std::unique_ptr<KeepAwake> keep = KeepAwake::makeNative();
    const quint32 first = keep->hold(QStringLiteral("Ada is on: answering your phone"));
    QSignalSpy asked(&manager, &FakeLogind::asked_);
    ASSERT_TRUE(asked.wait(5000));
    EXPECT_EQ(manager.asked, QStringList{"idle:sleep|Vesk|Ada is on: answering your phone|block"});
    // The answer reaches the holder before the hold counts as held.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.readEnds.size() == 1 && manager.open(0); }));
    const quint32 second = keep->hold(QStringLiteral("again"));
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    ASSERT_TRUE(asked.wait(5000));
    keep->release(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.open(0); }));
    // The other hold stays until its own release, once its answer is in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return manager.readEnds.size() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(manager.open(1));
    keep->release(second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !manager.open(1); }));
    EXPECT_TRUE(TestHome::logLines("keep awake").isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-logind"));
}

TEST(KeepAwake, WithoutLogindItSaysSoOnceAndStillHandsOutHolds)
{
    SessionBus bus;  // a bus with no logind on it
    ASSERT_TRUE(bus.ok()) << bus.error().toStdString();
    ScopedEnv system("DBUS_SYSTEM_BUS_ADDRESS", bus.address().toUtf8());
    std::unique_ptr<KeepAwake> keep = KeepAwake::makeNative();
    EXPECT_NE(keep->hold(QStringLiteral("a")), 0u);
    EXPECT_NE(keep->hold(QStringLiteral("b")), 0u);
    ASSERT_TRUE(QTest::qWaitFor([] { return !TestHome::logLines("keep awake").isEmpty(); }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const QStringList lines = TestHome::logLines("keep awake");
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("keep awake: no logind (")) << lines[0].toStdString();
}

#include "KeepAwake_test.moc"
