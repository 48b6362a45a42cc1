// Requests through base/Http against a peer on 127.0.0.1.
#include "base/Http.h"

#include "support/LoopbackHttp.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <gtest/gtest.h>

namespace {

struct Outcome {
    bool done = false;
    std::optional<QByteArray> body;
};

QCoro::Task<> post(QNetworkAccessManager* network, QUrl url, Http::Limits limits, QPointer<QObject> scope, Outcome* out)
{
    auto asking = Http::post(network, QNetworkRequest(url), "{\"a\":1}", limits, scope);
    out->body = co_await asking;
    out->done = true;
}

bool settle(LoopbackHttp& peer, const Outcome& out)
{
    for (int i = 0; i < 2000 && !out.done; ++i) peer.waitForRequests(peer.requests.size() + 1, 10);
    return out.done;
}

}  // namespace

TEST(Http, BodiesAreReadUpToTheirBoundWhateverTheStatus)
{
    struct Case {
        int status;
        qsizetype size;
        bool read;
    };
    const Case cases[] = {{200, 1000, true}, {500, 10, true}, {200, 1001, false}, {200, 300000, false}};
    for (const Case& c : cases) {
        LoopbackHttp peer;
        QNetworkAccessManager network;
        peer.answer("/x", LoopbackHttp::Reply{c.status, QByteArray(c.size, 'b')});
        Outcome out;
        post(&network, QUrl(peer.base() + "/x"), Http::Limits{20000, 1000}, nullptr, &out);
        ASSERT_TRUE(settle(peer, out));
        EXPECT_EQ(out.body.has_value(), c.read) << c.size;
        if (c.read) {
            EXPECT_EQ(out.body->size(), c.size);
        }
        ASSERT_EQ(peer.requests.size(), 1);
        EXPECT_EQ(peer.requests[0].method, "POST");
        EXPECT_EQ(peer.requests[0].body, "{\"a\":1}");
    }
}

TEST(Http, AFailedOrCutTransferAnswersNothing)
{
    LoopbackHttp peer;
    QNetworkAccessManager network;
    peer.answer("/cut", LoopbackHttp::Reply{200, QByteArray(500, 'b'), 100});
    Outcome cut;
    post(&network, QUrl(peer.base() + "/cut"), Http::Limits{20000, 1000}, nullptr, &cut);
    ASSERT_TRUE(settle(peer, cut));
    EXPECT_EQ(cut.body, std::nullopt);

    // Nothing listens on a port the peer gave up.
    quint16 closed = 0;
    {
        LoopbackHttp gone;
        closed = gone.port();
    }
    Outcome refused;
    post(&network, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed)), Http::Limits{20000, 1000}, nullptr, &refused);
    ASSERT_TRUE(settle(peer, refused));
    EXPECT_EQ(refused.body, std::nullopt);
}

TEST(Http, ARequestEndsWithItsTimeLimitOrItsScope)
{
    LoopbackHttp peer;
    QNetworkAccessManager network;
    peer.answer("/held", std::nullopt);
    Outcome late;
    post(&network, QUrl(peer.base() + "/held"), Http::Limits{150, 1000}, nullptr, &late);
    ASSERT_TRUE(settle(peer, late));
    EXPECT_EQ(late.body, std::nullopt);

    // The flow's scope goes while the reply is out: it answers nothing at once.
    auto* scope = new QObject;
    Outcome dropped;
    post(&network, QUrl(peer.base() + "/held"), Http::Limits{60000, 1000}, QPointer<QObject>(scope), &dropped);
    ASSERT_TRUE(peer.waitForRequests(2));
    EXPECT_FALSE(dropped.done);
    delete scope;
    ASSERT_TRUE(settle(peer, dropped));
    EXPECT_EQ(dropped.body, std::nullopt);
}
