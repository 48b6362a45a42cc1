// Bytes as a client might send them to the local server: collected, scanned for
// the end of the head and the body's length, and parsed into request fields,
// in every state the connection can be in when they arrive. Every few inputs
// also go to a real listener on 127.0.0.1 behind the status server's gate, in
// pieces, with the head and body deadlines fired by hand: whatever came, the
// connection ends and gives back every byte it held.
#include "Target.h"

#include "phone/HttpAdmission.h"
#include "phone/HttpConnection.h"
#include "phone/HttpListener.h"
#include "phone/HttpRequest.h"
#include "phone/Olvek.h"
#include "phone/StatusServer.h"
#include "base/Json.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace {

namespace {

struct Deadline {
    QPointer<QObject> handle;
    std::function<void()> then;
};
QList<Deadline> deadlines;
std::unique_ptr<HttpListener> listener;
int served = 0;
// A paired phone's token, put where an input says KNOWN-TOKEN, so the bodies of
// a known client (read whole, never making way) are reached too.
QByteArray knownToken;

// Deadlines wait until the input has been sent, then all fire at once.
Later::Schedule byHand()
{
    return [](int, std::function<void()> then) {
        auto handle = std::make_unique<QObject>();
        deadlines.append({handle.get(), std::move(then)});
        return handle;
    };
}

void fireDeadlines()
{
    const QList<Deadline> due = std::exchange(deadlines, {});
    for (const Deadline& d : due)
        if (d.handle) d.then();
}

void settle(int rounds)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void throughListener(const QByteArray& input)
{
    const QByteArray sent = QByteArray(input).replace("KNOWN-TOKEN", knownToken);
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, listener->serverPort());
    if (!client.waitForConnected(2000)) return;
    // Cut where the input says: a head may arrive whole or split anywhere.
    const qsizetype cut = sent.isEmpty() ? 0 : qsizetype(quint8(sent.back())) * sent.size() / 256;
    for (const QByteArray& piece : {sent.left(cut), sent.mid(cut)}) {
        if (piece.isEmpty()) continue;
        client.write(piece);
        client.flush();
        settle(4);
    }
    if (!sent.isEmpty() && (quint8(sent.front()) & 1)) {
        client.disconnectFromHost();  // the peer is done: whatever is there is the request
        settle(4);
    }
    for (int round = 0; round < 8 && listener->open() > 0; ++round) {
        fireDeadlines();
        settle(4);
    }
    const QByteArray reply = client.readAll();
    if (!reply.isEmpty() && !reply.startsWith("HTTP/1.1 ")) __builtin_trap();
    client.abort();
    settle(2);
    // Every deadline was reached and every connection has ended, holding nothing.
    if (listener->open() != 0 || HttpConnection::buffered() != 0) __builtin_trap();
}

}  // namespace

void setUp()
{
    listener = std::make_unique<HttpListener>(
        [](HttpRequest request) -> QCoro::Task<HttpReply> {
            co_return HttpReply{200, QStringLiteral("text/plain"), QByteArray::number(request.body.size())};
        },
        byHand());
    listener->setGate(&StatusServer::admit);
    if (!listener->listen(QHostAddress::LocalHost, 0)) __builtin_trap();
    Olvek& olvek = Olvek::shared();
    olvek.pairing().newCode();
    const HttpReply paired = QCoro::waitFor(olvek.requests().handle(QStringLiteral("POST"), QStringLiteral("/olvek/pair"), {}, std::nullopt,
                                                         "{\"code\":\"" + olvek.pairing().code()->value.toUtf8() + "\"}"));
    knownToken = Json::parseObject(paired.body).value_or(QJsonObject()).value(QStringLiteral("token")).toString().toUtf8();
    if (knownToken.isEmpty()) __builtin_trap();
}

