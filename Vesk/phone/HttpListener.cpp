#include "phone/HttpListener.h"

#include "phone/HttpConnection.h"

#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

HttpListener::HttpListener(Route route, Later::Schedule schedule, QObject* parent)
    : QTcpServer(parent), m_route(std::move(route)), m_schedule(std::move(schedule))
{
}

HttpListener::~HttpListener() = default;

int HttpListener::bodyMs(qint64 length)
{
    return bodyBaseMs + int(std::min<qint64>(length, HttpRequest::bodyLimit) / bodyRate) * 1000;
}

void HttpListener::incomingConnection(qintptr descriptor)
{
    const int fd = int(descriptor);
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    QHostAddress peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr*>(&address));
    int fromPeer = 0;
    for (const HttpConnection* c : std::as_const(m_connections))
        if (c->peer() == peer) ++fromPeer;
    const bool room = fromPeer >= perAddress ? evict(peer) : m_connections.size() < maxConnections || evict(std::nullopt);
    if (!room) {
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    m_connections.append(new HttpConnection(fd, peer, this));
}

bool HttpListener::evict(const std::optional<QHostAddress>& address)
{
    HttpConnection* oldest = nullptr;
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (c->mayMakeWay() && (!address || c->peer() == *address)) {
            oldest = c;
            break;
        }
    }
    if (!oldest) return false;
    oldest->finish();
    return true;
}

void HttpListener::ended(HttpConnection* connection)
{
    m_connections.removeOne(connection);
    Q_EMIT closed();
}
