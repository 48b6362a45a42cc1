#include "phone/BrokerMessages.h"

#include "base/Base64Url.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Secure.h"

#include <QJsonDocument>
#include <QPointer>
#include <QWebSocket>

BrokerMessages::BrokerMessages(Link& link, RelayPeerMap& peers, const QString& seenFile)
    : m_link(link), m_peers(peers), m_seen(seenFile)
{
}

void BrokerMessages::clear(bool parts)
{
    if (parts) m_parts.clear();
    m_strangers.clear();
}

void BrokerMessages::frame(const QByteArray& bytes)
{
    const auto parsed = RelayFrame::parse(bytes);
    if (!parsed) return;
    const auto joined = m_parts.add(*parsed);
    if (!joined) return;
    // Runs up to its first wait before this returns; the rest follows on its own.
    if (m_peers.contains(parsed->from)) {
        (void)message(parsed->header, parsed->from, parsed->id, *joined);
        return;
    }
    // Opening a stranger's message costs as much as a paired phone's: in a flood
    // they take a share of each turn, behind the phones. Past the queue they go unheard,
    // as any stranger's other requests do.
    m_strangers.add([this, header = parsed->header, from = parsed->from, id = parsed->id, box = *joined] {
        (void)message(header, from, id, box);
    });
}

QCoro::Task<> BrokerMessages::message(QJsonObject header, QString from, QString id, QByteArray box)
{
    const QString messageKey = from + QLatin1Char('|') + id;
    if (m_seen.contains(messageKey)) co_return;
    const bool known = m_peers.contains(from);
    QString senderKey;
    if (known) {
        senderKey = m_peers.value(from).key;
    } else {
        const QJsonValue key = header.value(QStringLiteral("key"));
        if (!key.isString()) co_return;
        senderKey = key.toString();
    }
    const auto opened = m_link.open(box, from, senderKey, id);
    if (!opened) co_return;
    // Recorded (on disk too) before any wait, so a second copy is never handled,
    // now or after a restart; one that cannot be recorded is not handled at all.
    if (known && !m_seen.add(messageKey)) co_return;

    const auto request = RelayFrame::parsePayload(*opened.value);
    if (!request) co_return;
    const RelayFrame::Route route = RelayFrame::route(request->path);
    const bool pairing = request->method == QStringLiteral("POST") && route.path == QStringLiteral("/olvek/pair");
    // A stranger is served a pairing alone; what is not served needs no record,
    // and a stranger's costs no wait on the disk.
    if (!known && (!pairing || !m_seen.addStranger(messageKey))) co_return;
    if (!known) strangerLater({});
    const std::optional<QString> bearer = RelayFrame::bearer(request->head);

    QPointer<BrokerMessages> self(this);
    const HttpReply reply = co_await m_link.phone().handle(request->method, route.path, route.query, bearer, request->body);
    if (!self) co_return;

    if (route.path == QStringLiteral("/olvek/pair") && reply.status == 200) {
        // Paired now: its pairing is kept as a paired phone's, out of strangers' reach.
        if (!known) m_seen.keep(messageKey);
        const auto body = Json::parseObject(reply.body);
        const QJsonValue device = body ? body->value(QStringLiteral("device_id")) : QJsonValue();
        m_peers.insert(from, RelayPeer{senderKey, device.isString() ? std::optional(device.toString()) : std::nullopt});
        m_link.savePeers();
        m_link.pushPolicy();
    }
    send(from, senderKey,
         QJsonObject{{QStringLiteral("t"), QStringLiteral("res")},
                     {QStringLiteral("re"), id},
                     {QStringLiteral("status"), reply.status},
                     {QStringLiteral("headers"), QJsonObject{{QStringLiteral("Content-Type"), reply.contentType}}}},
         reply.body);
    if (request->method == QStringLiteral("DELETE") && route.path == QStringLiteral("/olvek/device") && reply.status == 200) {
        m_peers.remove(from);
        m_link.savePeers();
        m_link.pushPolicy();
    }
    const QString line = QStringLiteral("dezuredadur: ") + request->method + QLatin1Char(' ') + route.path + QStringLiteral(" → ") +
                         QString::number(reply.status);
    // A stranger refused is one of a flood, maybe: its line goes with the others'.
    if (known || reply.status == 200) Log::line(line);
    else strangerLater(line);
}

void BrokerMessages::strangerLater(const QString& line)
{
    if (!line.isEmpty()) ++m_strangerLog[line];
    if (m_settling) return;
    m_settling = true;
    QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
}

void BrokerMessages::settle()
{
    m_settling = false;
    // A flood is still being handled: its records and lines wait for its end (the
    // records write themselves every few hundred meanwhile).
    if (m_strangers.waiting() > 0) {
        strangerLater({});
        return;
    }
    m_seen.flush();
    for (auto it = m_strangerLog.cbegin(); it != m_strangerLog.cend(); ++it)
        Log::line(it.value() == 1 ? it.key() : it.key() + QStringLiteral(" (") + QString::number(it.value()) + QStringLiteral(" strangers)"));
    m_strangerLog.clear();
}

void BrokerMessages::send(const QString& to, const QString& peerKey, const QJsonObject& head, const QByteArray& body)
{
    QPointer<QWebSocket> socket = m_link.socket();
    if (!socket) return;
    const QString messageId = Base64Url::encode(Secure::randomBytes(16));
    const auto sealed = m_link.seal(RelayFrame::payload(head, body), to, peerKey, messageId);
    if (!sealed) return;
    for (const QByteArray& frame : RelayFrame::cut(*sealed.value, to, messageId)) {
        if (!socket || !socket->isValid() || socket->sendBinaryMessage(frame) != frame.size()) {
            Log::line(QStringLiteral("dezuredadur: answer not sent"));
            return;
        }
    }
}