void tearDown()
{
    listener.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void one(const QByteArray& input)
{
    for (const bool peerDone : {false, true})
        for (const bool failed : {false, true}) {
            const HttpRequest::Scan scan = HttpRequest::scan(input, peerDone, failed);
            if (scan.what != HttpRequest::Scan::answer) continue;
            const HttpRequest request = HttpRequest::parse(scan.head, scan.body);
            (void)request.query.value(request.path);
            // What the connection does next from the head alone: the body bound and its deadline.
            const qint64 length = HttpRequest::contentLength(scan.head);
            const qsizetype headBytes = input.size() - scan.body.size();
            for (const qint64 allowed : {qint64(0), qint64(64 * 1024), HttpRequest::bodyLimit})
                for (const qint64 room : {HttpConnection::maxBuffered, qint64(input.size()), qint64(0)}) {
                    const HttpRequest::Plan plan = HttpRequest::plan(length, allowed, headBytes, scan.body.size(), peerDone, room);
                    if (plan.what == HttpRequest::Plan::read) (void)HttpConnection::bodyMs(plan.length);
                    if (plan.keep > scan.body.size() || plan.keep > std::max<qint64>(0, allowed)) __builtin_trap();
                    if (plan.what == HttpRequest::Plan::read && (plan.length > allowed || headBytes + plan.length > room))
                        __builtin_trap();
                }
        }
    // The head alone, whatever it holds, as the parser sees a head that is not UTF-8.
    const QString head = QString::fromUtf8(input);
    (void)HttpRequest::contentLength(head);
    (void)HttpRequest::parse(head, {});
    (void)HttpReply{int(input.size()) - 200, head, input}.bytes();
    if (++served % 16 == 0) throughListener(input);
}

QList<QByteArray> seeds()
{
    return {
        "GET / HTTP/1.1\r\nHost: x\r\n\r\n",
        "GET /olvek/hello HTTP/1.1\r\nAuthorization: Bearer abc\r\n\r\n",
        "POST /olvek/pair HTTP/1.1\r\nContent-Length: 14\r\n\r\n{\"code\":\"ab\"}",
        "POST /olvek/push?a=1&a=2&flag HTTP/1.1\r\ncontent-length:  4 \r\nauthorization: BEARER  t  \r\n\r\nbody",
        "GET http://localhost:8787/olvek/mirel%2Favatar.png?x=%41%42 HTTP/1.1\r\n\r\n",
        "DELETE /olvek/device HTTP/1.0\r\nAuthorization: Basic zz\r\nAuthorization: Bearer later\r\n\r\n",
        "GET /%zz?%=%&&= HTTP/1.1\r\nContent-Length: -5\r\n\r\n",
        "POST / HTTP/1.1\r\nContent-Length: 25000000\r\n\r\nxx",
        "POST / HTTP/1.1\r\nContent-Length:\r\n\r\n",
        "\r\n\r\n",
        "GET\r\n\r\n",
        "GET /a#frag?b=c HTTP/1.1\r\n\r\n",
        "POST /olvek/call/turn HTTP/1.1\r\nContent-Length: 24000000\r\n\r\nRIFF",
        "POST /olvek/pair HTTP/1.1\r\nContent-Length: 65537\r\n\r\n{",
        "POST /olvek/push HTTP/1.1\r\nAuthorization: Bearer KNOWN-TOKEN\r\nContent-Length: 30\r\n\r\n{\"token\":\"ab\",\"env\":\"x\"}",
        "POST /olvek/call/turn HTTP/1.1\r\nAuthorization: Bearer KNOWN-TOKEN\r\nContent-Length: 200000\r\n\r\nRIFF",
    };
}

QList<QByteArray> words()
{
    return {"\r\n\r\n", "\r\n", "GET ", "POST ", " HTTP/1.1", "Content-Length: ", "content-length:", "Authorization: ",
            "Bearer ", "bearer\t", "/olvek/", "?", "&", "=", "%", "%2", "%C3%A9", "%ff", "+", "#", "://", "http",
            "24999999", "25000000", "99999999999999999999", "+7", "-", "KNOWN-TOKEN"};
}

}  // namespace

const RegisteredTarget registered{Target{"http", setUp, one, tearDown, seeds, words}};
