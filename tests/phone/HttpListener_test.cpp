// The local server's sockets, with real clients on 127.0.0.1: what a connection
// must send before it is answered, and when it is closed without a reply.
#include "phone/HttpAdmission.h"
#include "phone/HttpConnection.h"
#include "phone/HttpListener.h"
#include "phone/Olvek.h"
#include "phone/StatusServer.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"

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

namespace {

// Wakes a held route.
class RouteRelease : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void done();
};

qint64 residentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Answers with the fields it was given, so a test sees what the parser made of the bytes.
QCoro::Task<HttpReply> echo(HttpRequest request)
{
    QJsonObject query;
    for (auto it = request.query.cbegin(); it != request.query.cend(); ++it) query.insert(it.key(), it.value());
    QJsonObject fields{{"method", request.method}, {"path", request.path}, {"query", query},
                       {"body", QString::fromLatin1(request.body.toBase64())}, {"size", int(request.body.size())}};
    if (request.bearer) fields.insert("bearer", *request.bearer);
    co_return HttpReply{200, QStringLiteral("application/json"), QJsonDocument(fields).toJson(QJsonDocument::Compact)};
}

QJsonObject echoed(const LoopClient& client)
{
    return QJsonDocument::fromJson(client.body()).object();
}

struct Served {
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(9, 0), QTimeZone::systemTimeZone())};
    ClockTimers timers{clock};
    std::unique_ptr<HttpListener> listener;

    explicit Served(HttpListener::Route route = echo)
    {
        listener = std::make_unique<HttpListener>(std::move(route), timers.schedule());
        EXPECT_TRUE(listener->listen(QHostAddress::LocalHost, 0));
    }
    quint16 port() const { return listener->serverPort(); }
    bool waitOpen(int n)
    {
        return QTest::qWaitFor([&] { return listener->open() == n; }, 30000);
    }
};

}  // namespace

TEST(HttpListener, ARequestGetsTheFixedHeadAndIsClosed)
{
    Served served(&StatusServer::route);
    auto client = std::make_unique<LoopClient>(served.port());
    ASSERT_TRUE(client->send("GET /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    ASSERT_TRUE(client->waitClosed());
    EXPECT_EQ(client->got(), QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                                        "Cache-Control: no-store\r\nConnection: close\r\n\r\nnot found"));
    // The server reads on until the client closes too, so its reply is not cut off by a reset.
    EXPECT_EQ(served.listener->open(), 1);
    client.reset();
    EXPECT_TRUE(served.waitOpen(0));

    // One that never closes is let go after a while.
    LoopClient stays(served.port());
    ASSERT_TRUE(stays.send("GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(stays.waitClosed());
    EXPECT_EQ(served.listener->open(), 1);
    served.timers.advance(HttpConnection::lingerMs);
    EXPECT_TRUE(served.waitOpen(0));
}

TEST(HttpListener, OnlyPathsUnderTheInterfacesFolderReachThePhone)
{
    Served served(&StatusServer::route);
    const struct {
        const char* request;
        const char* reply;
    } cases[] = {
        // Without its slash the folder is just another unknown path.
        {"GET /olvek HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\n"},
        // With it, the phone interface answers, and a request without a token is unpaired.
        {"GET /olvek/ HTTP/1.1\r\n\r\n", "HTTP/1.1 401 Unauthorized\r\nContent-Type: application/json\r\n"},
        {"GET /olvek/hello HTTP/1.1\r\nAuthorization: Bearer nobody\r\n\r\n", "HTTP/1.1 401 Unauthorized\r\n"},
        // The status page's routes stay 404 while webStatus is off.
        {"GET /status.json HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
        {"POST / HTTP/1.1\r\n\r\n", "HTTP/1.1 404 Not Found\r\n"},
    };
    for (const auto& c : cases) {
        LoopClient client(served.port());
        ASSERT_TRUE(client.send(c.request)) << c.request;
        ASSERT_TRUE(client.waitClosed()) << c.request;
        EXPECT_TRUE(client.got().startsWith(c.reply)) << c.request << client.got().constData();
    }
}

TEST(HttpListener, TheHeadLimitClosesWithoutAReplyOnlyPastIt)
{
    Served served;
    QSignalSpy collected(served.listener.get(), &HttpListener::collected);
    {
        LoopClient client(served.port());
        ASSERT_TRUE(client.send(QByteArray(65536, 'a')));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !collected.isEmpty() && collected.last().at(0).toLongLong() == 65536; }, 30000));
        EXPECT_FALSE(client.drain());
        EXPECT_EQ(served.listener->open(), 1);
        // Still served: the blank line makes it a request.
        ASSERT_TRUE(client.send("\r\n\r\n"));
        ASSERT_TRUE(client.waitClosed());
        EXPECT_TRUE(client.got().startsWith("HTTP/1.1 200 OK\r\n"));
    }
    {
        LoopClient client(served.port());
        ASSERT_TRUE(client.send(QByteArray(65537, 'a')));
        ASSERT_TRUE(client.waitClosed());
        EXPECT_EQ(client.got(), QByteArray());
    }
}

TEST(HttpListener, AShortBodyIsWaitedForUntilTheClientHalfCloses)
{
    Served served;
    QSignalSpy collected(served.listener.get(), &HttpListener::collected);
    LoopClient client(served.port());
    const QByteArray head = "POST /up HTTP/1.1\r\nContent-Length: 10\r\n\r\n";
    ASSERT_TRUE(client.send(head + "abcd"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collected.isEmpty() && collected.last().at(0).toLongLong() == head.size() + 4; }, 30000));
    EXPECT_FALSE(client.drain());
    client.halfClose();
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(echoed(client).value("body").toString(), QString::fromLatin1(QByteArray("abcd").toBase64()));
}

