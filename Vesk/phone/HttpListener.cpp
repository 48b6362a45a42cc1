#include "phone/HttpListener.h"

#include "phone/HttpConnection.h"

#include "base/Time.h"

#include <QByteArrayView>
#include <algorithm>
#include <utility>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

HttpListener::HttpListener(Route route, Later::Schedule schedule, QObject* parent)
    : QTcpServer(parent), m_route(std::move(route)), m_schedule(std::move(schedule))
{
    // Clients that come all at once find room in the system's queue too, not a refused connection.
    setListenBacklogSize(maxWaiting);
}

int HttpListener::bodyMs(qint64 length)
{
    return bodyBaseMs + int(std::min<qint64>(length, HttpRequest::bodyLimit) / bodyRate) * 1000;
}

namespace {

qint64 nowMs()
{
    return Time::nowMs();
}

int bytesReady(int fd)
{
    int n = 0;
    return ::ioctl(fd, FIONREAD, &n) == 0 ? n : 0;
}

// A whole head waits to be read (a short one: a long one takes its turn as any other).
bool headReady(int fd)
{
    char peek[4096];
    const ssize_t n = ::recv(fd, peek, sizeof peek, MSG_PEEK | MSG_DONTWAIT);
    return n > 0 && QByteArrayView(peek, n).contains("\r\n\r\n");
}

}  // namespace

HttpListener::~HttpListener()
{
    for (const Waiting& w : std::as_const(m_waiting)) ::close(w.fd);
}

void HttpListener::incomingConnection(qintptr descriptor)
{
    const int fd = int(descriptor);
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    QHostAddress peer;
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        peer.setAddress(reinterpret_cast<const sockaddr*>(&address));
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0 || !queueRoom(peer)) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    m_waiting.append(Waiting{fd, peer, nowMs()});
    admit();
}

bool HttpListener::queueRoom(const QHostAddress& peer)
{
    int fromPeer = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.peer == peer) ++fromPeer;
    const bool mine = fromPeer >= perAddressWaiting;
    if (!mine && m_waiting.size() < maxWaiting) return true;
    const qint64 now = nowMs();
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        const Waiting& w = m_waiting[i];
        if ((mine && w.peer != peer) || now - w.since < silentMs || bytesReady(w.fd) > 0) continue;
        ::close(w.fd);
        m_waiting.removeAt(i);
        return true;
    }
    return false;
}

void HttpListener::admit()
{
    if (m_admitting) return;
    m_admitting = true;
    const qint64 now = nowMs();
    // First those whose whole request is there to read: served at once, they
    // hold a place for no time; then the others, in the order they came.
    for (const bool ready : {true, false}) {
        for (qsizetype i = 0; i < m_waiting.size();) {
            const Waiting w = m_waiting[i];
            if (now - w.since >= waitMs) {
                ::close(w.fd);
                m_waiting.removeAt(i);
                continue;
            }
            if ((ready && !headReady(w.fd)) || !room(w.peer)) {
                ++i;
                continue;
            }
            m_waiting.removeAt(i);
            auto* connection = new HttpConnection(w.fd, w.peer, w.since, this);
            m_connections.append(connection);
            // What it has sent already is read now, so its request is not taken for silence.
            connection->readReady();
        }
    }
    m_admitting = false;
    recheckLater();
}

void HttpListener::recheckLater()
{
    if (m_waiting.isEmpty()) {
        m_recheck.reset();
        return;
    }
    if (m_recheck) return;
    m_recheck = m_schedule(silentMs, [this] {
        std::unique_ptr<QObject> done = std::move(m_recheck);
        admit();
    });
}

bool HttpListener::room(const QHostAddress& peer)
{
    int fromPeer = 0;
    for (const HttpConnection* c : std::as_const(m_connections))
        if (c->peer() == peer) ++fromPeer;
    if (fromPeer < perAddress && m_connections.size() < maxConnections) return true;
    return evict(fromPeer >= perAddress ? std::optional<QHostAddress>(peer) : std::nullopt);
}

bool HttpListener::evict(const std::optional<QHostAddress>& address)
{
    const qint64 now = nowMs();
    // Copied: reading may end connections, which leave the list.
    const QList<HttpConnection*> connections = m_connections;
    for (HttpConnection* c : connections) {
        if (address && c->peer() != *address) continue;
        if (!m_connections.contains(c)) continue;
        c->readReady();
        if (!m_connections.contains(c)) return true;  // it ended reading: its place is free
        if (!c->mayMakeWay(now, silentMs)) continue;
        c->finish();
        return true;
    }
    return false;
}

void HttpListener::ended(HttpConnection* connection)
{
    m_connections.removeOne(connection);
    Q_EMIT closed();
    admit();
}
