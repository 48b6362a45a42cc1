#include "phone/HttpListener.h"

#include "phone/HttpConnection.h"

#include "base/Time.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

HttpListener::HttpListener(Route route, Later::Schedule schedule, QObject* parent)
    : QTcpServer(parent), m_route(std::move(route)), m_schedule(std::move(schedule))
{
    // Clients that come all at once find room in the system's queue too: past it the
    // system drops a newcomer's first packet, and the client tries again only a second later.
    setListenBacklogSize(backlog);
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

const QByteArray wholeHead = QByteArrayLiteral("\r\n\r\n");

}  // namespace

HttpListener::~HttpListener()
{
    for (Waiting& w : m_waiting) {
        delete w.notifier;
        ::close(w.fd);
    }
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
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    const qint64 now = nowMs();
    auto* notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(notifier, &QSocketNotifier::activated, this, [this, fd] { heard(fd); });
    m_waiting.append(Waiting{fd, peer, now, now, {}, false, false, notifier});
    // What came with the connection is read now: a whole request is let in at once
    // rather than holding a place in the queue until the loop comes back, and one
    // the gate vouches for finds its place however full the queue is.
    heard(fd);
    if (const qsizetype i = indexOf(fd); i >= 0 && !m_waiting[i].known && overfull(peer, fd)) {
        // Nothing of it has come yet: it may be a paired phone's request on its way, so
        // a few such wait beyond the queue until their heads tell who they are.
        int unheard = 0;
        for (const Waiting& w : std::as_const(m_waiting))
            if (w.bytes.isEmpty()) ++unheard;
        if (!(m_waiting[i].bytes.isEmpty() && unheard <= maxUnheard) && !queueRoom(peer, fd)) drop(indexOf(fd));
    }
    admit();
}

qsizetype HttpListener::indexOf(int fd) const
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i)
        if (m_waiting[i].fd == fd) return i;
    return -1;
}

bool HttpListener::vouched(const QByteArray& bytes) const
{
    const qsizetype end = bytes.indexOf(wholeHead);
    if (!m_gate || end < 0) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString head = decoder.decode(QByteArrayView(bytes).first(end));
    if (decoder.hasError()) return false;
    return m_gate(HttpRequest::parse(head, {})).known;
}

void HttpListener::heard(int fd)
{
    const qsizetype i = indexOf(fd);
    if (i < 0) return;
    Waiting& w = m_waiting[i];
    const qsizetype room = waitingBytes - w.bytes.size();
    if (room <= 0) return;
    char chunk[4096];
    const ssize_t n = ::recv(fd, chunk, size_t(std::min<qsizetype>(qsizetype(sizeof chunk), room)), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (n <= 0) {
        // Gone before its turn; one that half-closed after a whole head is still answered.
        if (!w.ready || n < 0) drop(i);
        else w.notifier->setEnabled(false);
        admit();
        return;
    }
    const qsizetype before = w.bytes.size();
    w.bytes.append(chunk, n);
    w.heard = nowMs();
    if (!w.ready) {
        w.ready = w.bytes.indexOf(wholeHead, std::max<qsizetype>(0, before - 3)) >= 0;
        if (w.ready) w.known = vouched(w.bytes);
        // A stranger that waited beyond the full queue to be heard goes now, unless another makes way.
        if (w.ready && !w.known && !queueRoom(w.peer, fd)) {
            drop(indexOf(fd));
            admit();
            return;
        }
    }
    // The rest stays with the system until the connection has its place.
    if (w.bytes.size() >= waitingBytes) w.notifier->setEnabled(false);
    if (w.ready) admit();
}

void HttpListener::release(Waiting& w)
{
    if (!w.notifier) return;
    w.notifier->setEnabled(false);
    std::exchange(w.notifier, nullptr)->deleteLater();
}

void HttpListener::drop(qsizetype index)
{
    Waiting w = m_waiting.takeAt(index);
    release(w);
    ::close(w.fd);
}

bool HttpListener::overfull(const QHostAddress& peer, int newcomer) const
{
    int fromPeer = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.peer == peer && w.fd != newcomer) ++fromPeer;
    return fromPeer >= perAddressWaiting || m_waiting.size() - 1 >= maxWaiting;
}

