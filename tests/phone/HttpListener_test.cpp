// The local server's sockets, with real clients on 127.0.0.1: what a connection
// must send before it is answered, and when it is closed without a reply.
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

TEST(HttpListener, ARequestGetsTheFixedHeadAndIsClosed)
{
    Served served(&StatusServer::route);
    auto client = std::make_unique<LoopClient>(served.port());
    ASSERT_TRUE(client->send("GET /nothing HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    ASSERT_TRUE(client->waitClosed());
    // The whole reply is compared byte for byte, so a header added, dropped or moved fails here.
    // The length 9 is that of "not found".
    EXPECT_EQ(client->got(), QByteArray("HTTP/1.1 404 Not Found\r\nContent-Type: text/plain\r\nContent-Length: 9\r\n"
                                        "Cache-Control: no-store\r\nConnection: close\r\n\r\nnot found"));
    // The server reads on until the client closes too, so its reply is not cut off by a reset.
    EXPECT_EQ(served.listener->open(), 1);
    // Destroying the client closes its socket, and that alone must free the place: the fake clock
    // has not moved yet.
    client.reset();
    EXPECT_TRUE(served.waitOpen(0));

    // One that never closes is let go after a while.
    LoopClient stays(served.port());
    ASSERT_TRUE(stays.send("GET / HTTP/1.1\r\n\r\n"));
    ASSERT_TRUE(stays.waitClosed());
    EXPECT_EQ(served.listener->open(), 1);
    // This client's socket stays open until the test ends, so only the linger time running out can
    // bring the count to zero.
    served.timers.advance(HttpConnection::lingerMs);
    EXPECT_TRUE(served.waitOpen(0));
}

TEST(HttpListener, OnlyPathsUnderTheInterfacesFolderReachThePhone)
{
    Served served(&StatusServer::route);
    // Replies are compared by their beginning. Where two parts of the server could both answer,
    // the expected text runs on to the content type: plain text for an unknown path, JSON from the
    // phone interface.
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
    // The signal carries how many bytes a connection has gathered. Waiting for it shows that the
    // server has read everything sent, so silence after it means the server chose to wait, not
    // that the bytes were still on their way.
    QSignalSpy collected(served.listener.get(), &HttpListener::collected);
    {
        LoopClient client(served.port());
        // Without a blank line, 65,536 bytes are the most that is still waited on. The four bytes
        // sent later bring the total to 65,540, yet it is answered, because the head before the
        // blank line is no longer than the limit.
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
    // Ten bytes are promised and four have been read, so six are missing when the test checks that
    // no reply has come.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !collected.isEmpty() && collected.last().at(0).toLongLong() == head.size() + 4; }, 30000));
    EXPECT_FALSE(client.drain());
    // A half-close ends only the client's sending. It can still receive, so the reply to the short
    // body reaches it.
    client.halfClose();
    ASSERT_TRUE(client.waitClosed());
    // The echoed reply carries the body in base64, so the expected four bytes are encoded the same
    // way before comparing.
    EXPECT_EQ(echoed(client).value("body").toString(), QString::fromLatin1(QByteArray("abcd").toBase64()));
}

TEST(HttpListener, ALengthOfTwentyFiveMillionIsAnsweredAtOnce)
{
    Served served;
    LoopClient client(served.port());
    // The client sends three bytes of the promised body, then neither adds to them nor
    // half-closes. A server that waited for the declared length would not answer, as the fake
    // clock stands still too.
    ASSERT_TRUE(client.send("POST /big HTTP/1.1\r\nContent-Length: 25000000\r\n\r\nxyz"));
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(echoed(client).value("size").toInt(), 3);
}

TEST(HttpListener, QueryAndBearerReachTheRouteParsed)
{
    Served served;
    LoopClient client(served.port());
    // One request covers several rules: %20 is decoded in the path, the first of two equal keys
    // wins, a key without a value gets an empty one, and header name and scheme match in any case.
    // Blanks and tabs around the token are dropped.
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
    // No length is declared, so all that came after the first blank line counts as body. The count
    // of status lines at the end shows that the second request got no reply of its own.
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
    // The connection must be in before the clock moves, or the time that passes would not count
    // towards its deadline.
    ASSERT_TRUE(served.waitOpen(1));
    // One millisecond short of the deadline nothing may happen, and the last millisecond must
    // close it. Events are processed in between so that a close that came too early would be seen.
    served.timers.advance(HttpConnection::headMs - 1);
    QCoreApplication::processEvents();
    EXPECT_FALSE(client.drain());
    served.timers.advance(1);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
    // With no reply sent there is no linger: the place is free without the clock moving further.
    EXPECT_EQ(served.listener->open(), 0);
}

TEST(HttpListener, ABodyGetsTimeByItsLength)
{
    // The three values fit ten seconds plus one for each full 64 KiB: 5 bytes add nothing, and
    // 655,360 bytes are ten such pieces and add ten seconds.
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
    // The clock stood still while the head came in, so this step brings the time since then to
    // exactly 10,000 ms. It needs the head's limit to be shorter than the body's.
    served.timers.advance(HttpConnection::bodyMs(5) - HttpConnection::headMs);
    ASSERT_TRUE(client.waitClosed());
    EXPECT_EQ(client.got(), QByteArray());
}

TEST(HttpListener, AStrangersLargePostsAreRefusedBeforeTheirBodiesAreRead)
{
    Served served(&StatusServer::route);
    served.listener->setGate(&StatusServer::admit);
    qint64 largestRequest = 0;
    qint64 mostBuffered = 0;
    // Peaks are noted at each signal, since a buffer may be gone again by the time the test looks.
    // The buffered figure covers all connections together, not just the one that signalled.
    QObject::connect(served.listener.get(), &HttpListener::collected, [&](qsizetype bytes) {
        largestRequest = std::max<qint64>(largestRequest, bytes);
        mostBuffered = std::max(mostBuffered, HttpConnection::buffered());
    });
    const qint64 rssBefore = residentKB();
    // A length of 24,000,000 is one the server would wait for if the gate allowed it, so an early
    // answer can only be the gate's refusal.
    const QByteArray head = "POST /olvek/call/turn HTTP/1.1\r\nContent-Length: 24000000\r\n\r\n";
    const QByteArray piece(1024 * 1024, 'z');
    std::vector<std::unique_ptr<LoopClient>> posts;
    for (int i = 0; i < 30; ++i) {
        posts.push_back(std::make_unique<LoopClient>(served.port()));
        ASSERT_TRUE(posts.back()->send(head));
        // As much of the body as the socket takes while the answer comes.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // The result of the push is ignored, because the socket may be full. The loop ends
            // once the connection closes or a complete reply head has come.
            posts.back()->push(piece);
            return posts.back()->drain() || posts.back()->got().contains("\r\n\r\n");
        }, 30000));
        EXPECT_TRUE(posts.back()->got().startsWith("HTTP/1.1 401 Unauthorized\r\n")) << posts.back()->got().left(60).constData();
    }
    // Nothing past the head and one read was ever kept of any of them.
    EXPECT_LE(largestRequest, head.size() + 65536);
    // The thirty posts declare 720 million bytes between them and their clients all stay
    // connected, yet the total kept must stay under 4 MiB.
    EXPECT_LT(mostBuffered, 4 * 1024 * 1024);
    // The clients go first, then the linger time passes, and only when no connection is open is
    // the count checked for bytes left behind.
    posts.clear();
    served.timers.advance(HttpConnection::lingerMs);
    ASSERT_TRUE(served.waitOpen(0));
    EXPECT_EQ(HttpConnection::buffered(), 0);
    std::printf("resident memory: %lld KB before, %lld KB after 30 posts; at most %lld bytes buffered\n",
                qlonglong(rssBefore), qlonglong(residentKB()), qlonglong(mostBuffered));
}

