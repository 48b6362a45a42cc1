// The local server under load, with real clients on 127.0.0.1: who waits, who makes
// way, who is answered first and who is refused, and how many come in at a turn.
#include "phone/HttpAdmission.h"
#include "phone/HttpConnection.h"
#include "phone/HttpListener.h"
#include "phone/Olvek.h"
#include "phone/StatusServer.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"

#include "ListenerFixture.h"

#include "LoopClient.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>
#include <qcoro/qcorosignal.h>


using namespace listenertest;

namespace {

// Wakes a held route.
class RouteRelease : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

}  // namespace

TEST(HttpListener, SlowAndIdleClientsMakeWayForARealRequest)
{
    Served served;
    std::vector<std::unique_ptr<LoopClient>> idle, slow;
    for (int i = 0; i < 32; ++i) idle.push_back(std::make_unique<LoopClient>(served.port()));
    for (int i = 0; i < 40; ++i) {
        slow.push_back(std::make_unique<LoopClient>(served.port()));
        slow.back()->push("GET / HTTP/1.1\r\nX-Slow: ");
    }
    // One address is read at most its share at once, whoever came first; the rest wait their turn.
    ASSERT_TRUE(served.waitOpen(HttpAdmission::perAddress));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->waiting() == 72 - HttpAdmission::perAddress; }, 30000));
    for (auto& c : slow) c->push("a");
    QCoreApplication::processEvents();
    EXPECT_EQ(served.listener->open(), HttpAdmission::perAddress);

    // Behind all of them, a request whose head is all there is answered at once, one
    // after another, the clock never moving: none of them waits for anyone's silence.
    for (int i = 0; i < 3 * HttpAdmission::perAddress; ++i) {
        LoopClient real(served.port());
        ASSERT_TRUE(real.send("GET /real HTTP/1.1\r\n\r\n"));
        if (i % 2) real.halfClose();  // whether or not it half-closes after its head
        ASSERT_TRUE(real.waitClosed(30000)) << i;
        EXPECT_EQ(echoed(real).value("path").toString(), "/real") << i;
    }
    // Another address finds its own room without closing anyone.
    std::vector<std::unique_ptr<LoopClient>> other;
    for (int i = 0; i < HttpAdmission::maxConnections - HttpAdmission::perAddress; ++i)
        other.push_back(std::make_unique<LoopClient>(served.port(), 0x7f000002));
    ASSERT_TRUE(served.waitOpen(HttpAdmission::maxConnections));
    // Full: one whose head has not all come waits its turn...
    const int queued = served.listener->waiting();
    LoopClient partial(served.port(), 0x7f000002);
    ASSERT_TRUE(partial.send("GET /partial HTTP/1.1\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->waiting() == queued + 1; }, 30000));
    // ...while a whole head takes the place of one that has sent less, at once.
    LoopClient late(served.port(), 0x7f000002);
    ASSERT_TRUE(late.send("GET /late HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(late.waitClosed(30000));
    EXPECT_EQ(echoed(late).value("path").toString(), "/late");
    EXPECT_FALSE(partial.drain());
    served.timers.advance(HttpAdmission::silentMs);
    ASSERT_TRUE(partial.send("\r\n"));
    ASSERT_TRUE(partial.waitClosed(30000));
    EXPECT_EQ(echoed(partial).value("path").toString(), "/partial");

    // The head deadline lets every idle one go, the last ones let in as well.
    served.timers.advance(HttpConnection::headMs + 2 * HttpAdmission::silentMs);
    EXPECT_TRUE(served.waitOpen(0));
    EXPECT_EQ(served.listener->waiting(), 0);
}

TEST(HttpListener, AConnectionBeingAnsweredNeverMakesWayAndANewcomerWaitsItsTurn)
{
    // A route that holds its answer until the test lets it go.
    auto release = std::make_shared<RouteRelease>();
    auto calls = std::make_shared<int>(0);
    Served served([release, calls](HttpRequest request) -> QCoro::Task<HttpReply> {
        ++*calls;
        co_await qCoro(release.get(), &RouteRelease::done);
        co_return HttpReply{200, QStringLiteral("text/plain"), request.path.toUtf8()};
    });
    std::vector<std::unique_ptr<LoopClient>> held;
    for (int i = 0; i < HttpAdmission::perAddress; ++i) {
        held.push_back(std::make_unique<LoopClient>(served.port()));
        ASSERT_TRUE(held.back()->send("GET /held HTTP/1.1\r\n\r\n"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return *calls == HttpAdmission::perAddress; }, 30000));
    LoopClient late(served.port());
    ASSERT_TRUE(late.send("GET /late HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->waiting() == 1; }, 30000));
    served.timers.advance(HttpConnection::headMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(late.drain());
    EXPECT_EQ(*calls, HttpAdmission::perAddress);
    Q_EMIT release->done();
    for (auto& c : held) {
        ASSERT_TRUE(c->waitClosed());
        EXPECT_EQ(c->body(), "/held");
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return *calls == HttpAdmission::perAddress + 1; }, 30000));
    Q_EMIT release->done();
    ASSERT_TRUE(late.waitClosed());
    EXPECT_EQ(late.body(), "/late");

    // One that waits past its time is told to come back.
    std::vector<std::unique_ptr<LoopClient>> more;
    for (int i = 0; i <= HttpAdmission::perAddress; ++i) {
        more.push_back(std::make_unique<LoopClient>(served.port()));
        ASSERT_TRUE(more.back()->send("GET /more HTTP/1.1\r\n\r\n"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->waiting() == 1; }, 30000));
    served.timers.advance(HttpAdmission::waitMs);
    ASSERT_TRUE(more.back()->waitClosed());
    EXPECT_TRUE(more.back()->got().startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << more.back()->got().constData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return *calls == 2 * HttpAdmission::perAddress + 1; }, 30000));
    Q_EMIT release->done();
    for (int i = 0; i < HttpAdmission::perAddress; ++i) {
        ASSERT_TRUE(more[i]->waitClosed());
        EXPECT_EQ(more[i]->body(), "/more");
    }
}

TEST(HttpListener, AHundredClientsOfAPairedPhoneAtOnceAreAllAnswered)
{
    Served served(&StatusServer::route);
    served.listener->setGate(&StatusServer::admit);
    Olvek::shared().pairing().newCode();
    LoopClient pairing(served.port());
    const QByteArray body = "{\"code\":\"" + Olvek::shared().pairing().code()->value.toUtf8() + "\"}";
    ASSERT_TRUE(pairing.send("POST /olvek/pair HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
    ASSERT_TRUE(pairing.waitClosed());
    const QString token = QJsonDocument::fromJson(pairing.body()).object().value("token").toString();
    ASSERT_FALSE(token.isEmpty()) << pairing.got().constData();

    // All connect first, then all ask: nobody is read before the last has connected.
    const QByteArray request = "GET /olvek/mirel HTTP/1.1\r\nAuthorization: Bearer " + token.toUtf8() + "\r\n\r\n";
    for (const quint32 from : {quint32(0x7f000001), quint32(0x7f000003)}) {
        std::vector<std::unique_ptr<LoopClient>> clients;
        for (int i = 0; i < 100; ++i) clients.push_back(std::make_unique<LoopClient>(served.port(), from));
        for (auto& c : clients) ASSERT_TRUE(c->send(request));
        int answered = 0;
        for (auto& c : clients) {
            EXPECT_TRUE(c->waitClosed());
            if (c->got().startsWith("HTTP/1.1 200 OK\r\n") && QJsonDocument::fromJson(c->body()).isObject()) ++answered;
        }
        EXPECT_EQ(answered, 100);
    }
    // Without the fake clock moving: nobody had to be silent for a place.
    EXPECT_EQ(served.listener->waiting(), 0);
}

TEST(HttpListener, AFloodOfWrongPairingCodesLeavesAPairedPhoneAnsweredAtOnce)
{
    Served served(&StatusServer::route);
    served.listener->setGate(&StatusServer::admit);
    Olvek::shared().pairing().newCode();
    LoopClient pairing(served.port());
    const QByteArray body = "{\"code\":\"" + Olvek::shared().pairing().code()->value.toUtf8() + "\"}";
    ASSERT_TRUE(pairing.send("POST /olvek/pair HTTP/1.1\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body));
    ASSERT_TRUE(pairing.waitClosed());
    const QString token = QJsonDocument::fromJson(pairing.body()).object().value("token").toString();
    ASSERT_FALSE(token.isEmpty()) << pairing.got().constData();
    const QString olvek = QDir::homePath() + "/.vesk/olvek";
    const auto files = [&] {
        QStringList out;
        for (const QFileInfo& f : QDir(olvek).entryInfoList(QDir::Files | QDir::Hidden))
            out << f.fileName() + ' ' + QString::number(f.size()) + ' ' + f.lastModified().toString(Qt::ISODateWithMs);
        return out;
    };
    const QByteArray paired = "GET /olvek/mirel HTTP/1.1\r\nAuthorization: Bearer " + token.toUtf8() + "\r\n\r\n";
    // The phone's first request notes when it was last seen; nothing after it changes a file.
    LoopClient first(served.port());
    ASSERT_TRUE(first.send(paired));
    ASSERT_TRUE(first.waitClosed());
    const QStringList before = files();
    // Its place is its own until its linger ends.
    served.timers.advance(HttpConnection::lingerMs);
    ASSERT_TRUE(served.waitOpen(0));

    // Strangers from the phone's own address (behind the tailnet proxy every client
    // is 127.0.0.1), more than its share of the queue, taken in before any has sent
    // its request, as when the server is behind; then the phone, then the requests.
    const QByteArray wrong = "{\"code\":\"0123456789abcdef0123456789abcdef\"}";
    const QByteArray stranger = "POST /olvek/pair HTTP/1.1\r\nContent-Length: " + QByteArray::number(wrong.size()) + "\r\n\r\n" + wrong;
    qint64 slowest = 0;
    for (int round = 0; round < 4; ++round) {
        std::vector<std::unique_ptr<LoopClient>> strangers;
        while (strangers.size() < size_t(2 * HttpAdmission::perAddressWaiting)) {
            for (int i = 0; i < 32; ++i) strangers.push_back(std::make_unique<LoopClient>(served.port()));
            const int expected = int(strangers.size());
            ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->open() + served.listener->waiting() == expected; }, 30000));
        }
        LoopClient phone(served.port());
        QCoreApplication::processEvents();
        for (auto& c : strangers) c->push(stranger);
        ASSERT_EQ(phone.push(paired), paired.size());
        QElapsedTimer took;
        took.start();
        // Answered without the clock moving: it waited for nobody's silence.
        ASSERT_TRUE(phone.waitClosed(30000)) << round;
        slowest = std::max(slowest, took.elapsed());
        EXPECT_TRUE(phone.got().startsWith("HTTP/1.1 200 OK\r\n")) << round << ": " << phone.got().left(40).constData();
        // Each stranger was refused: its code is wrong, or it is told to come back.
        int refused = 0;
        for (auto& c : strangers) {
            ASSERT_TRUE(c->waitClosed(30000));
            if (c->got().startsWith("HTTP/1.1 403") && c->body().contains("code_unknown")) ++refused;
            else EXPECT_TRUE(c->got().startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << c->got().constData();
        }
        EXPECT_GE(refused, HttpAdmission::perAddressWaiting) << round;
    }
    // A generous bound: the figure itself is measured outside the suite.
    EXPECT_LT(slowest, 10000);
    // Refusing them wrote nothing.
    EXPECT_EQ(files(), before);
}

// Many clients at once from one address, each pausing before it asks: every one
// whose request came hears back, answered or told to come back, whatever the pause.
TEST(HttpListener, EveryClientWhoseRequestCameGetsAStatusLine)
{
    const struct {
        int clients;
        int pauseMs;
    } cases[] = {{100, 0}, {100, 100}, {100, 1500}, {1000, 0}, {1000, 100}, {1000, 1500}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.clients << " clients, " << c.pauseMs << " ms");
        Served served(&StatusServer::route);
        served.listener->setGate(&StatusServer::admit);
        std::vector<std::unique_ptr<LoopClient>> clients;
        for (int i = 0; i < c.clients; ++i) clients.push_back(std::make_unique<LoopClient>(served.port()));
        // Taken in as far as there is room (the rest stay with the system), before any asks.
        const int room = HttpAdmission::perAddress + HttpAdmission::maxWaiting + HttpAdmission::maxUnheard;
        ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->open() + served.listener->waiting() >= std::min(c.clients, room); },
                                    30000));
        served.timers.advance(c.pauseMs);
        for (auto& client : clients) ASSERT_TRUE(client->send("GET /olvek/hello HTTP/1.1\r\n\r\n"));
        int answered = 0, refused = 0;
        for (auto& client : clients) {
            ASSERT_TRUE(client->waitClosed(60000));
            if (client->got().startsWith("HTTP/1.1 401 Unauthorized\r\n")) ++answered;
            else if (client->got().startsWith("HTTP/1.1 503 Service Unavailable\r\n") &&
                     client->got().contains("\r\nRetry-After: 1\r\n"))
                ++refused;
            else ADD_FAILURE() << client->got().left(60).constData();
        }
        // A hundred find room; of a thousand, at least as many as the queue holds.
        if (c.clients == 100) EXPECT_EQ(answered, 100);
        else EXPECT_GE(answered, HttpAdmission::perAddressWaiting);
        std::printf("%d clients, %d ms: %d answered, %d refused\n", c.clients, c.pauseMs, answered, refused);
    }
}