TEST(HttpListener, ALengthOfTwentyFiveMillionIsAnsweredAtOnce)
{
    Served served;
    LoopClient client(served.port());
    ASSERT_TRUE(client.send("POST /big HTTP/1.1\r\nContent-Length: 25000000\r\n\r\nxyz"));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(echoed(client).value("size").toInt(), 3);
}

TEST(HttpListener, QueryAndBearerReachTheRouteParsed)
{
    Served served;
    LoopClient client(served.port());
    ASSERT_TRUE(client.send("GET /olvek/x%20y?a=1&a=2&flag HTTP/1.1\r\nauthorization: BEARER \t tok  \r\n\r\n"));
    ASSERT_TRUE(client.waitClosed());
    const QJsonObject fields = echoed(client);
    EXPECT_EQ(fields.value("path").toString(), "/olvek/x y");
    EXPECT_EQ(fields.value("query").toObject(), (QJsonObject{{"a", "1"}, {"flag", ""}}));
    EXPECT_EQ(fields.value("bearer").toString(), "tok");
}

TEST(HttpListener, BytesOfASecondRequestBecomeTheFirstOnesBody)
{
    Served served;
    LoopClient client(served.port());
    ASSERT_TRUE(client.send("GET /one HTTP/1.1\r\n\r\nGET /two HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(echoed(client).value("path").toString(), "/one");
    EXPECT_EQ(QByteArray::fromBase64(echoed(client).value("body").toString().toLatin1()), "GET /two HTTP/1.1\r\n\r\n");
    EXPECT_EQ(client.got().count("HTTP/1.1 200"), 1);
}

TEST(HttpListener, ASilentClientIsClosedAfterTheHeadDeadline)
{
    Served served;
    LoopClient client(served.port());
    ASSERT_TRUE(served.waitOpen(1));
    served.timers.advance(HttpConnection::headMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.drain());
    served.timers.advance(1);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
    EXPECT_EQ(served.listener->open(), 0);
}

TEST(HttpListener, ABodyGetsTimeByItsLength)
{
    EXPECT_EQ(HttpConnection::bodyMs(5), 10000);
    EXPECT_EQ(HttpConnection::bodyMs(64 * 1024 * 10), 20000);
    EXPECT_EQ(HttpConnection::bodyMs(HttpRequest::bodyLimit), 10000 + 381000);
    Served served;
    QSignalSpy collected(served.listener.get(), &HttpListener::collected);
    LoopClient client(served.port());
    ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collected.isEmpty(); }, 30000));
    // The head came in time, so its limit no longer holds.
    served.timers.advance(HttpConnection::headMs);
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.drain());
    served.timers.advance(HttpConnection::bodyMs(5) - HttpConnection::headMs);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
}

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

