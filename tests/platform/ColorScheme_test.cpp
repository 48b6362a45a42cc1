#include "platform/ColorScheme.h"
#include "support/SessionBus.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

using Preference = ColorScheme::Preference;

namespace {

// Plays the desktop portal's settings on the test's own bus.
class Portal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    QVariant scheme;  // what Read answers for the colour scheme; invalid: an error
    QStringList asked;

public Q_SLOTS:
    QDBusVariant Read(const QString& nameSpace, const QString& key)
    {
        asked << nameSpace + QLatin1Char(' ') + key;
        if (!scheme.isValid() || nameSpace != QLatin1String("org.freedesktop.appearance")
            || key != QLatin1String("color-scheme")) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"), QStringLiteral("Requested setting not found"));
            return {};
        }
        // The portal answers the value inside one more variant.
        return QDBusVariant(QVariant::fromValue(QDBusVariant(scheme)));
    }
};

// A bus with the portal on it, served from a second connection as another program would.
struct DesktopColorScheme {
    SessionBus bus;
    Portal portal;
    std::optional<QDBusConnection> connection;

    bool start(bool withPortal)
    {
        if (!bus.ok()) return false;
        connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("portal"));
        if (!connection->isConnected()) return false;
        if (!withPortal) return true;
        return connection->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                          QDBusConnection::ExportAllSlots)
            && connection->registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }
    ~DesktopColorScheme()
    {
        if (connection) QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
    }
};

// Asks once and waits for the answer (events run meanwhile; no fixed sleep).
std::optional<Preference> askAndWait(QObject* context)
{
    std::optional<Preference> got;
    int answers = 0;
    ColorScheme::shared().ask(context, [&](Preference p) { got = p; ++answers; });
    EXPECT_FALSE(got.has_value());  // never answered inside ask
    EXPECT_TRUE(QTest::qWaitFor([&] { return got.has_value(); }, 20000));
    QCoreApplication::processEvents();  // a second answer would come now
    EXPECT_LE(answers, 1);
    return got;
}

}  // namespace

TEST(ColorScheme, ThePortalsAnswer)
{
    DesktopColorScheme desktop;
    ASSERT_TRUE(desktop.start(true)) << desktop.bus.error().toStdString();
    struct Case { QVariant scheme; Preference expected; } cases[] = {
        {QVariant(uint(1)), Preference::dark},
        {QVariant(uint(2)), Preference::light},
        {QVariant(uint(0)), Preference::none},
        {QVariant(uint(7)), Preference::none},
        {QVariant(QStringLiteral("dark")), Preference::none},  // not the portal's kind
        {QVariant(), Preference::none},                        // the portal answers an error
    };
    QObject context;
    for (const auto& c : cases) {
        desktop.portal.scheme = c.scheme;
        EXPECT_EQ(askAndWait(&context), c.expected) << c.scheme.toString().toStdString();
    }
    EXPECT_EQ(desktop.portal.asked.value(0), "org.freedesktop.appearance color-scheme");
}

TEST(ColorScheme, NoPortalOnTheBusAnswersNone)
{
    DesktopColorScheme desktop;
    ASSERT_TRUE(desktop.start(false)) << desktop.bus.error().toStdString();
    QObject context;
    EXPECT_EQ(askAndWait(&context), Preference::none);
}

TEST(ColorScheme, NoSessionBusAnswersNone)
{
    QTemporaryDir empty;
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QFile::encodeName(empty.path()) + "/no-bus");
    QObject context;
    EXPECT_EQ(askAndWait(&context), Preference::none);
}

TEST(ColorScheme, AnAskerGoneBeforeTheAnswerHearsNothing)
{
    DesktopColorScheme desktop;
    ASSERT_TRUE(desktop.start(true)) << desktop.bus.error().toStdString();
    desktop.portal.scheme = uint(1);
    bool answered = false;
    auto context = std::make_unique<QObject>();
    ColorScheme::shared().ask(context.get(), [&](Preference) { answered = true; });
    context.reset();
    // The portal answers in order: once a later question has its answer, so had this one.
    QObject later;
    EXPECT_EQ(askAndWait(&later), Preference::dark);
    EXPECT_EQ(desktop.portal.asked.size(), 2);
    EXPECT_FALSE(answered);
}

// The portal's SettingChanged signal reaches the watcher: a switch of the
// desktop's scheme while the program runs. Other settings are not heard.
TEST(ColorScheme, AWatcherHearsTheDesktopSwitchItsScheme)
{
    DesktopColorScheme desktop;
    ASSERT_TRUE(desktop.start(true)) << desktop.bus.error().toStdString();
    QObject context;
    QList<Preference> heard;
    ColorScheme::shared().watch(&context, [&](Preference p) { heard << p; });
    // The match rule is in place once a round trip through the bus has come back.
    desktop.portal.scheme = uint(0);
    askAndWait(&context);

    const auto emitSetting = [&](const QString& nameSpace, const QString& key, const QVariant& value) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                         QStringLiteral("org.freedesktop.portal.Settings"),
                                                         QStringLiteral("SettingChanged"));
        signal << nameSpace << key << QVariant::fromValue(QDBusVariant(value));
        ASSERT_TRUE(desktop.connection->send(signal));
    };
    emitSetting("org.freedesktop.appearance", "accent-color", uint(1));
    emitSetting("org.freedesktop.appearance", "color-scheme", uint(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !heard.isEmpty(); }, 20000));
    emitSetting("org.gnome.desktop.interface", "color-scheme", uint(2));
    emitSetting("org.freedesktop.appearance", "color-scheme", uint(2));
    EXPECT_TRUE(QTest::qWaitFor([&] { return heard.size() >= 2; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(heard, (QList<Preference>{Preference::dark, Preference::light}));
}

#include "ColorScheme_test.moc"
