// The relay link against a relay of the test's own on 127.0.0.1: address, login,
// policy, back-off on the fake clock, one connection at a time, and requests
// from a phone sealed end to end.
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
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

// Syncs of the whole test program, counted on their way to the system.
int s_syncs = 0;

extern "C" int fdatasync(int fd)
{
    ++s_syncs;
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

extern "C" int fsync(int fd)
{
    ++s_syncs;
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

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

TEST(Broker, AddressTable)
{
    struct Case {
        const char* address;
        const char* url;  // empty: no URL can be formed
        const char* host;
    };
    const Case cases[] = {
        {"https://relay.example/base/", "wss://relay.example/base/v1/connect", "relay.example"},
        {"https://relay.example/base//", "wss://relay.example/base//v1/connect", "relay.example"},
        {"http://relay.example:8080", "ws://relay.example:8080/v1/connect", "relay.example:8080"},
        {"https://relay.example:443/x", "wss://relay.example:443/x/v1/connect", "relay.example:443"},
        {"wss://relay.example/", "ws://relay.example/v1/connect", "relay.example"},
        {"ftp://relay.example/q?a=1", "ws://relay.example/q/v1/connect?a=1", "relay.example"},
        {"relay.example", "", ""},
    };
    for (const Case& c : cases) {
        const auto target = Broker::target(c.address);
        if (!*c.url) {
            ASSERT_TRUE(std::holds_alternative<Broker::AddressProblem>(target)) << c.address;
            EXPECT_EQ(std::get<Broker::AddressProblem>(target), Broker::AddressProblem::noUrl) << c.address;
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<Broker::Target>(target)) << c.address;
        EXPECT_EQ(std::get<Broker::Target>(target).url.toString().toStdString(), c.url);
        EXPECT_EQ(std::get<Broker::Target>(target).host.toStdString(), c.host);
    }
    EXPECT_EQ(std::get<Broker::AddressProblem>(Broker::target("http://[::1")), Broker::AddressProblem::unparsable);
}

TEST(Broker, AddressComesFromTheEnvironmentThenTheSetting)
{
    Defaults::shared().setText("dezuredadur.url", " \thttps://set.example \t");
    {
        ScopedEnv env("VESK_DEZUREDADUR", " https://env.example ");
        EXPECT_EQ(Broker::url(), " https://env.example ");  // untrimmed
    }
    ScopedEnv empty("VESK_DEZUREDADUR", "");
    EXPECT_EQ(Broker::url(), "https://set.example");
}

TEST(Broker, KeysAreMadeOncePrivateAndRouteNamesThem)
{
    Link link;
    const std::optional<QJsonObject> route = link.broker->route();
    ASSERT_TRUE(route);
    const QString file = link.folder + "/dezuredadur-keys.json";
    struct stat st {};
    ASSERT_EQ(::stat(file.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(link.folder.toLocal8Bit().constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(TestHome::logLines("dezuredadur: made this Mac's keys").size(), 1);

    const QJsonObject keys = *Json::readObject(file);
    const QByteArray sign = *Base64Url::decode(keys.value("sign").toString());
    const QByteArray box = *Base64Url::decode(keys.value("box").toString());
    EXPECT_EQ(*route, (QJsonObject{{"kind", "broker"},
                                   {"url", QString::fromUtf8(link.relay.address())},
                                   {"mac_id", Base64Url::encode(*Crypto::ed25519Public(sign))},
                                   {"mac_key", Base64Url::encode(*Crypto::x25519Public(box))}}));
    EXPECT_EQ(link.broker->id().size(), 43);

    // Another process reads the same keys back.
    Broker again(link.folder);
    EXPECT_EQ(again.id(), link.broker->id());
    EXPECT_EQ(again.key(), link.broker->key());
}

TEST(Broker, DamagedKeysKeepTheRelayOffForTheProcess)
{
    Link link;
    QDir().mkpath(link.folder);
    const QString file = link.folder + "/dezuredadur-keys.json";
    const QByteArray damaged = "{\"sign\":\"" + Base64Url::encode(QByteArray(31, 's')).toUtf8() + "\",\"box\":\"" +
                               Base64Url::encode(QByteArray(32, 'b')).toUtf8() + "\"}";
    Files::writeAtomic(file, damaged, Files::Private);
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Can't read this computer's keys");
    EXPECT_FALSE(link.broker->route());
    EXPECT_EQ(TestHome::logLines("dezuredadur: can't read dezuredadur-keys.json; Dezuredadur stays off").size(), 1);
    // Repairing the file changes nothing until the next process.
    QFile::remove(file);
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Can't read this computer's keys");
    EXPECT_EQ(TestHome::logLines("dezuredadur: can't read").size(), 1);
    EXPECT_EQ(Files::read(file), std::nullopt);
    EXPECT_TRUE(link.relay.sockets.isEmpty());
}

TEST(Broker, LogsInWithASignatureOverTheExactBytesAndPushesThePolicy)
{
    Link link;
    link.broker->start();
    EXPECT_EQ(link.broker->status(), "Connecting…");
    ASSERT_TRUE(link.online());
    EXPECT_EQ(link.relay.paths, QStringList{"/base/v1/connect"});
    EXPECT_EQ(link.relay.signatureOk, QList<bool>{true});
    EXPECT_EQ(link.broker->status(), "Connected");
    EXPECT_EQ(TestHome::logLines("dezuredadur: online as "),
              QStringList{"dezuredadur: online as " + link.broker->id().left(8) + ", 0 paired"});
    const QJsonObject login = *Json::parseObject(link.relay.texts().first().toUtf8());
    EXPECT_EQ(login.value("t").toString(), "login");
    EXPECT_EQ(login.value("id").toString(), link.broker->id());
    EXPECT_EQ(link.relay.policies().first(), (QJsonObject{{"t", "policy"}, {"allow", QJsonArray()}, {"tickets", QJsonArray()}}));
    EXPECT_TRUE(QFileInfo::exists(link.folder + "/dezuredadur-holder.json"));

    // A live code gives one ticket, the SHA-256 of the code.
    link.olvek.newCode();
    link.broker->pushPolicy();
    ASSERT_TRUE(link.until([&] { return link.relay.policies().size() == 2; }));
    const Olvek::Code code = *link.olvek.code();
    EXPECT_EQ(link.relay.policies().last().value("tickets").toArray(),
              (QJsonArray{QJsonObject{{"hash", QString::fromLatin1(Crypto::sha256(code.value.toUtf8()).toHex())}, {"exp", code.exp.toSecsSinceEpoch()}}}));
    // At its expiry it gives none.
    link.clock.set(code.exp);
    link.broker->pushPolicy();
    ASSERT_TRUE(link.until([&] { return link.relay.policies().size() == 3; }));
    EXPECT_EQ(link.relay.policies().last().value("tickets").toArray(), QJsonArray());

    // Error frames are logged; the link stays.
    link.relay.last()->sendTextMessage(R"({"t":"error","error":"too many"})");
    link.relay.last()->sendTextMessage(R"({"t":"error"})");
    link.relay.last()->sendTextMessage(R"({"t":"other"})");
    ASSERT_TRUE(link.until([] { return TestHome::logLines("dezuredadur: ?").size() == 1; }));
    EXPECT_EQ(TestHome::logLines("dezuredadur: too many").size(), 1);
    EXPECT_TRUE(link.broker->connected());

    link.broker->stop();
    EXPECT_EQ(link.broker->status(), "Stopped");
    EXPECT_FALSE(link.broker->connected());
    EXPECT_FALSE(QFileInfo::exists(link.folder + "/dezuredadur-holder.json"));
    ASSERT_TRUE(link.until([&] { return !link.relay.events.isEmpty() && link.relay.events.last().closed; }));
    EXPECT_EQ(link.relay.last()->closeCode(), QWebSocketProtocol::CloseCodeGoingAway);
}

TEST(Broker, BadLoginsDropWithTheirReason)
{
    struct Case {
        Relay::Mode mode;
        const char* reason;
    };
    for (const Case& c : {Case{Relay::Mode::binaryChallenge, "the server's response was bad"},
                          Case{Relay::Mode::badNonce, "the server's response was bad"},
                          Case{Relay::Mode::refuseLogin, "authentication is required"}}) {
        Link link;
        const int before = link.drops();
        link.relay.mode = c.mode;
        link.broker->start();
        ASSERT_TRUE(link.until([&] { return link.drops() == before + 1; })) << c.reason;
        EXPECT_EQ(TestHome::logLines("dezuredadur: disconnected").last(),
                  QString("dezuredadur: disconnected (") + c.reason + "); retry in 1 s");
        EXPECT_EQ(link.broker->status(), "Can't reach Dezuredadur; retrying");
        EXPECT_FALSE(link.broker->connected());
        link.broker->stop();
    }
}

TEST(Broker, BacksOffUpToThirtySecondsAndALoginResets)
{
    Link link;
    link.relay.mode = Relay::Mode::closeAtOnce;
    link.broker->start();
    const QList<int> delays{1, 2, 4, 8, 16, 30, 30};
    for (int i = 0; i < delays.size(); ++i) {
        ASSERT_TRUE(link.until([&] { return link.drops() == i + 1; })) << i;
        EXPECT_TRUE(TestHome::logLines("dezuredadur: disconnected").last().endsWith(
            "; retry in " + QString::number(delays[i]) + " s"));
        // Not a moment before its time.
        link.timers.advance(delays[i] * 1000 - 1);
        EXPECT_EQ(link.relay.sockets.size(), i + 1);
        link.timers.advance(1);
        ASSERT_TRUE(link.until([&] { return link.relay.sockets.size() == i + 2; })) << i;
    }
    // This one logs in: the next drop waits 1 s again.
    link.relay.mode = Relay::Mode::good;
    ASSERT_TRUE(link.until([&] { return link.drops() == 8; }));
    link.timers.advance(30000);
    ASSERT_TRUE(link.online());
    EXPECT_EQ(link.broker->retry(), 1.0);
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 9; }));
    EXPECT_TRUE(TestHome::logLines("dezuredadur: disconnected").last().endsWith("; retry in 1 s"));
}

TEST(Broker, OneConnectionAtATime)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    // A start while running does nothing.
    link.broker->start();
    // The relay goes away: a reconnection is due in 1 s.
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 1; }));
    // The user restarts before it falls due: one new connection.
    link.broker->stop();
    link.broker->start();
    ASSERT_TRUE(link.online());
    ASSERT_TRUE(link.until([&] { return link.relay.sockets.size() == 2 && link.broker->connected(); }));
    // The old reconnection falls due and finds a connection: nothing more.
    link.timers.advance(60000);
    QCoreApplication::processEvents();
    EXPECT_EQ(link.relay.sockets.size(), 2);
    EXPECT_TRUE(link.broker->connected());
    EXPECT_EQ(link.drops(), 1);
    // Only one watch runs, however often it starts.
    EXPECT_EQ(link.timers.pending(), 1);
}

