/*
 * Plays a scripted HTTP server inside the test's own event loop. Bytes from each connection gather
 * in a buffer until a whole request is there; it is then recorded and matched by path prefix
 * against the scripted replies. The outcome is a full or cut answer followed by a close, a reply
 * sent a byte at a time, or a connection held open. Nothing moves unless events are processed,
 * which waitForRequests() does.
 */
#include "LoopbackHttp.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHostAddress>
#include <QTimer>

LoopbackHttp::LoopbackHttp()
{
    // Port 0 lets the system pick a free port, which port() then reports.
    m_server.listen(QHostAddress::LocalHost, 0);
    connect(&m_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            socket->setParent(this);
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
}

QString LoopbackHttp::base() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

void LoopbackHttp::read(QTcpSocket* socket)
{
    // One readyRead may bring only part of a request, so the bytes of each socket add up here
    // between calls.
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    qsizetype length = 0;
    for (const QByteArray& line : lines)
        if (line.toLower().startsWith("content-length:")) length = line.mid(15).trimmed().toLongLong();
    // With the blank line found at 60 and a length of 10, the request is whole at 74 bytes.
    if (buffer.size() < end + 4 + length) return;  // the body is still coming
    const QByteArray body = buffer.mid(end + 4, length);
    // This ends the life of what `buffer` refers to, so the body is copied out first.
    m_pending.remove(socket);
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = first.value(0);
    request.url = QUrl::fromEncoded(first.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    request.body = body;
    // Recorded before a reply is chosen, so held requests count too.
    requests.append(request);

    const QByteArray path = request.url.path(QUrl::FullyEncoded).toLatin1();
    // Starting at -1 lets an empty prefix match, and tells "no match" (404) from "matched, but
    // hold" (an empty reply).
    qsizetype best = -1;
    std::optional<Reply> reply;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
        if (path.startsWith(it.key()) && it.key().size() > best) {
            best = it.key().size();
            reply = it.value();
        }
    }
    // A reply in turn wins even over a longer prefix set with answer(): a turn for "/a" beats an
    // answer for "/a/b".
    qsizetype bestTurn = -1;
    for (auto it = m_turns.begin(); it != m_turns.end(); ++it) {
        if (!it.value().isEmpty() && path.startsWith(it.key()) && it.key().size() > bestTurn) bestTurn = it.key().size();
    }
    if (bestTurn >= 0) {
        for (auto it = m_turns.begin(); it != m_turns.end(); ++it) {
            if (!it.value().isEmpty() && path.startsWith(it.key()) && it.key().size() == bestTurn) {
                reply = it.value().takeFirst();
                best = bestTurn;
                break;
            }
        }
    }
    if (best < 0) reply = Reply{404, "{\"error\":\"no such path\"}"};
    if (!reply) {
        m_held.append(socket);
        return;
    }
    // The length is that of the whole body, so a client can tell that a cut reply fell short.
    const QByteArray head = "HTTP/1.1 " + QByteArray::number(reply->status) + " Scripted\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + QByteArray::number(reply->body.size()) + "\r\nConnection: close\r\n\r\n";
    if (reply->trickle) {
        socket->write(head);
        m_trickles.append(Trickle{socket, reply->body});
        m_held.append(socket);
        return;
    }
    socket->write(head + (reply->cutAfter ? reply->body.left(*reply->cutAfter) : reply->body));
    socket->disconnectFromHost();
}

bool LoopbackHttp::waitForRequests(qsizetype count, int limitMs)
{
    const QDeadlineTimer limit(limitMs);
    QTimer wake;  // so a wait for events sees the limit pass
    wake.start(50);
    while (requests.size() < count && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return requests.size() >= count;
}

QList<LoopbackHttp::Request> LoopbackHttp::requestsTo(const QByteArray& suffix) const
{
    QList<Request> found;
    for (const Request& r : requests)
        if (r.url.path().toLatin1().endsWith(suffix)) found.append(r);
    return found;
}

void LoopbackHttp::releaseHeld()
{
    // A held socket may have gone already; its QPointer is then null.
    for (const QPointer<QTcpSocket>& socket : m_held)
        if (socket) socket->abort();
    m_held.clear();
}

void LoopbackHttp::drip()
{
    for (Trickle& t : m_trickles) {
        if (!t.socket || t.rest.isEmpty()) continue;
        t.socket->write(t.rest.left(1));
        t.rest.remove(0, 1);
        t.socket->flush();
    }
}
