// phone/: the paired phone: this local HTTP server and its request parser, pairing
// and the device registry, the relay link, push rings, the phone's calls and the
// status page.

#pragma once
#include "base/Later.h"
#include "phone/HttpListener.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <optional>

// The program's one inbound HTTP endpoint, on port 8787 of 127.0.0.1 and of the
// tailnet address: the phone interface under "/olvek/", and the read-only
// status page while `webStatus` is on. It runs while `phone` or `webStatus` is on.
class StatusServer : public QObject {
    Q_OBJECT
public:
    static StatusServer& shared();
    // Checks the features on the next turn of the event loop and on every change.
    explicit StatusServer(Later::Schedule schedule = Later::mainQueue(), QObject* parent = nullptr);
    ~StatusServer() override;

    // "http://localhost:8787", then "http://<tailnet address>:8787"; empty while stopped.
    QStringList addresses() const { return m_addresses; }
    int listening() const { return int(m_listeners.size()); }

    void check();
    void start();
    void stop();

    // The first tailnet (100.64.0.0/10) IPv4 address among the interfaces'.
    static std::optional<QString> tailscaleAddress();
    static std::optional<QString> tailscaleAddressIn(const QList<QHostAddress>& addresses);

    // The developer mode's listener on 127.0.0.1:`port`, kept for the rest of the
    // process: prints the pair code at once and the pair link 3 s later. False
    // (after printing "can't listen on <port>") when it cannot listen.
    static bool testServe(quint16 port);
    // The port the developer mode's listener got (for port 0).
    static quint16 testPort();

    // How much body a request may send, from its head: a paired phone the
    // whole limit, a pairing a little, anyone else nothing.
    static HttpPass admit(const HttpRequest& head);
    static constexpr qint64 pairBody = 64 * 1024;

    // What every request is answered with.
    static QCoro::Task<HttpReply> route(HttpRequest request);

    // The read-only fleet page, its JSON object, and the latest plan-limit
    // reading of "usage/limits.jsonl" (in StatusPage.cpp). Computed afresh each time.
    static QString page();
    static QJsonObject status();
    static std::optional<QJsonObject> latestLimits();

    static constexpr quint16 port = 8787;

Q_SIGNALS:
    void addressesChanged();

private:
    void retire(HttpListener* listener);

    Later::Schedule m_schedule;
    QList<QPointer<HttpListener>> m_listeners;
    QStringList m_addresses;
};