TEST(Broker, WithoutAddressStartDoesNothingAndStopSaysOff)
{
    Link link;
    ScopedEnv none("VESK_DEZUREDADUR", "");
    link.broker->start();
    EXPECT_FALSE(link.broker->running());
    EXPECT_EQ(link.timers.pending(), 0);
    EXPECT_FALSE(link.broker->route());
    EXPECT_FALSE(QFileInfo::exists(link.folder + "/dezuredadur-keys.json"));  // the keys are not touched
    link.broker->stop();
    EXPECT_EQ(link.broker->status(), "Off");
}

TEST(Broker, PairingThroughTheRelayAdmitsThePhoneBeforeTheAnswer)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.newCode();
    const QString code = link.olvek.code()->value;

    // An unknown sender's other requests get no answer at all.
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "GET", "/olvek/hello"));
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "POST", "/olvek/pair?from=relay", "{\"code\":\"" + code.toUtf8() + "\"}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 1; }));

    const auto answers = phone.answers(*link.broker, link.relay);
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers[0].head.value("t").toString(), "res");
    EXPECT_EQ(answers[0].head.value("status").toInt(), 200);
    EXPECT_EQ(answers[0].head.value("headers").toObject(), (QJsonObject{{"Content-Type", "application/json"}}));
    const QJsonObject reply = *Json::parseObject(answers[0].body);
    const QString deviceId = reply.value("device_id").toString();
    ASSERT_FALSE(deviceId.isEmpty());
    EXPECT_EQ(link.broker->peers().value(phone.id()), (RelayPeer{phone.key(), deviceId}));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/pair"), QStringList{"dezuredadur: POST /olvek/pair → 200"});
    EXPECT_TRUE(TestHome::logLines("dezuredadur: GET").isEmpty());

    // The policy naming the phone left before the answer.
    qsizetype policyAt = -1, answerAt = -1;
    for (qsizetype i = 0; i < link.relay.events.size(); ++i) {
        const Event& e = link.relay.events[i];
        if (!e.binary.isEmpty() && answerAt < 0) answerAt = i;
        if (e.text.contains(phone.id()) && policyAt < 0) policyAt = i;
    }
    EXPECT_GE(policyAt, 0);
    EXPECT_LT(policyAt, answerAt);
    // The file has it too.
    const QJsonObject peers = *Json::readObject(link.folder + "/broker-peers.json");
    EXPECT_EQ(peers, (QJsonObject{{phone.id(), QJsonObject{{"key", phone.key()}, {"device_id", deviceId}}}}));

    // Now known: a bearer in any letter case reaches the phone interface; the
    // frame's own key is ignored for a known sender.
    const QString token = reply.value("token").toString();
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "GET", "/olvek/hello", {}, {{"AUTHORIZATION", "BEARER " + token + "  "}}, false));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));
    EXPECT_EQ(phone.answers(*link.broker, link.relay).last().head.value("status").toInt(), 200);

    // Unpairing through the relay: the answer, then the policy without the phone.
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "DELETE", "/olvek/device", {}, {{"authorization", "Bearer " + token}}));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 3 && link.broker->peers().isEmpty(); }));
    ASSERT_TRUE(link.until([&] { return link.relay.policies().last().value("allow").toArray().isEmpty(); }));
    qsizetype lastAnswer = -1, lastPolicy = -1;
    for (qsizetype i = 0; i < link.relay.events.size(); ++i) {
        if (!link.relay.events[i].binary.isEmpty()) lastAnswer = i;
        if (link.relay.events[i].text.contains("\"policy\"")) lastPolicy = i;
    }
    EXPECT_LT(lastAnswer, lastPolicy);
    EXPECT_EQ(Json::readObject(link.folder + "/broker-peers.json"), QJsonObject());
}

