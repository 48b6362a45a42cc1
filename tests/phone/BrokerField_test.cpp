// The relay address row in the settings' Assistant pane.
#include "phone/view/DezuredadurField.h"

#include "app/Appearance.h"
#include "base/Base64Url.h"
#include "phone/Broker.h"
#include "platform/Defaults.h"
#include "settings/view/AssistantPane.h"
#include "settings/view/SettingsPanes.h"
#include "support/ClockTimers.h"
#include "support/Render.h"
#include "support/ScopedEnv.h"
#include "support/TestHome.h"
#include "telegram/Telegram.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>

namespace {

// A relay that lets every login in.
class OpenRelay : public QObject {
public:
    OpenRelay()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            QWebSocket* s = server.nextPendingConnection();
            s->setParent(this);
            connect(s, &QWebSocket::textMessageReceived, s, [s](const QString& text) {
                if (text.contains("\"login\"")) s->sendTextMessage(R"({"t":"ready"})");
            });
            s->sendTextMessage(R"({"t":"challenge","nonce":"bm9uY2U"})");
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()); }

private:
    QWebSocketServer server{QStringLiteral("relay"), QWebSocketServer::NonSecureMode};
};

struct Row {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    ClockTimers timers{clock};
    Broker broker{TestHome::dataFolder() + QStringLiteral("/olvek-field"), timers.schedule()};
};

}  // namespace

TEST(BrokerField, TypingSetsTheAddressAndReturnRestarts)
{
    Row r;
    QWidget* row = DezuredadurField::row(r.broker);
    auto* field = row->findChild<DezuredadurField*>();
    ASSERT_TRUE(field);
    EXPECT_EQ(field->field()->placeholderText(), "https://…  (off when empty)");
    EXPECT_EQ(field->field()->width(), 220);
    EXPECT_TRUE(row->toolTip().startsWith("Lets Olvek reach this computer without Tailscale"));
    EXPECT_EQ(field->statusLabel()->text(), "Off");

    // With no address, Return stops and says "Off".
    QTest::keyClick(field->field(), Qt::Key_Return);
    EXPECT_EQ(field->statusLabel()->text(), "Off");

    OpenRelay relay;
    QTest::keyClicks(field->field(), relay.address());
    EXPECT_EQ(Defaults::shared().text("dezuredadur.url"), relay.address());
    EXPECT_EQ(r.broker.status(), "Off");  // typing alone changes nothing
    QTest::keyClick(field->field(), Qt::Key_Return);
    EXPECT_EQ(field->statusLabel()->text(), "Connecting…");
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.broker.connected(); }, 10000));
    EXPECT_EQ(field->statusLabel()->text(), "Connected");

    // A restart announces itself to whoever republishes the pairing record.
    int restarted = 0;
    QObject::connect(&r.broker, &Broker::restarted, [&] { ++restarted; });
    QTest::keyClick(field->field(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return restarted == 1; }, 10000));
    r.broker.stop();
    EXPECT_EQ(field->statusLabel()->text(), "Stopped");
    delete row;
}

TEST(BrokerField, RenderedInTheAssistantPaneOfflineAndOnline)
{
    Row r;
    OpenRelay relay;
    Telegram::setStandInForTesting(std::nullopt);
    SettingsPanes::addRow(SettingsPanes::relayRow, [&r](QWidget* parent) { return DezuredadurField::row(r.broker, parent); });
    for (const bool dark : {false, true}) {
        QApplication::setPalette(Appearance::palette(dark));
        const QString tone = dark ? "dark" : "light";
        Defaults::shared().setText("dezuredadur.url", "");
        r.broker.stop();
        {
            AssistantPane pane;
            const QImage shot = Render::grab(&pane, QSize(700, 900));
            auto* field = pane.findChild<DezuredadurField*>();
            ASSERT_TRUE(field);
            EXPECT_EQ(field->statusLabel()->text(), "Off");
            Render::save(shot, "BrokerField-offline-" + tone);
        }
        Defaults::shared().setText("dezuredadur.url", relay.address());
        r.broker.restart();
        ASSERT_TRUE(QTest::qWaitFor([&] { return r.broker.connected(); }, 10000));
        {
            AssistantPane pane;
            const QImage shot = Render::grab(&pane, QSize(700, 900));
            auto* field = pane.findChild<DezuredadurField*>();
            ASSERT_TRUE(field);
            EXPECT_EQ(field->field()->text(), relay.address());
            EXPECT_EQ(field->statusLabel()->text(), "Connected");
            Render::save(shot, "BrokerField-online-" + tone);
        }
        r.broker.stop();
    }
    QApplication::setPalette(Appearance::palette(false));
}
