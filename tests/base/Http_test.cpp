// Requests through base/Http against a peer on 127.0.0.1.
#include "base/Http.h"

#include "support/LoopbackHttp.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Filled through a pointer by the coroutine below, so it has to outlive the request. An empty
// optional stands for no answer, which differs from an answer with an empty body; done tells
// whether either has been decided.
struct Outcome {
    bool done = false;
    std::optional<QByteArray> body;
};

// Callers drop the returned task, and the coroutine runs on without it. The url, limits and scope
// are taken by value so that they live in the coroutine across the wait; network and out are bare
// pointers that the caller keeps alive. done is set last, after the body is in place.
QCoro::Task<> post(QNetworkAccessManager* network, QUrl url, Http::Limits limits, QPointer<QObject> scope, Outcome* out)
{
    auto asking = Http::post(network, QNetworkRequest(url), "{\"a\":1}", limits, scope);
    out->body = co_await asking;
    out->done = true;
}

bool settle(LoopbackHttp& peer, const Outcome& out)
{
    // Asks for one request more than has come so far, so requests already there do not end the
    // wait at once. The number of rounds is bounded, so a request that never ends fails the test
    // instead of hanging it.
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
    // The limit given below is 1000 bytes and counts as allowed: 1000 is read, 1001 is not. A body
    // over the limit gives no answer at all instead of a shortened one, and a status of 500 does
    // not keep its body back.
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
        // The peer is new for each case, so exactly one request also shows that nothing was sent
        // twice.
        ASSERT_EQ(peer.requests.size(), 1);
        EXPECT_EQ(peer.requests[0].method, "POST");
        EXPECT_EQ(peer.requests[0].body, "{\"a\":1}");
    }
}