TEST(Broker, ADuplicateIsAnsweredOnce)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.newCode();
    const QByteArray wrong = phone.request(*link.broker, "POST", "/olvek/pair", "{\"code\":\"wrong\"}");
    link.relay.last()->sendBinaryMessage(wrong);
    link.relay.last()->sendBinaryMessage(wrong);
    // A sealed message that does not open is dropped without being remembered.
    QByteArray broken = phone.request(*link.broker, "POST", "/olvek/pair", "{}");
    broken[broken.size() - 1] = char(broken[broken.size() - 1] ^ 1);
    link.relay.last()->sendBinaryMessage(broken);
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "POST", "/olvek/pair", "{}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));
    const auto answers = phone.answers(*link.broker, link.relay);
    EXPECT_EQ(answers[0].head.value("status").toInt(), 403);
    EXPECT_EQ(answers[1].head.value("status").toInt(), 400);
    EXPECT_TRUE(link.broker->peers().isEmpty());
}

TEST(Broker, AFramesCostDoesNotGrowWithTheMessagesInProgress)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.newCode();
    // A stranger's pairing cut into one-byte frames, behind `others` messages that never finish.
    const auto answeredAfter = [&](int others) {
        for (int i = 0; i < others; ++i) {
            const QByteArray json = QJsonDocument(QJsonObject{{"from", "idle"}, {"id", QString::number(i)}, {"seq", 0}})
                                        .toJson(QJsonDocument::Compact);
            link.relay.last()->sendBinaryMessage(QByteArray(1, '\0') + char(json.size()) + json + "chunk");
        }
        EXPECT_TRUE(link.until([&] { return link.broker->inProgress() >= others; }));
        Phone phone;
        const QByteArray whole = phone.request(*link.broker, "POST", "/olvek/pair", R"({"code":"wrong","pad":")" + QByteArray(2500, 'p') + "\"}");
        const int length = (quint8(whole[0]) << 8) | quint8(whole[1]);
        const QJsonObject header = QJsonDocument::fromJson(whole.mid(2, length)).object();
        const QByteArray sealed = whole.mid(2 + length);
        const int before = link.relay.binaries();
        QElapsedTimer took;
        took.start();
        for (qsizetype seq = 0; seq < sealed.size(); ++seq) {
            QJsonObject h = header;
            h.insert("seq", seq);
            h.insert("last", seq == sealed.size() - 1);
            const QByteArray json = QJsonDocument(h).toJson(QJsonDocument::Compact);
            link.relay.last()->sendBinaryMessage(QByteArray(1, char(json.size() >> 8)) + char(json.size() & 0xff) + json + sealed.mid(seq, 1));
        }
        EXPECT_TRUE(link.until([&] { return link.relay.binaries() == before + 1; }));
        return took.elapsed();
    };
    // The better of two runs each, as the machine is shared.
    const qint64 alone = std::min(answeredAfter(0), answeredAfter(0));
    const qint64 crowded = std::min(answeredAfter(RelayFrame::Reassembly::maxMessages - 1),
                                    answeredAfter(RelayFrame::Reassembly::maxMessages - 1));
    std::printf("%lld ms alone, %lld ms behind %d messages in progress\n", qlonglong(alone), qlonglong(crowded),
                RelayFrame::Reassembly::maxMessages - 1);
    EXPECT_LT(crowded, 3 * alone + 300);
}

