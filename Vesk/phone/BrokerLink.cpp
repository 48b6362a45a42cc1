// The WebSocket to the relay: connecting, the login, the policy, receiving and the back-off.
#include "phone/Broker.h"

#include "base/Base64Url.h"
#include "base/Crypto.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "phone/Olvek.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebSocket>

namespace {
// 4 MiB: a larger message makes the socket fail instead of being buffered whole.
constexpr quint64 maxIncoming = 4194304;
const QString badResponse = QStringLiteral("the server's response was bad");
const QString authRequired = QStringLiteral("authentication is required");
}  // namespace

void Broker::replaceTask(QWebSocket* socket)
{
    // One connection at a time: the one replaced is closed, so its login can't finish.
    if (QWebSocket* old = m_task) {
        // Unhooked before the abort, so the signals the abort raises don't come back here as a
        // drop of the connection.
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_task = socket;
}

void Broker::connectLink()
{
    // A reconnection falls due only for a link still wanted and not already open.
    if (!m_running || m_task) return;
    // The address is worked out anew on each attempt, so a retry follows whatever url() returns by
    // then.
    const auto target = Broker::target(url());
    if (std::holds_alternative<AddressProblem>(target)) {
        if (std::get<AddressProblem>(target) == AddressProblem::noUrl) setStatus(QStringLiteral("Bad Dezuredadur address"));
        return;
    }
    const Target& t = std::get<Target>(target);
    auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    socket->setMaxAllowedIncomingMessageSize(maxIncoming);
    replaceTask(socket);
    m_stage = Stage::challenge;
    // Kept for the login: the signature covers this host, so it is set before the challenge can
    // arrive.
    m_host = t.host;
    // Each handler carries its own socket, which onText, onBinary and dropped compare with m_task
    // to ignore one no longer current.
    connect(socket, &QWebSocket::textMessageReceived, this, [this, socket](const QString& text) { onText(socket, text); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket](const QByteArray& bytes) { onBinary(socket, bytes); });
    // One failure can raise both error and disconnected; whichever comes first clears m_task and
    // unhooks the socket, so a single retry is scheduled.
    connect(socket, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this, socket] { dropped(socket, socket->errorString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] {
        const QString reason = socket->closeReason();
        dropped(socket, reason.isEmpty() ? QStringLiteral("the connection closed") : reason);
    });
    setStatus(QStringLiteral("Connecting…"));
    socket->open(t.url);
}

void Broker::dropped(QWebSocket* socket, const QString& error)
{
    if (!m_task || m_task != socket) return;
    // Cleared first: connectLink gives up while m_task is set, so the retry below would otherwise
    // do nothing.
    m_task = nullptr;
    socket->disconnect(this);
    socket->abort();
    // Deleted later, not here, because this often runs inside one of the socket's own signals.
    socket->deleteLater();
    setConnected(false);
    m_messages.clear(true);
    setStatus(QStringLiteral("Can't reach Dezuredadur; retrying"));
    const double delay = m_retry;
    Log::line(QStringLiteral("dezuredadur: disconnected (") + error + QStringLiteral("); retry in ") +
              QString::number(qint64(delay)) + QStringLiteral(" s"));
    // The delay is read before doubling: after a login, drops in a row wait 1, 2, 4, 8 and 16 s,
    // then 30 s, as 32 is cut to the limit.
    m_retry = std::min(m_retry * 2, 30.0);
    m_retryTimer = m_schedule(int(delay * 1000), [this] { connectLink(); });
}

void Broker::sendText(QWebSocket* socket, const QJsonObject& object)
{
    socket->sendTextMessage(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
}

void Broker::onText(QWebSocket* socket, const QString& text)
{
    if (socket != m_task) return;
    const auto object = Json::parseObject(text.toUtf8());
    // Text that isn't a JSON object leaves the type empty: that drops the connection before the
    // login is done, and is ignored once live.
    const QString type = object ? object->value(QStringLiteral("t")).toString() : QString();
    switch (m_stage) {
    case Stage::challenge: {
        const QJsonValue nonceValue = object ? object->value(QStringLiteral("nonce")) : QJsonValue();
        const auto nonce = nonceValue.isString() ? Base64Url::decode(nonceValue.toString()) : std::nullopt;
        if (type != QStringLiteral("challenge") || !nonce) return dropped(socket, badResponse);
        if (!keys()) return dropped(socket, authRequired);
        // The signed bytes are the fixed first line, the host, a newline and the decoded nonce,
        // not its base64url text. With the host inside, a signature made for one host doesn't
        // verify for another.
        const QByteArray signedBytes = QStringLiteral("dezuredadur-v1 login\n").toUtf8() + m_host.toUtf8() + '\n' + *nonce;
        const auto signature = Crypto::ed25519Sign(m_keys->sign, signedBytes);
        if (!signature) return dropped(socket, QStringLiteral("the login could not be signed"));
        // The next text must now be "ready"; anything else, an error included, drops the
        // connection.
        m_stage = Stage::ready;
        sendText(socket, QJsonObject{{QStringLiteral("t"), QStringLiteral("login")},
                                     {QStringLiteral("id"), id()},
                                     {QStringLiteral("sig"), Base64Url::encode(*signature)}});
        return;
    }
    case Stage::ready:
        if (type != QStringLiteral("ready")) return dropped(socket, authRequired);
        return loggedIn();
    case Stage::live:
        if (type == QStringLiteral("error")) {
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

void Broker::onBinary(QWebSocket* socket, const QByteArray& bytes)
{
    if (socket != m_task) return;
    switch (m_stage) {
    case Stage::challenge: return dropped(socket, badResponse);
    case Stage::ready: return dropped(socket, authRequired);
    case Stage::live: return m_messages.frame(bytes);
    }
}

void Broker::loggedIn()
{
    m_stage = Stage::live;
    setConnected(true);
    // The back-off starts over only after a full login, so a relay that accepts sockets but
    // refuses logins is still retried ever more slowly.
    m_retry = 1.0;
    setStatus(QStringLiteral("Connected"));
    Log::line(QStringLiteral("dezuredadur: online as ") + id().left(8) + QStringLiteral(", ") + QString::number(m_peers.size()) +
              QStringLiteral(" paired"));
    // Comes last, since pushPolicy sends nothing until m_connected is set.
    pushPolicy();
}

void Broker::pushPolicy()
{
    if (!m_connected || !m_task) return;
    const QDateTime now = Time::now();
    QJsonArray tickets;
    auto ticket = [&](const QString& code, const QDateTime& exp) {
        // A code expiring exactly now is already left out; the relay gets the hash of a code, not
        // the code itself.
        if (exp > now)
            tickets.append(QJsonObject{{QStringLiteral("hash"), Olvek::sha256(code)},
                                       {QStringLiteral("exp"), exp.toSecsSinceEpoch()}});
    };
    Olvek& phone = olvek();
    if (const auto code = phone.pairing().code()) ticket(code->value, code->exp);
    if (const auto code = phone.pairCode().code()) ticket(code->value, code->exp);
    QJsonArray allow;
    // The full list goes out each time, so a phone removed from m_peers is simply absent from the
    // next policy.
    for (auto it = m_peers.begin(); it != m_peers.end(); ++it) allow.append(it.key());
    sendText(m_task, QJsonObject{{QStringLiteral("t"), QStringLiteral("policy")},
                                 {QStringLiteral("allow"), allow},
                                 {QStringLiteral("tickets"), tickets}});
}
