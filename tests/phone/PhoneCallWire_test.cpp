// A whole call as the phone makes it: HTTP on 127.0.0.1 through the phone
// interface, with the bench's call as its call side.
#include "LoopClient.h"
#include "PhoneCallBench.h"

#include "FakeComputerName.h"
#include "app/Features.h"
#include "phone/HttpListener.h"
#include "phone/Olvek.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Runs one call from greeting to hang-up over real loopback HTTP, so that routing, the bearer
// check and the call logic are exercised together. The fixture joins the bench's call to an Olvek,
// pairs to obtain a token, then puts a listener in front of the same request handler. The test
// sends requests through it and follows the returned turn ids into poll and audio requests, while
// reading the bench directly for state that HTTP does not show.
struct Wire {
    CallBench bench;
    FakeComputerName name{QStringLiteral("Studio")};
    std::unique_ptr<Olvek> olvek = std::make_unique<Olvek>(TestHome::dataFolder() + QStringLiteral("/olvek-wire"));
    std::unique_ptr<HttpListener> listener;
    QString token;

    Wire()
    {
        PhoneSides sides = PhoneSides::off();
        sides.call = bench.call.get();
        olvek->setSides(sides);
        Features::set(Feature::phone, true);
        olvek->pairing().newCode();
        // Pairing goes straight to the handler with no bearer, since the token exists only once
        // this reply is parsed. It must follow newCode(), whose value it sends back.
        const HttpReply paired = QCoro::waitFor(olvek->requests().handle("POST", "/olvek/pair", {}, std::nullopt,
                                                             ("{\"code\":\"" + olvek->pairing().code()->value + "\"}").toUtf8()));
        token = QJsonDocument::fromJson(paired.body).object()["token"].toString();
        listener = std::make_unique<HttpListener>(
            [this](HttpRequest r) { return olvek->requests().handle(r.method, r.path, r.query, r.bearer, r.body); },
            bench.timers.schedule());
        // Port 0 lets the system pick a free port, which send() reads back through serverPort().
        EXPECT_TRUE(listener->listen(QHostAddress::LocalHost, 0));
    }
    // The feature switch is set statically and outlives this object, so it is turned off here;
    // this also runs when a failed ASSERT leaves the test early.
    ~Wire() { Features::set(Feature::phone, false); }

    struct Reply {
        int status = 0;
        QByteArray body;
        QJsonObject object() const { return QJsonDocument::fromJson(body).object(); }
    };
    Reply send(const QString& method, const QString& target, const QByteArray& body = {})
    {
        LoopClient client(listener->serverPort());
        const QByteArray request = method.toUtf8() + ' ' + target.toUtf8() + " HTTP/1.1\r\nAuthorization: Bearer " +
                                   token.toUtf8() + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
        EXPECT_TRUE(client.send(request));
        // The reply is read only after the connection closes, so each request needs a new client.
        EXPECT_TRUE(client.waitClosed());
        const QByteArray got = client.got();
        Reply reply;
        // "HTTP/1.1 " is nine characters, so in "HTTP/1.1 409 ..." the code is at 9 to 11. An
        // empty reply gives status 0.
        reply.status = got.mid(9, 3).toInt();
        reply.body = client.body();
        return reply;
    }
};

}  // namespace

TEST(PhoneCallWire, AWholeCall)
{
    Wire w;
    QTemporaryDir gates;
    const QString gate = gates.path() + "/open";
    // The gate file does not exist yet. Creating it too early would let the turn finish before the
    // busy check below.
    w.bench.root.script("live", QJsonObject{{"gate", gate}, {"deltas", QJsonArray{"It's sunny. ", "Bye for now! [[END_CALL]]"}}});

    // The call opens with the greeting, a turn like any other.
    const Wire::Reply start = w.send("POST", "/olvek/call/start");
    ASSERT_EQ(start.status, 200) << start.body.constData();
    const QString greet = start.object()["turn"].toString();
    EXPECT_TRUE(QRegularExpression("^[0-9A-F-]{36}$").match(greet).hasMatch());
    EXPECT_EQ(w.bench.keep.held.size(), 1);
    const QJsonObject greeting = w.send("GET", "/olvek/call/poll?turn=" + greet).object();
    EXPECT_TRUE(greeting["done"].toBool());
    const QString clip = greeting["audio"].toArray().at(0).toString();
    const Wire::Reply audio = w.send("GET", "/olvek/call/audio/" + clip);
    EXPECT_EQ(audio.status, 200);
    EXPECT_TRUE(audio.body.startsWith("RIFFHi Anna, "));

    const Wire::Reply turn = w.send("POST", "/olvek/call/turn", R"({"text":"That's all, thanks"})");
    ASSERT_EQ(turn.status, 200) << turn.body.constData();
    const QString id = turn.object()["turn"].toString();
    EXPECT_EQ(turn.object()["merged"].toBool(), false);

    const Wire::Reply busy = w.send("POST", "/olvek/call/turn", R"({"text":"hello?"})");
    EXPECT_EQ(busy.status, 409) << busy.body.constData();
    EXPECT_EQ(busy.object(), (QJsonObject{{"error", "busy"}}));

    // Creating the file is enough to open the gate; nothing is written to it.
    QFile open(gate);
    ASSERT_TRUE(open.open(QIODevice::WriteOnly));
    ASSERT_TRUE(w.bench.done(id));
    const QJsonObject reply = w.send("GET", "/olvek/call/poll?turn=" + id + "&from=0&wait=1").object();
    // The end marker is missing from the sentences and shows up only as the "end" flag.
    EXPECT_EQ(reply["sentences"].toArray(), (QJsonArray{"It's sunny.", "Bye for now!"}));
    EXPECT_TRUE(reply["done"].toBool());
    EXPECT_TRUE(reply["end"].toBool());

    EXPECT_EQ(w.send("POST", "/olvek/call/end").object(), (QJsonObject{{"ok", true}}));
    EXPECT_TRUE(w.bench.keep.held.isEmpty());
    EXPECT_EQ(w.bench.state().awake, 0u);
    const QStringList trace = CallBench::trace();
    EXPECT_EQ(trace.first(), "mac   call started (Olvek)");
    EXPECT_EQ(trace.last(), "mac   call ended (Olvek)");
    EXPECT_EQ(w.send("GET", "/olvek/call/nothing").status, 404);
}