TEST(Broker, ADropDiscardsHalfReceivedMessages)
{
    Link link;
    link.broker->start();
    ASSERT_TRUE(link.online());
    const QByteArray json = R"({"from":"p","id":"m","seq":0})";
    link.relay.last()->sendBinaryMessage(QByteArray(1, '\0') + char(json.size()) + json + "chunk");
    ASSERT_TRUE(link.until([&] { return link.broker->inProgress() == 1; }));
    link.relay.last()->close();
    ASSERT_TRUE(link.until([&] { return link.drops() == 1; }));
    EXPECT_EQ(link.broker->inProgress(), 0);
}

TEST(Broker, ARecordedRequestIsNotCarriedOutAgainAfterARestart)
{
    auto link = std::make_unique<Link>();
    Phone phone;
    link->broker->start();
    ASSERT_TRUE(link->online());
    link->olvek.newCode();
    link->relay.last()->sendBinaryMessage(
        phone.request(*link->broker, "POST", "/olvek/pair", "{\"code\":\"" + link->olvek.code()->value.toUtf8() + "\"}"));
    ASSERT_TRUE(link->until([&] { return link->relay.binaries() == 1; }));
    const QString token = Json::parseObject(phone.answers(*link->broker, link->relay)[0].body)->value("token").toString();
    const QJsonObject bearer{{"authorization", "Bearer " + token}};

    // What the relay records: a push token set, then a later one.
    const QByteArray first = phone.request(*link->broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'a') + "\"}", bearer);
    link->relay.last()->sendBinaryMessage(first);
    link->relay.last()->sendBinaryMessage(
        phone.request(*link->broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'b') + "\"}", bearer));
    ASSERT_TRUE(link->until([&] { return link->relay.binaries() == 3; }));
    ASSERT_EQ(link->olvek.devices().size(), 1);
    EXPECT_EQ(link->olvek.devices()[0].voip, QString(64, u'b'));

    // The program ends and starts again; the relay replays the first request.
    link.reset();
    Link again;
    again.broker->start();
    ASSERT_TRUE(again.online());
    ASSERT_EQ(again.olvek.devices().size(), 1);
    again.relay.last()->sendBinaryMessage(first);
    // A fresh request after it is still answered, so the replay had its turn first.
    again.relay.last()->sendBinaryMessage(phone.request(*again.broker, "GET", "/olvek/hello", {}, bearer));
    ASSERT_TRUE(again.until([&] { return again.relay.binaries() == 1; }));
    EXPECT_EQ(phone.answers(*again.broker, again.relay)[0].head.value("status").toInt(), 200);
    EXPECT_EQ(again.olvek.devices()[0].voip, QString(64, u'b'));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/push").size(), 2);

    // What identifies handled requests is the relay's own private file.
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(again.folder + "/dezuredadur-seen.txt").constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Broker, StrangersWaitOnNoDiskAndNeverPushOutAPairedPhonesRecord)
{
    Link link;
    Phone phone;
    link.broker->start();
    ASSERT_TRUE(link.online());
    link.olvek.newCode();
    link.relay.last()->sendBinaryMessage(
        phone.request(*link.broker, "POST", "/olvek/pair", "{\"code\":\"" + link.olvek.code()->value.toUtf8() + "\"}"));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 1; }));
    const QString token = Json::parseObject(phone.answers(*link.broker, link.relay)[0].body)->value("token").toString();
    const QJsonObject bearer{{"authorization", "Bearer " + token}};
    const QByteArray first = phone.request(*link.broker, "POST", "/olvek/push", R"({"voip":")" + QByteArray(64, 'a') + "\"}", bearer);
    link.relay.last()->sendBinaryMessage(first);
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 2; }));

    // Throwaway senders: each tries a pairing with a wrong code, or asks what a stranger may not.
    const int flood = int(RelaySeen::maxStrangers) + 300;
    const int syncsBefore = s_syncs;
    QElapsedTimer took;
    took.start();
    for (int i = 0; i < flood; ++i) {
        Phone stranger;
        link.relay.last()->sendBinaryMessage(stranger.request(*link.broker, "POST", "/olvek/pair", R"({"code":"wrong"})"));
        if (i % 4 == 0) link.relay.last()->sendBinaryMessage(stranger.request(*link.broker, "GET", "/olvek/hello"));
        if (i % 64 == 0) QCoreApplication::processEvents();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return link.relay.binaries() == 2 + flood; }, 120000));
    std::printf("%d strangers answered in %lld ms, %d syncs\n", flood, qlonglong(took.elapsed()), s_syncs - syncsBefore);
    EXPECT_EQ(s_syncs - syncsBefore, 0);

    // The paired phone's request is still known: its replay is not carried out.
    link.relay.last()->sendBinaryMessage(first);
    link.relay.last()->sendBinaryMessage(phone.request(*link.broker, "GET", "/olvek/hello", {}, bearer));
    ASSERT_TRUE(link.until([&] { return link.relay.binaries() == 3 + flood; }));
    EXPECT_EQ(TestHome::logLines("dezuredadur: POST /olvek/push").size(), 1);

    // Kept apart and bounded, after a restart too.
    RelaySeen again(link.folder + "/dezuredadur-seen.txt");
    EXPECT_EQ(again.size(), 3);
    EXPECT_EQ(again.strangers(), RelaySeen::maxStrangers);
    const qsizetype lines = Files::read(again.strangersPath()).value_or(QByteArray()).count('\n');
    EXPECT_LE(lines, 2 * RelaySeen::maxStrangers);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(again.strangersPath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(Broker, HandledRequestsAreKeptByAgeNotByCount)
{
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    const QString file = TestHome::dataFolder() + "/olvek-seen/dezuredadur-seen.txt";
    {
        RelaySeen seen(file);
        EXPECT_TRUE(seen.add("phone|old"));
        clock.advance(24 * 3600);
        for (int i = 0; i < 5000; ++i) ASSERT_TRUE(seen.add("phone|" + QString::number(i)));
        EXPECT_FALSE(seen.add("phone|old"));
        EXPECT_FALSE(seen.add("phone|17"));
    }
    {
        // After a restart too, for as long as it is kept.
        RelaySeen seen(file);
        EXPECT_TRUE(seen.contains("phone|old"));
        EXPECT_TRUE(seen.contains("phone|4999"));
        EXPECT_EQ(seen.size(), 5001);
    }
    clock.advance(qint64(RelaySeen::keepDays - 1) * 24 * 3600 + 1);
    {
        RelaySeen seen(file);
        EXPECT_FALSE(seen.contains("phone|old"));
        EXPECT_TRUE(seen.contains("phone|0"));
        EXPECT_EQ(seen.size(), 5000);
    }
    // A file that cannot be read records nothing, so nothing is carried out.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    if (::access(QFile::encodeName(file).constData(), R_OK) != 0) {
        RelaySeen seen(file);
        EXPECT_FALSE(seen.add("phone|new"));
    }
}
