#pragma once
// A relay of the test's own on 127.0.0.1 and a phone sealed end to end, for the broker's tests.
#include "phone/Broker.h"

#include "FakeComputerName.h"
#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "base/Files.h"
#include "base/Json.h"
#include "phone/Olvek.h"
#include "phone/RelaySeen.h"
#include "phone/Sealed.h"
#include "platform/Defaults.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"
#include "support/ScopedEnv.h"

#include <QTimeZone>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QWebSocket>
#include <QWebSocketServer>
#include <gtest/gtest.h>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int patience = 10000;  // ms of events before a test gives up

// What the relay saw and sent, in order.
struct Event {
    int connection;
    QString text;       // a text message from the computer
    QByteArray binary;  // a binary message from the computer
    bool closed = false;
};

// The relay: a challenge on every connection, "ready" for a login whose
// signature verifies over the exact bytes; what it receives is recorded.
class Relay : public QObject {
public:
    enum class Mode { good, binaryChallenge, badNonce, refuseLogin, closeAtOnce };
    Mode mode = Mode::good;
    QByteArray nonce = "the relay's nonce \x01\x02";
    QList<QWebSocket*> sockets;
    QStringList paths;
    QList<Event> events;
    QList<bool> signatureOk;

    Relay()
    {
        EXPECT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        connect(&server, &QWebSocketServer::newConnection, this, [this] {
            while (QWebSocket* s = server.nextPendingConnection()) accept(s);
        });
    }
    quint16 port() const { return server.serverPort(); }
    QByteArray address(const QString& path = QStringLiteral("/base/")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path).toUtf8();
    }
    QWebSocket* last() const { return sockets.isEmpty() ? nullptr : sockets.last(); }
    QStringList texts() const
    {
        QStringList out;
        for (const Event& e : events)
            if (!e.text.isEmpty()) out << e.text;
        return out;
    }
    QList<QJsonObject> policies() const
    {
        QList<QJsonObject> out;
        for (const QString& t : texts())
            if (const auto o = Json::parseObject(t.toUtf8()); o && o->value("t") == QJsonValue("policy")) out << *o;
        return out;
    }
    int binaries() const
    {
        int n = 0;
        for (const Event& e : events) n += e.binary.isEmpty() ? 0 : 1;
        return n;
    }

private:
    void accept(QWebSocket* s)
    {
        const int index = int(sockets.size());
        s->setParent(this);
        sockets << s;
        paths << s->requestUrl().path();
        connect(s, &QWebSocket::textMessageReceived, this, [this, s, index](const QString& text) {
            events << Event{index, text, {}};
            const auto o = Json::parseObject(text.toUtf8());
            if (o && o->value("t") == QJsonValue("login")) {
                const QByteArray signedBytes = "dezuredadur-v1 login\n127.0.0.1:" + QByteArray::number(port()) + "\n" + nonce;
                signatureOk << Crypto::ed25519Verify(Base64Url::decode(o->value("id").toString()).value_or(""), signedBytes,
                                                     Base64Url::decode(o->value("sig").toString()).value_or(""));
                s->sendTextMessage(mode == Mode::refuseLogin ? R"({"t":"nope"})" : R"({"t":"ready"})");
            }
        });
        connect(s, &QWebSocket::binaryMessageReceived, this,
                [this, index](const QByteArray& bytes) { events << Event{index, {}, bytes}; });
        connect(s, &QWebSocket::disconnected, this, [this, index] { events << Event{index, {}, {}, true}; });
        switch (mode) {
        case Mode::binaryChallenge: s->sendBinaryMessage("challenge"); break;
        case Mode::badNonce: s->sendTextMessage(R"({"t":"challenge","nonce":"no.base64"})"); break;
        case Mode::closeAtOnce: s->close(); break;
        default:
            s->sendTextMessage(QString::fromUtf8(
                QJsonDocument(QJsonObject{{"t", "challenge"}, {"nonce", Base64Url::encode(nonce)}}).toJson(QJsonDocument::Compact)));
        }
    }
    QWebSocketServer server{QStringLiteral("relay"), QWebSocketServer::NonSecureMode};
};

