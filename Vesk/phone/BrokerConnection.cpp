/*
 * Keeps one WebSocket to the relay and takes it through the login. open() starts in the challenge
 * stage; onText() answers the nonce with a signature, waits for "ready" and goes live, after which
 * binary frames go to BrokerMessages. A failure at any stage ends in dropped(), which resets the
 * link and schedules the next attempt with a growing delay. close() is the deliberate end and
 * plans no retry. m_task names the current socket, and signals from another one are ignored.
 */
#include "phone/BrokerConnection.h"

#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "base/Json.h"
#include "base/Log.h"
#include "phone/BrokerMessages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {
// 4 MiB (4 × 1024 × 1024). QWebSocket ends the connection when a message is larger.
constexpr quint64 maxIncoming = 4194304;
const QString badResponse = QStringLiteral("the server's response was bad");
const QString authRequired = QStringLiteral("authentication is required");
}  // namespace

// Stores its arguments and uses none of them. Broker builds this object in a member initialiser,
// before its constructor body has loaded the peers.
BrokerConnection::BrokerConnection(Link& link, BrokerMessages& messages, const RelayPeerMap& peers,
                                   const Later::Schedule& schedule)
    : m_link(link), m_messages(messages), m_peers(peers), m_schedule(schedule)
{
}

BrokerConnection::~BrokerConnection()
{
    if (QWebSocket* socket = m_task) {
        // Disconnected first, or abort() could signal dropped() and reach the link while it is
        // being destroyed.
        socket->disconnect(this);
        socket->abort();
    }
}

void BrokerConnection::replaceTask(QWebSocket* socket)
{
    // One connection at a time: the one replaced is closed, so its login can't finish.
    if (QWebSocket* old = m_task) {
        // m_task still names the old socket here, so without this its disconnected signal would
        // pass the check in dropped() and plan a retry.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_task = socket;
}

void BrokerConnection::open(const QUrl& url, const QString& host)
{
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(maxIncoming);
    replaceTask(socket);
    m_stage = Stage::challenge;
    m_host = host;
    // Each handler carries the socket it was made for, so a late signal can be told from one of
    // the current connection.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& bytes) { onBinary(socket, bytes); });
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket] { dropped(socket, socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        const QString reason = socket->closeReason();
        dropped(socket, reason.isEmpty() ? QStringLiteral("the connection closed") : reason);
    });
    m_link.setStatus(QStringLiteral("Connecting…"));
    // Comes last, when the handlers are connected and the status is set, so an early failure is
    // heard and its status isn't overwritten by "Connecting…".
    socket->open(url);
}

void BrokerConnection::close()
{
    if (QWebSocket* socket = m_task) {
        // Cleared before closing, so the disconnected signal that follows is ignored by dropped()
        // and no retry is planned.
        m_task = nullptr;
        socket->close(QWebSocketProtocol::CloseCodeGoingAway);
        socket->deleteLater();
    }
}

// One failure can raise both the error and the disconnected signal. The first clears m_task, so
// the second returns here and the delay is doubled once.
void BrokerConnection::dropped(QWebSocket* socket, const QString& error)
{
    if (!m_task || m_task != socket) return;
    m_task = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    m_link.setConnected(false);
    m_messages.clear(true);
    m_link.setStatus(QStringLiteral("Can't reach Dezuredadur; retrying"));
    const double delay = m_retry;
    Log::line(QStringLiteral("dezuredadur: disconnected (") + error + QStringLiteral("); retry in ") +
              QString::number(qint64(delay)) + QStringLiteral(" s"));
    // After a login the delays run 1, 2, 4, 8, 16 and then 30 s, as 32 is cut to the limit.
    m_retry = std::min(m_retry * 2, 30.0);
    m_retryTimer = m_schedule(int(delay * 1000), [this] { m_link.connectLink(); });
}

void BrokerConnection::send(const QJsonObject& object)
{
    if (m_task) m_task->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void BrokerConnection::onText(QWebSocket* socket, const QString& text)
{
    if (socket != m_task) return;
    const auto object = Json::parseObject(text.toUtf8());
    // Text that isn't a JSON object gives an empty type, which both login stages treat as a
    // failure.
    const QString type = object ? object->value(QStringLiteral("t")).toString() : QString();
    switch (m_stage) {
    case Stage::challenge: {
        const QJsonValue nonceValue = object ? object->value(QStringLiteral("nonce")) : QJsonValue();
        const auto nonce = nonceValue.isString() ? Base64Url::decode(nonceValue.toString()) : std::nullopt;
        if (type != QStringLiteral("challenge") || !nonce) return dropped(socket, badResponse);
        const std::optional<QByteArray> key = m_link.signingKey();
        if (!key) return dropped(socket, authRequired);
        // The relay must build the same bytes to check the signature: the fixed line, the host
        // text, a newline and the decoded nonce, not its base64url form. The host ties the
        // signature to this relay and the nonce to this login.
        const QByteArray signedBytes = QStringLiteral("dezuredadur-v1 login\n").toUtf8() + m_host.toUtf8() + '\n' + *nonce;
        const auto signature = Crypto::ed25519Sign(*key, signedBytes);
        if (!signature) return dropped(socket, QStringLiteral("the login could not be signed"));
        // Moved on before the login is sent, so the next text is read as its answer.
        m_stage = Stage::ready;
        send(QJsonObject{{QStringLiteral("t"), QStringLiteral("login")},
                         {QStringLiteral("id"), m_link.id()},
                         {QStringLiteral("sig"), Base64Url::encode(*signature)}});
        return;
    }
    case Stage::ready:
        if (type != QStringLiteral("ready")) return dropped(socket, authRequired);
        return loggedIn();
    case Stage::live:
        if (type == QStringLiteral("error")) {
            // QJsonDocument takes only an object or array at the top, so another value is wrapped
            // in an array and the brackets are cut off: 42 becomes "[42]" and then "42". A missing
            // value is logged as "?".
            const QJsonValue error = object->value(QStringLiteral("error"));
            QString said = QStringLiteral("?");
            if (error.isString()) said = error.toString();
            else if (!error.isUndefined())
                said = QString::fromUtf8(QJsonDocument(QJsonArray{error}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
            Log::line(QStringLiteral("dezuredadur: ") + said);
        }
        return;
    }
}

void BrokerConnection::onBinary(QWebSocket* socket, const QByteArray& bytes)
{
    if (socket != m_task) return;
    // Binary frames are for requests, so one that arrives before the login is done ends the
    // connection.
    switch (m_stage) {
    case Stage::challenge: return dropped(socket, badResponse);
    case Stage::ready: return dropped(socket, authRequired);
    case Stage::live: return m_messages.frame(bytes);
    }
}

void BrokerConnection::loggedIn()
{
    m_stage = Stage::live;
    // Must come before pushPolicy(), which returns without sending unless the link counts as
    // connected.
    m_link.setConnected(true);
    // Reset after the login and not when the socket opens, so a relay that accepts connections but
    // refuses the login is still retried at growing intervals.
    m_retry = 1.0;
    m_link.setStatus(QStringLiteral("Connected"));
    Log::line(QStringLiteral("dezuredadur: online as ") + m_link.id().left(8) + QStringLiteral(", ") + QString::number(m_peers.size()) +
              QStringLiteral(" paired"));
    m_link.pushPolicy();
}