// However many wait to be taken in, one turn of the event loop takes a bounded
// number of them: clients that come back at once when told to cannot keep it
// taking them in while those already in wait for their answers.
TEST(HttpListener, OneTurnTakesInABoundedNumberOfNewcomers)
{
    Served served;
    std::vector<std::unique_ptr<LoopClient>> clients;
    for (int i = 0; i < 3 * HttpListener::acceptBatch; ++i) clients.push_back(std::make_unique<LoopClient>(served.port()));
    QCoreApplication::processEvents();
    EXPECT_EQ(served.listener->open() + served.listener->waiting(), HttpListener::acceptBatch);
    // The rest in the turns after.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return served.listener->open() + served.listener->waiting() == 3 * HttpListener::acceptBatch; }, 30000));
}

TEST(HttpListener, APairedRequestIsAnsweredAheadOfTheStrangersWaiting)
{
    // How many strangers were answered, and how many of them before the paired phone.
    auto strangers = std::make_shared<int>(0);
    auto before = std::make_shared<int>(-1);
    Served served([strangers, before](HttpRequest request) -> QCoro::Task<HttpReply> {
        const bool paired = request.bearer == QStringLiteral("paired");
        if (paired) *before = *strangers;
        else ++*strangers;
        co_return HttpReply{paired ? 200 : 403, QStringLiteral("text/plain"), request.path.toUtf8()};
    });
    served.listener->setGate([](const HttpRequest& head) {
        const bool paired = head.bearer == QStringLiteral("paired");
        return HttpPass{paired ? HttpRequest::bodyLimit : 64, paired};
    });
    const QByteArray stranger = "POST /pair HTTP/1.1\r\nContent-Length: 2\r\n\r\n{}";
    const QByteArray paired = "GET /mirel HTTP/1.1\r\nAuthorization: Bearer paired\r\n\r\n";
    const int held = HttpAdmission::perAddress + HttpAdmission::perAddressWaiting;
    // The phone's request comes with the strangers', or once theirs are read.
    for (const bool late : {false, true}) {
        *strangers = 0;
        *before = -1;
        // From the phone's own address, as behind the tailnet proxy: as many as are
        // read at once and wait their turn; all ask, and the phone comes last.
        std::vector<std::unique_ptr<LoopClient>> clients;
        for (int i = 0; i < held; ++i) clients.push_back(std::make_unique<LoopClient>(served.port()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return served.listener->open() + served.listener->waiting() == held; }, 30000));
        for (auto& c : clients) ASSERT_EQ(c->push(stranger), stranger.size());
        if (late) ASSERT_TRUE(QTest::qWaitFor([&] { return *strangers > 0; }, 30000));
        LoopClient phone(served.port());
        ASSERT_EQ(phone.push(paired), paired.size());
        ASSERT_TRUE(phone.waitClosed());
        EXPECT_EQ(phone.got().left(15), "HTTP/1.1 200 OK") << late;
        // Answered after a few of them, not after all that came first.
        EXPECT_LT(*before, held / 2) << late;
        // Every stranger is still answered, in its turn.
        for (auto& c : clients) {
            ASSERT_TRUE(c->waitClosed());
            EXPECT_TRUE(c->got().startsWith("HTTP/1.1 403")) << late << c->got().left(40).constData();
        }
        EXPECT_EQ(*strangers, held) << late;
        served.timers.advance(HttpConnection::lingerMs);
        ASSERT_TRUE(served.waitOpen(0));
    }
}

#include "HttpListenerTurns_test.moc"