TEST(HttpListener, AStrangersLargePostsAreRefusedBeforeTheirBodiesAreRead)
{
    Served served(&StatusServer::route);
    served.listener->setGate(&StatusServer::admit);
    qint64 largestRequest = 0;
    qint64 mostBuffered = 0;
    QObject::connect(served.listener.get(), &HttpListener::collected, [&](qsizetype bytes) {
        largestRequest = std::max<qint64>(largestRequest, bytes);
        mostBuffered = std::max(mostBuffered, HttpConnection::buffered());
    });
    const qint64 rssBefore = residentKB();
    const QByteArray head = "POST /olvek/call/turn HTTP/1.1\r\nContent-Length: 24000000\r\n\r\n";
    const QByteArray piece(1024 * 1024, 'z');
    std::vector<std::unique_ptr<LoopClient>> posts;
    for (int i = 0; i < 30; ++i) {
        posts.push_back(std::make_unique<LoopClient>(served.port()));
        ASSERT_TRUE(posts.back()->send(head));
        // As much of the body as the socket takes while the answer comes.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            posts.back()->push(piece);
            return posts.back()->drain() || posts.back()->got().contains("\r\n\r\n");
        }, 30000));
        EXPECT_TRUE(posts.back()->got().startsWith("HTTP/1.1 401 Unauthorized\r\n")) << posts.back()->got().left(60).constData();
    }
    // Nothing past the head and one read was ever kept of any of them.
    EXPECT_LE(largestRequest, head.size() + 65536);
    EXPECT_LT(mostBuffered, 4 * 1024 * 1024);
    posts.clear();
    served.timers.advance(HttpConnection::lingerMs);
    ASSERT_TRUE(served.waitOpen(0));
    EXPECT_EQ(HttpConnection::buffered(), 0);
    std::printf("resident memory: %lld KB before, %lld KB after 30 posts; at most %lld bytes buffered\n",
                qlonglong(rssBefore), qlonglong(residentKB()), qlonglong(mostBuffered));
}

TEST(HttpListener, TheGateSaysHowMuchBodyIsRead)
{
    const auto gate = [](const HttpRequest& head) {
        if (head.bearer == QStringLiteral("good")) return HttpPass{HttpRequest::bodyLimit, true};
        if (head.path == QStringLiteral("/pair")) return HttpPass{16, false};
        return HttpPass{0, false};
    };
    struct Case {
        QByteArray request;
        int size;  // the body the route got
    };
    const QByteArray body(100000, 'b');
    const Case cases[] = {
        {"POST /up HTTP/1.1\r\nAuthorization: Bearer good\r\nContent-Length: 100000\r\n\r\n" + body, 100000},
        {"POST /up HTTP/1.1\r\nAuthorization: Bearer bad\r\nContent-Length: 100000\r\n\r\n" + body, 0},
        {"POST /up HTTP/1.1\r\nContent-Length: 3\r\n\r\nabc", 0},
        {"POST /pair HTTP/1.1\r\nContent-Length: 16\r\n\r\n0123456789abcdef", 16},
        {"POST /pair HTTP/1.1\r\nContent-Length: 17\r\n\r\n0123456789abcdefg", 0},
        // Without a length, what came with the head counts, up to what the gate allows.
        {"POST /pair HTTP/1.1\r\n\r\n0123456789abcdefghij", 16},
    };
    for (const Case& c : cases) {
        Served served;
        served.listener->setGate(gate);
        LoopClient client(served.port());
        ASSERT_TRUE(client.send(c.request));
        ASSERT_TRUE(client.waitClosed()) << c.request.left(60).constData();
        EXPECT_EQ(echoed(client).value("size").toInt(), c.size) << c.request.left(60).constData();
    }
}

TEST(HttpListener, BodiesOverAllConnectionsStayUnderTheBound)
{
    Served served;
    served.listener->setGate([](const HttpRequest&) { return HttpPass{HttpRequest::bodyLimit, true}; });
    const qint64 first = HttpRequest::bodyLimit - 1;
    LoopClient big(served.port());
    ASSERT_TRUE(big.send("POST /a HTTP/1.1\r\nContent-Length: " + QByteArray::number(first) + "\r\n\r\nx"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return HttpConnection::buffered() >= first; }, 30000));
    // The room the first one took is what the second one cannot have.
    const qint64 second = HttpConnection::maxBuffered - HttpConnection::buffered() + 1'000'000;
    LoopClient over(served.port());
    ASSERT_TRUE(over.send("POST /b HTTP/1.1\r\nContent-Length: " + QByteArray::number(second) + "\r\n\r\n"));
    ASSERT_TRUE(over.waitClosed());
    EXPECT_TRUE(over.got().startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << over.got().constData();
    big.halfClose();
    ASSERT_TRUE(big.waitClosed());
    EXPECT_EQ(echoed(big).value("size").toInt(), 1);
    served.timers.advance(HttpConnection::lingerMs);
    ASSERT_TRUE(served.waitOpen(0));
    EXPECT_EQ(HttpConnection::buffered(), 0);
}

#include "HttpListener_test.moc"