TEST(Http, AFailedOrCutTransferAnswersNothing)
{
    LoopbackHttp peer;
    QNetworkAccessManager network;
    // The last number makes the peer break off after 100 of the 500 bytes. What did arrive is not
    // handed over as if it were a whole body.
    peer.answer("/cut", LoopbackHttp::Reply{200, QByteArray(500, 'b'), 100});
    Outcome cut;
    post(&network, QUrl(peer.base() + "/cut"), Http::Limits{20000, 1000}, nullptr, &cut);
    ASSERT_TRUE(settle(peer, cut));
    EXPECT_EQ(cut.body, std::nullopt);

    // A port held bound but never listened on refuses, and no other test can take it
    // meanwhile, as it could a port given back.
    const int held = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(held, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in address is still 0, so the system picks a free one, and getsockname below reads
    // back which it was.
    ASSERT_EQ(::bind(held, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::getsockname(held, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const quint16 closed = ntohs(address.sin_port);
    Outcome refused;
    post(&network, QUrl(QStringLiteral("http://127.0.0.1:%1/x").arg(closed)), Http::Limits{20000, 1000}, nullptr, &refused);
    // The result is kept and checked only after the socket is closed, because a failing ASSERT
    // returns from the test at once and would leave the socket open.
    const bool settled = settle(peer, refused);
    ::close(held);
    ASSERT_TRUE(settled);
    EXPECT_EQ(refused.body, std::nullopt);
}

TEST(Http, ARequestEndsWithItsTimeLimitOrItsScope)
{
    LoopbackHttp peer;
    QNetworkAccessManager network;
    // An empty reply means that the peer takes the request and never answers it, so only the time
    // limit or the scope can end it.
    peer.answer("/held", std::nullopt);
    Outcome late;
    post(&network, QUrl(peer.base() + "/held"), Http::Limits{150, 1000}, nullptr, &late);
    ASSERT_TRUE(settle(peer, late));
    EXPECT_EQ(late.body, std::nullopt);

    // The flow's scope goes while the reply is out: it answers nothing at once.
    auto* scope = new QObject;
    Outcome dropped;
    // The time limit is far larger here than the 150 above, so that the end seen below comes from
    // the scope and not from the clock.
    post(&network, QUrl(peer.base() + "/held"), Http::Limits{60000, 1000}, QPointer<QObject>(scope), &dropped);
    // The first request is the one that ran late, the second is this one. Waiting for it makes
    // sure the scope goes while the request is out, not before it was sent.
    ASSERT_TRUE(peer.waitForRequests(2));
    EXPECT_FALSE(dropped.done);
    delete scope;
    ASSERT_TRUE(settle(peer, dropped));
    EXPECT_EQ(dropped.body, std::nullopt);
}

namespace {

struct Download {
    bool done = false;
    Http::Saved saved;
    QList<qint64> progress;
};

// Works like post above, with a progress callback that also writes through out; the Download
// therefore has to live until done is set.
QCoro::Task<> fetch(QNetworkAccessManager* network, QUrl url, QString path, Http::Limits limits, QPointer<QObject> scope,
                    Download* out)
{
    out->saved = co_await Http::download(network, QNetworkRequest(url), path, limits,
                                         [out](qint64 bytes) { out->progress << bytes; }, scope);
    out->done = true;
}

}  // namespace

TEST(HttpDownload, TheBodyIsStreamedIntoTheFileOrNoFileIsLeft)
{
    struct Case {
        const char* name;
        LoopbackHttp::Reply reply;
        qint64 maxBytes;
        bool ok;
        QString error;  // how the error starts
    };
    // Each failing case breaks at another point: the connection, the status, the size. Unlike
    // post, a download treats 404 as a failure even though a body came with it.
    const Case cases[] = {
        {"whole", {200, QByteArray(200000, 'k')}, 1000000, true, ""},
        {"cut", {200, QByteArray(500, 'k'), 100}, 1000000, false, "Connection closed"},
        {"missing", {404, "no"}, 1000000, false, "HTTP status 404"},
        {"too long", {200, QByteArray(200000, 'k')}, 1000, false, "more than 1000 bytes"},
    };
    for (const Case& c : cases) {
        LoopbackHttp peer;
        QNetworkAccessManager network;
        QTemporaryDir dir;
        peer.answer("/f", c.reply);
        const QString path = dir.filePath("f.part");
        Download out;
        fetch(&network, QUrl(peer.base() + "/f"), path, Http::Limits{20000, c.maxBytes}, nullptr, &out);
        // Only one request ever comes, so waiting for a second keeps the loop turning until the
        // download is done or the rounds run out.
        for (int i = 0; i < 2000 && !out.done; ++i) peer.waitForRequests(2, 10);
        ASSERT_TRUE(out.done) << c.name;
        EXPECT_EQ(out.saved.ok, c.ok) << c.name;
        if (c.ok) EXPECT_TRUE(out.saved.error.isEmpty()) << c.name;
        else EXPECT_TRUE(out.saved.error.startsWith(c.error)) << c.name << ": " << out.saved.error.toStdString();
        // The file is there exactly when the download succeeded, so whatever was written before a
        // cut or before the size limit has to be removed again.
        EXPECT_EQ(QFileInfo::exists(path), c.ok) << c.name;
        if (c.ok) {
            EXPECT_EQ(QFile(path).size(), c.reply.body.size());
            ASSERT_FALSE(out.progress.isEmpty());
            // Progress reports the running total and not the size of each piece, so the last
            // report equals the whole body.
            EXPECT_EQ(out.progress.last(), c.reply.body.size());
        }
    }
}

TEST(HttpDownload, AnUnwritableFileOrAGoneScopeEndsIt)
{
    LoopbackHttp peer;
    QNetworkAccessManager network;
    QTemporaryDir dir;
    Download unwritable;
    fetch(&network, QUrl(peer.base() + "/f"), dir.filePath("no/such/folder/f"), Http::Limits{}, nullptr, &unwritable);
    // Checked without any waiting: a coroutine runs at once up to its first real suspension, and
    // the file is opened before the request is made, so a failure to open it ends everything
    // within the call and the peer hears nothing.
    ASSERT_TRUE(unwritable.done);
    EXPECT_FALSE(unwritable.saved.ok);
    EXPECT_TRUE(unwritable.saved.writeError.has_value());
    EXPECT_TRUE(peer.requests.isEmpty());

    peer.answer("/held", std::nullopt);
    auto* scope = new QObject;
    Download dropped;
    const QString path = dir.filePath("held.part");
    fetch(&network, QUrl(peer.base() + "/held"), path, Http::Limits{}, QPointer<QObject>(scope), &dropped);
    // The unwritable download sent nothing, so the first request to arrive is this one.
    ASSERT_TRUE(peer.waitForRequests(1));
    delete scope;
    for (int i = 0; i < 500 && !dropped.done; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(dropped.done);
    EXPECT_FALSE(dropped.saved.ok);
    EXPECT_FALSE(QFileInfo::exists(path));
}

// A ticket is true only while its flow is the current one and its owner lives. The tickets are
// const and still change their answer, so each asks for the present state instead of keeping a
// result from the time it was made.
TEST(HttpFlows, ALaterFlowOrTheOwnersEndSupersedesATicket)
{
    auto* owner = new QObject;
    Http::Flows flows;
    const Http::Flows::Ticket first = flows.begin(owner);
    EXPECT_TRUE(first);
    const Http::Flows::Ticket second = flows.begin(owner);
    EXPECT_FALSE(first);
    EXPECT_TRUE(second);
    flows.cancel();
    EXPECT_FALSE(second);
    const Http::Flows::Ticket third = flows.begin(owner);
    EXPECT_TRUE(third);
    delete owner;
    EXPECT_FALSE(third);
}

TEST(Http, AnOwnerHasOneManagerOfItsOwn)
{
    QObject a, b;
    EXPECT_EQ(Http::manager(&a), Http::manager(&a));
    EXPECT_NE(Http::manager(&a), Http::manager(&b));
    // As a child of its owner the manager is deleted along with it, so callers must not delete it
    // or use it after the owner is gone.
    EXPECT_EQ(Http::manager(&a)->parent(), &a);
}