bool HttpListener::queueRoom(const QHostAddress& peer, int newcomer)
{
    if (!overfull(peer, newcomer)) return true;
    int fromPeer = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.peer == peer && w.fd != newcomer) ++fromPeer;
    const bool mine = fromPeer >= perAddressWaiting;
    const qint64 now = nowMs();
    const qsizetype at = indexOf(newcomer);
    const bool stranger = at >= 0 && m_waiting[at].ready && !m_waiting[at].known;
    // Full: the one that has gone longest without sending a whole head makes way
    // (of the newcomer's address when it is that address's part that is full).
    qsizetype oldest = -1;
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        const Waiting& w = m_waiting[i];
        if ((mine && w.peer != peer) || w.ready || w.fd == newcomer) continue;
        // One just come may be a paired phone whose request is on its way: a
        // stranger's whole request does not push it out.
        if (stranger && w.bytes.isEmpty() && now - w.since < silentMs) continue;
        if (oldest < 0 || w.heard < m_waiting[oldest].heard) oldest = i;
    }
    if (oldest < 0) return false;
    drop(oldest);
    return true;
}

void HttpListener::admit()
{
    if (m_admitting) {
        // A place freed while letting others in: another pass once this one is done.
        m_again = true;
        return;
    }
    m_admitting = true;
    do {
        m_again = false;
        admitOnce();
    } while (m_again);
    m_admitting = false;
    recheckLater();
}

void HttpListener::admitOnce()
{
    const qint64 now = nowMs();
    // First those the gate vouches for, in places of their own; then those whose
    // whole head is there: they take the place of one that has sent less, and are
    // answered at once; then the others, in the order they came.
    enum Pass { known, ready, any };
    for (const Pass pass : {known, ready, any}) {
        // Addresses that found no room in this pass: nothing changes for them until it ends.
        QList<QHostAddress> full;
        for (qsizetype i = 0; i < m_waiting.size();) {
            const Waiting& w = m_waiting[i];
            if (now - w.since >= waitMs) {
                drop(i);
                continue;
            }
            if ((pass == known && !w.known) || (pass == ready && !w.ready) || (pass != known && w.known) ||
                full.contains(w.peer)) {
                ++i;
                continue;
            }
            if (pass == known ? !knownRoom() : !room(w.peer, pass == ready ? 0 : silentMs)) {
                if (pass == known) break;
                full << w.peer;
                ++i;
                continue;
            }
            Waiting taken = m_waiting.takeAt(i);
            release(taken);
            auto* connection = new HttpConnection(taken.fd, taken.peer, taken.heard, this);
            m_connections.append(connection);
            // What it sent while it waited, then what has come since, so its request is not taken for silence.
            QPointer<HttpConnection> guard = connection;
            connection->received(taken.bytes);
            if (guard) connection->readReady();
        }
    }
}

bool HttpListener::knownRoom()
{
    int n = 0;
    for (const HttpConnection* c : std::as_const(m_connections))
        if (c->known()) ++n;
    if (n < maxKnown) return true;
    // Full: the oldest one answered already makes way.
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (!c->known() || !c->mayMakeWay(nowMs(), std::numeric_limits<qint64>::max())) continue;
        c->finish();
        return true;
    }
    return false;
}

void HttpListener::later(HttpConnection* connection)
{
    m_later.append(connection);
    if (!m_answering) {
        m_answering = new QTimer(this);
        m_answering->setInterval(0);
        connect(m_answering, &QTimer::timeout, this, &HttpListener::answerSome);
    }
    if (!m_answering->isActive()) m_answering->start();
}

void HttpListener::answerSome()
{
    for (int n = 0; n < strangerBatch && !m_later.isEmpty();) {
        const QPointer<HttpConnection> c = m_later.takeFirst();
        if (!c) continue;
        ++n;
        c->answerLater();
    }
    if (m_later.isEmpty()) m_answering->stop();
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

bool HttpListener::room(const QHostAddress& peer, qint64 silent)
{
    // Those the gate vouched for have places of their own.
    int fromPeer = 0, strangers = 0;
    for (const HttpConnection* c : std::as_const(m_connections)) {
        if (c->known()) continue;
        ++strangers;
        if (c->peer() == peer) ++fromPeer;
    }
    if (fromPeer < perAddress && strangers < maxConnections) return true;
    return evict(fromPeer >= perAddress ? std::optional<QHostAddress>(peer) : std::nullopt, silent);
}

bool HttpListener::evict(const std::optional<QHostAddress>& address, qint64 silent)
{
    const qint64 now = nowMs();
    // Copied: reading may end connections, which leave the list.
    const QList<HttpConnection*> connections = m_connections;
    for (HttpConnection* c : connections) {
        if ((address && c->peer() != *address) || c->known()) continue;
        if (!m_connections.contains(c)) continue;
        c->readReady();
        if (!m_connections.contains(c)) return true;  // it ended reading: its place is free
        if (!c->mayMakeWay(now, silent)) continue;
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