// A phone with its own relay identity and box key.
struct Phone {
    QByteArray sign = Crypto::ed25519NewKey();
    QByteArray box = Crypto::x25519NewKey();
    QString id() const { return Base64Url::encode(*Crypto::ed25519Public(sign)); }
    QString key() const { return Base64Url::encode(*Crypto::x25519Public(box)); }
    int next = 0;

    // A request as the relay hands it on: one frame, sealed for the computer.
    QByteArray request(Broker& broker, const QString& method, const QString& path, const QByteArray& body = {},
                       const QJsonObject& headers = {}, bool withKey = true, QString* idOut = nullptr)
    {
        const QString messageId = Base64Url::encode(QByteArray::number(++next) + "-phone-message");
        if (idOut) *idOut = messageId;
        QJsonObject head{{"t", "req"}, {"method", method}, {"path", path}};
        if (!headers.isEmpty()) head.insert("headers", headers);
        const auto sealed = Sealed::seal(RelayFrame::payload(head, body), {box, id()}, broker.id(), broker.key(), messageId);
        EXPECT_TRUE(sealed);
        QJsonObject header{{"from", id()}, {"id", messageId}, {"seq", 0}, {"last", true}};
        if (withKey) header.insert("key", key());
        const QByteArray json = QJsonDocument(header).toJson(QJsonDocument::Compact);
        return QByteArray(1, char(json.size() >> 8)) + QByteArray(1, char(json.size() & 0xff)) + json + *sealed.value;
    }

    struct Answer {
        QJsonObject head;
        QByteArray body;
    };
    // Opens the answers among the relay's binary events.
    QList<Answer> answers(Broker& broker, const Relay& relay) const
    {
        QMap<QString, QMap<qint64, QByteArray>> parts;
        QList<Answer> out;
        for (const Event& e : relay.events) {
            if (e.binary.isEmpty()) continue;
            const int n = (quint8(e.binary[0]) << 8) | quint8(e.binary[1]);
            const QJsonObject h = QJsonDocument::fromJson(e.binary.mid(2, n)).object();
            EXPECT_EQ(h.value("to").toString(), id());
            parts[h.value("id").toString()][h.value("seq").toInteger()] = e.binary.mid(2 + n);
            if (!h.value("last").toBool()) continue;
            QByteArray sealed;
            for (const QByteArray& c : parts.take(h.value("id").toString())) sealed += c;
            const auto opened = Sealed::open(sealed, {box, id()}, broker.id(), broker.key(), h.value("id").toString());
            EXPECT_TRUE(opened);
            const auto p = opened.value.value_or(QByteArray());
            const int headLength = int((quint8(p[0]) << 24) | (quint8(p[1]) << 16) | (quint8(p[2]) << 8) | quint8(p[3]));
            out << Answer{QJsonDocument::fromJson(p.mid(4, headLength)).object(), p.mid(4 + headLength)};
        }
        return out;
    }
};

struct Link {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    ClockTimers timers{clock};
    FakeComputerName name{QStringLiteral("Studio")};
    QString folder = TestHome::dataFolder() + QStringLiteral("/olvek-relay");
    Relay relay;
    std::unique_ptr<ScopedEnv> address;
    Olvek olvek{folder};
    std::unique_ptr<Broker> broker;

    explicit Link(const QString& path = QStringLiteral("/base/"))
    {
        address = std::make_unique<ScopedEnv>("VESK_DEZUREDADUR", relay.address(path));
        broker = std::make_unique<Broker>(folder, timers.schedule());
        broker->setOlvek(&olvek);
    }
    bool until(const std::function<bool()>& done) { return QTest::qWaitFor(done, patience); }
    bool online()
    {
        return until([this] { return broker->connected() && !relay.policies().isEmpty(); });
    }
    int drops() const { return int(TestHome::logLines("dezuredadur: disconnected").size()); }
};

}  // namespace
