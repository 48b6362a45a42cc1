#include "LoopbackHttp.h"

#include <QHostAddress>

LoopbackHttp::LoopbackHttp()
{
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
    QByteArray& buffer = m_pending[socket];
    buffer += socket->readAll();
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    m_pending.remove(socket);
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    Request request;
    request.method = first.value(0);
    request.url = QUrl::fromEncoded(first.value(1));
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) request.headers[lines[i].left(colon).trimmed().toLower()] = lines[i].mid(colon + 1).trimmed();
    }
    requests.append(request);

    const QByteArray path = request.url.path(QUrl::FullyEncoded).toLatin1();
    qsizetype best = -1;
    std::optional<Reply> reply;
    for (auto it = m_replies.cbegin(); it != m_replies.cend(); ++it) {
        if (path.startsWith(it.key()) && it.key().size() > best) {
            best = it.key().size();
            reply = it.value();
        }
    }
    if (best < 0) reply = Reply{404, "{\"error\":\"no such path\"}"};
    if (!reply) {
        m_held.append(socket);
        return;
    }
    socket->write("HTTP/1.1 " + QByteArray::number(reply->status) + " Scripted\r\nContent-Type: application/json\r\n"
                  "Content-Length: " + QByteArray::number(reply->body.size()) + "\r\nConnection: close\r\n\r\n"
                  + (reply->cutAfter ? reply->body.left(*reply->cutAfter) : reply->body));
    socket->disconnectFromHost();
}