TEST(HttpListener, TheGateSaysHowMuchBodyIsRead)
{
    // The token is looked at before the path, so a paired client gets the full limit even on the
    // pairing path.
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
    // A declared length over the allowance gives the route an empty body, not a shortened one: 17
    // against 16 yields 0. Without a declared length the 20 bytes that came are cut to 16.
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
    // Everyone gets the full body limit, so the refusal below can only come from the bound shared
    // by all connections.
    served.listener->setGate([](const HttpRequest&) { return HttpPass{HttpRequest::bodyLimit, true}; });
    const qint64 first = HttpRequest::bodyLimit - 1;
    LoopClient big(served.port());
    ASSERT_TRUE(big.send("POST /a HTTP/1.1\r\nContent-Length: " + QByteArray::number(first) + "\r\n\r\nx"));
    // Only one body byte was sent, yet the count reaches the whole declared length: room is set
    // aside by what is promised, not by what has arrived.
    ASSERT_TRUE(QTest::qWaitFor([&] { return HttpConnection::buffered() >= first; }, 30000));
    // The room the first one took is what the second one cannot have.
    const qint64 second = HttpConnection::maxBuffered - HttpConnection::buffered() + 1'000'000;
    LoopClient over(served.port());
    // Not one byte of this body is sent, so the 503 rests on the declared length alone.
    ASSERT_TRUE(over.send("POST /b HTTP/1.1\r\nContent-Length: " + QByteArray::number(second) + "\r\n\r\n"));
    ASSERT_TRUE(over.waitClosed());
    EXPECT_TRUE(over.got().startsWith("HTTP/1.1 503 Service Unavailable\r\n")) << over.got().constData();
    big.halfClose();
    ASSERT_TRUE(big.waitClosed());
    EXPECT_EQ(echoed(big).value("size").toInt(), 1);
    served.timers.advance(HttpConnection::lingerMs);
    ASSERT_TRUE(served.waitOpen(0));
    // The count is shared by the whole process, so room not given back here would be missing for
    // later connections.
    EXPECT_EQ(HttpConnection::buffered(), 0);
}
