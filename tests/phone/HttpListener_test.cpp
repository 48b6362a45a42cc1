// The local server's sockets, with real clients on 127.0.0.1: what a connection
// must send before it is answered, and when it is closed without a reply.
#include "phone/HttpListener.h"
#include "phone/StatusServer.h"
#include "support/ClockTimers.h"
#include "support/LogLines.h"

#include "LoopClient.h"

#include <QTimeZone>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace {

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
    served.timers.advance(HttpListener::lingerMs);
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

TEST(HttpListener, ASilentClientIsClosedAfterThirtySeconds)
{
    Served served;
    LoopClient client(served.port());
    ASSERT_TRUE(served.waitOpen(1));
    served.timers.advance(29999);
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.drain());
    served.timers.advance(1);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
    EXPECT_EQ(served.listener->open(), 0);
}

TEST(HttpListener, ABodyNotSentWithinTwoMinutesIsDropped)
{
    Served served;
    QSignalSpy collected(served.listener.get(), &HttpListener::collected);
    LoopClient client(served.port());
    ASSERT_TRUE(client.send("POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nab"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collected.isEmpty(); }, 30000));
    // The head came in time, so its limit no longer holds.
    served.timers.advance(30000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.drain());
    served.timers.advance(120000);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
}

TEST(HttpListener, AtMostThirtyTwoConnectionsAreServed)
{
    Served served;
    std::vector<std::unique_ptr<LoopClient>> clients;
    for (int i = 0; i < HttpListener::maxConnections; ++i) clients.push_back(std::make_unique<LoopClient>(served.port()));
    ASSERT_TRUE(served.waitOpen(HttpListener::maxConnections));
    LoopClient extra(served.port());
    ASSERT_TRUE(extra.waitClosed());
    EXPECT_EQ(extra.got(), QByteArray());
    EXPECT_EQ(served.listener->open(), HttpListener::maxConnections);
    // One that ends makes room for the next.
    clients.front().reset();
    ASSERT_TRUE(served.waitOpen(HttpListener::maxConnections - 1));
    LoopClient next(served.port());
    ASSERT_TRUE(next.send("GET /n HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(next.waitClosed());
    EXPECT_TRUE(next.got().startsWith("HTTP/1.1 200 OK"));
}
