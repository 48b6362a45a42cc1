/*
 * Opens and closes HTTP listeners to match two feature switches, and answers what arrives on them.
 * check() decides: it runs from the event loop after construction and again on a feature change,
 * then calls start() or stop(), which both do nothing when already in the wanted state. For a
 * request, admit() judges the head and sets how much body may follow, and route() makes the reply;
 * both are static and keep no state here. testServe() makes a listener with the same two functions
 * but outside m_listeners, so stop() leaves it alone.
 */
#include "phone/StatusServer.h"

#include "app/Features.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "phone/Olvek.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QNetworkInterface>
#include <QTimer>
#include <cstdio>

namespace {

QPointer<HttpListener>& testListener()
{
    static QPointer<HttpListener> listener;
    return listener;
}

}  // namespace

StatusServer& StatusServer::shared()
{
    return Owner::current().get<StatusServer>([] { return new StatusServer(); });
}

StatusServer::StatusServer(Later::Schedule schedule, QObject* parent) : QObject(parent), m_schedule(std::move(schedule))
{
    // Runs after the constructor has returned, so a caller can still connect to addressesChanged
    // before the first start.
    QTimer::singleShot(0, this, &StatusServer::check);
    connect(&Features::shared(), &Features::changedNote, this, &StatusServer::check);
}

StatusServer::~StatusServer()
{
    for (const QPointer<HttpListener>& listener : std::as_const(m_listeners)) delete listener.data();
}

void StatusServer::check()
{
    if (Features::on(Feature::webStatus) || Features::on(Feature::phone)) start();
    else stop();
}

void StatusServer::start()
{
    if (!m_listeners.isEmpty()) return;
    QStringList hosts{QStringLiteral("127.0.0.1")};
    if (const auto tailnet = tailscaleAddress()) hosts << *tailnet;
    for (const QString& host : std::as_const(hosts)) {
        auto* listener = new HttpListener(&StatusServer::route, m_schedule, this);
        listener->setGate(&StatusServer::admit);
        if (!listener->listen(QHostAddress(host), port)) {
            Log::line(QStringLiteral("status page: can't listen on ") + host);
            delete listener;
            continue;
        }
        m_listeners << listener;
    }
    m_addresses.clear();
    for (const QString& host : std::as_const(hosts))
        m_addresses << QStringLiteral("http://") + (host == QLatin1String("127.0.0.1") ? QStringLiteral("localhost") : host) +
                           u':' + QString::number(port);
    Log::line(QStringLiteral("status page on ") + m_addresses.join(QStringLiteral(", ")));
    Q_EMIT addressesChanged();
}

void StatusServer::stop()
{
    for (const QPointer<HttpListener>& listener : std::as_const(m_listeners))
        if (listener) retire(listener);
    m_listeners.clear();
    // With no address there was nothing to announce, so a feature change while stopped emits no
    // signal.
    if (m_addresses.isEmpty()) return;
    m_addresses.clear();
    Q_EMIT addressesChanged();
}

void StatusServer::retire(HttpListener* listener)
{
    // Connections already open run to their end; the listener goes after the last.
    listener->close();
    // With nothing open, no closed signal would follow to trigger the deletion below, so it
    // happens here.
    if (listener->open() == 0) {
        listener->deleteLater();
        return;
    }
    connect(listener, &HttpListener::closed, listener, [listener] {
        if (listener->open() == 0) listener->deleteLater();
    });
}

std::optional<QString> StatusServer::tailscaleAddressIn(const QList<QHostAddress>& addresses)
{
    for (const QHostAddress& address : addresses) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol) continue;
        // The shift keeps the top 10 bits: 100.64.x.x gives 100 * 4 + 1 = 401, and so does
        // 100.127.x.x, while 100.128.x.x gives 402.
        if ((address.toIPv4Address() >> 22) == 401) return address.toString();
    }
    return std::nullopt;
}

std::optional<QString> StatusServer::tailscaleAddress()
{
    return tailscaleAddressIn(QNetworkInterface::allAddresses());
}

HttpPass StatusServer::admit(const HttpRequest& head)
{
    if (!head.path.startsWith(QLatin1String("/olvek/"))) return {0, false};
    // Comes before the bearer check, as a phone that is pairing has no known bearer yet; it may
    // send 65536 bytes.
    if (head.method == QLatin1String("POST") && head.path == QLatin1String("/olvek/pair")) return {pairBody, false};
    if (Olvek::shared().knows(head.bearer)) return {HttpRequest::bodyLimit, true};
    return {0, false};
}

// Takes the request by value: it lives in the coroutine's frame across co_await, where a reference
// could outlast its object.
QCoro::Task<HttpReply> StatusServer::route(HttpRequest request)
{
    if (request.path.startsWith(QLatin1String("/olvek/")))
        co_return co_await Olvek::shared().requests().handle(request.method, request.path, request.query, request.bearer, request.body);
    HttpReply reply;
    // The listeners also run for the phone feature alone, so webStatus is asked at each request;
    // whatever matches nothing leaves as a default HttpReply.
    if (request.method == QLatin1String("GET") && Features::on(Feature::webStatus)) {
        if (request.path == QLatin1String("/") || request.path == QLatin1String("/index.html"))
            reply = HttpReply{200, QStringLiteral("text/html; charset=utf-8"), page().toUtf8()};
        else if (request.path == QLatin1String("/status.json"))
            reply = HttpReply{200, QStringLiteral("application/json"), QJsonDocument(status()).toJson(QJsonDocument::Indented)};
    }
    co_return reply;
}

bool StatusServer::testServe(quint16 port)
{
    auto* listener = new HttpListener(&StatusServer::route, Later::mainQueue(), QCoreApplication::instance());
    listener->setGate(&StatusServer::admit);
    if (!listener->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        delete listener;
        std::printf("can't listen on %u\n", unsigned(port));
        std::fflush(stdout);
        return false;
    }
    // The earlier listener goes only once the new one listens, so a failed call leaves it running.
    delete testListener().data();
    testListener() = listener;

    Olvek& olvek = Olvek::shared();
    olvek.pairing().newCode();
    std::printf("pair code: %s\n", olvek.pairing().code() ? qPrintable(olvek.pairing().code()->value) : "");
    std::fflush(stdout);
    olvek.relay().start();

    QTimer::singleShot(3000, &olvek, [] {
        // The pointer is a parameter, not a capture: parameters are copied into the coroutine's
        // frame, while the lambda object is gone by the time the coroutine resumes after routes().
        [](QPointer<Olvek> olvek) -> QCoro::Task<> {
            if (!olvek) co_return;
            const OlvekPairing::Routes found = co_await olvek->pairing().routes();
            if (!olvek) co_return;
            if (const auto link = olvek->pairing().pairURL(found.list)) {
                std::printf("pair link: %s\n", qPrintable(*link));
                std::fflush(stdout);
            }
        }(QPointer<Olvek>(&Olvek::shared()));
    });
    return true;
}

quint16 StatusServer::testPort()
{
    return testListener() ? testListener()->serverPort() : 0;
}
