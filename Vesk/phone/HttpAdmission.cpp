#include "phone/HttpAdmission.h"

#include "base/Time.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <utility>

#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray wholeHead = QByteArrayLiteral("\r\n\r\n");

}  // namespace

HttpAdmission::HttpAdmission(HttpRoute route, Later::Schedule schedule, QObject* parent)
    : QObject(parent), m_route(std::move(route)), m_schedule(std::move(schedule))
{
}

HttpAdmission::~HttpAdmission()
{
    for (Waiting& w : m_waiting) {
        delete w.notifier;
        ::close(w.fd);
    }
    for (const Held& h : std::as_const(m_held)) ::close(h.fd);
}

void HttpAdmission::take(int fd, const QHostAddress& peer)
{
    // The system hands over all it holds at once, full or not.
    if (m_full) {
        m_held.append(Held{fd, peer, Time::nowMs()});
        return;
    }
    enter(fd, peer, Time::nowMs());
    admit();
}

void HttpAdmission::takeHeld()
{
    if (m_taking) return;
    m_taking = true;
    bool took = false;
    while (!m_held.isEmpty() && !m_full) {
        const Held h = m_held.takeFirst();
        enter(h.fd, h.peer, h.since);
        updateFull();
        took = true;
    }
    m_taking = false;
    if (took) admit();
}

void HttpAdmission::enter(int fd, const QHostAddress& peer, qint64 since)
{
    wait(Waiting{fd, peer, since, Time::nowMs(), {}, false, false, nullptr});
    // What came with the connection is read now: a whole request is let in at once
    // rather than holding a place in the queue until the loop comes back, and one
    // the gate vouches for finds its place however full the queue is.
    heard(fd);
    if (const qsizetype i = indexOf(fd); i >= 0 && !m_waiting[i].known && !queueRoom(peer, fd)) {
        // Nothing whole of it has come yet: it may be a paired phone's request on its
        // way, so it waits past the queue until its head tells who it is.
        if (m_waiting[i].ready) refuse(i);
    }
}

void HttpAdmission::wait(Waiting w)
{
    w.notifier = new QSocketNotifier(w.fd, QSocketNotifier::Read);
    w.notifier->setEnabled(w.bytes.size() < waitingBytes);
    connect(w.notifier, &QSocketNotifier::activated, this, [this, fd = w.fd] { heard(fd); });
    m_waiting.append(std::move(w));
}

qsizetype HttpAdmission::indexOf(int fd) const
{
    for (qsizetype i = 0; i < m_waiting.size(); ++i)
        if (m_waiting[i].fd == fd) return i;
    return -1;
}

bool HttpAdmission::vouched(const QByteArray& bytes) const
{
    const qsizetype end = bytes.indexOf(wholeHead);
    if (!m_gate || end < 0) return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString head = decoder.decode(QByteArrayView(bytes).first(end));
    if (decoder.hasError()) return false;
    return m_gate(HttpRequest::parse(head, {})).known;
}

void HttpAdmission::heard(int fd)
{
    const qsizetype i = indexOf(fd);
    if (i < 0) return;
    Waiting& w = m_waiting[i];
    const qsizetype room = waitingBytes - w.bytes.size();
    if (room <= 0) {
        // The rest stays with the system until the connection has its place.
        w.notifier->setEnabled(false);
        return;
    }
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
    w.heard = Time::nowMs();
    if (!w.ready) {
        w.ready = w.bytes.indexOf(wholeHead, std::max<qsizetype>(0, before - 3)) >= 0;
        if (w.ready) w.known = vouched(w.bytes);
        // A stranger that waited past the full queue to be heard is refused now,
        // unless one idle makes way.
        if (w.ready && !w.known && !queueRoom(w.peer, fd)) {
            refuse(indexOf(fd));
            admit();
            return;
        }
    }
    if (w.bytes.size() >= waitingBytes) w.notifier->setEnabled(false);
    if (w.ready) admit();
}

void HttpAdmission::release(Waiting& w)
{
    if (!w.notifier) return;
    w.notifier->setEnabled(false);
    std::exchange(w.notifier, nullptr)->deleteLater();
}

void HttpAdmission::drop(qsizetype index)
{
    Waiting w = m_waiting.takeAt(index);
    release(w);
    ::close(w.fd);
}

HttpConnection* HttpAdmission::connection(int fd, const QHostAddress& peer, qint64 since, qint64 heard)
{
    return new HttpConnection(fd, peer, since, heard, this, m_route, m_gate, m_schedule, this);
}

void HttpAdmission::refuse(qsizetype index)
{
    Waiting w = m_waiting.takeAt(index);
    release(w);
    // A connection of its own only to write the refusal and read what still comes,
    // so that closing does not reset it before the client has read it.
    HttpConnection* c = connection(w.fd, w.peer, w.since, w.heard);
    m_refused.append(c);
    c->refuse();
    keepRefusedBounded();
}

void HttpAdmission::keepRefusedBounded()
{
    // Told already: the oldest stop reading what their clients still send.
    while (m_refused.size() > maxRefused) m_refused.first()->finish();
}

bool HttpAdmission::overfull(const QHostAddress& peer, int newcomer) const
{
    int fromPeer = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.peer == peer && w.fd != newcomer) ++fromPeer;
    return fromPeer >= perAddressWaiting || m_waiting.size() - 1 >= maxWaiting;
}

bool HttpAdmission::queueRoom(const QHostAddress& peer, int newcomer)
{
    if (!overfull(peer, newcomer)) return true;
    int fromPeer = 0;
    for (const Waiting& w : std::as_const(m_waiting))
        if (w.peer == peer && w.fd != newcomer) ++fromPeer;
    const bool mine = fromPeer >= perAddressWaiting;
    const qint64 now = Time::nowMs();
    // Full: of those without a whole head (of the newcomer's address when it is that
    // address's part that is full), the one silent longest makes way, past `idleMs`.
    qsizetype oldest = -1;
    for (qsizetype i = 0; i < m_waiting.size(); ++i) {
        const Waiting& w = m_waiting[i];
        if ((mine && w.peer != peer) || w.ready || w.fd == newcomer || now - w.heard < idleMs) continue;
        if (oldest < 0 || w.heard < m_waiting[oldest].heard) oldest = i;
    }
    if (oldest < 0) return false;
    drop(oldest);
    return true;
}

void HttpAdmission::admit()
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
    updateFull();
    takeHeld();
    recheckLater();
}

void HttpAdmission::admitOnce()
{
    const qint64 now = Time::nowMs();
    // First those the gate vouches for, in places of their own; then those whose
    // whole head is there: they take the place of one that has sent less, and are
    // answered at once; then the others, in the order they came.
    enum Pass { known, ready, any };
    for (const Pass pass : {known, ready, any}) {
        // Addresses that found no room in this pass: nothing changes for them until it ends.
        QList<QHostAddress> full;
        // Those that stepped back during the pass go to the end and are not seen again in it.
        qsizetype end = m_waiting.size();
        for (qsizetype i = 0; i < end;) {
            const Waiting& w = m_waiting[i];
            if (now - w.since >= waitMs || (!w.ready && now - w.heard >= HttpConnection::headMs)) {
                // Waited too long: a whole request is refused; one silent for its head's limit goes.
                if (w.ready) refuse(i);
                else drop(i);
                --end;
                continue;
            }
            if ((pass == known && !w.known) || (pass == ready && !w.ready) || (pass != known && w.known) ||
                full.contains(w.peer)) {
                ++i;
                continue;
            }
            // Making room may append to the queue.
            const QHostAddress peer = w.peer;
            if (pass == known ? !knownRoom() : !room(peer, pass == ready ? 0 : silentMs)) {
                if (pass == known) break;
                full << peer;
                ++i;
                continue;
            }
            Waiting taken = m_waiting.takeAt(i);
            --end;
            release(taken);
            HttpConnection* c = connection(taken.fd, taken.peer, taken.since, taken.heard);
            m_connections.append(c);
            // What it sent while it waited, then what has come since, so its request is not taken for silence.
            QPointer<HttpConnection> guard = c;
            c->received(taken.bytes);
            if (guard) c->readReady();
        }
    }
}

bool HttpAdmission::knownRoom()
{
    int n = 0;
    for (const HttpConnection* c : std::as_const(m_connections))
        if (c->known()) ++n;
    if (n < maxKnown) return true;
    // Full: the oldest one answered already makes way.
    for (HttpConnection* c : std::as_const(m_connections)) {
        if (!c->known() || !c->lingering()) continue;
        c->finish();
        return true;
    }
    return false;
}

bool HttpAdmission::room(const QHostAddress& peer, qint64 silent)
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

bool HttpAdmission::evict(const std::optional<QHostAddress>& address, qint64 silent)
{
    const qint64 now = Time::nowMs();
    // Copied: reading may end connections, which leave the list.
    const QList<HttpConnection*> connections = m_connections;
    for (HttpConnection* c : connections) {
        if ((address && c->peer() != *address) || c->known()) continue;
        if (!m_connections.contains(c)) continue;
        c->readReady();
        if (!m_connections.contains(c)) return true;  // it ended reading: its place is free
        if (c->lingering()) {
            c->finish();
            return true;
        }
        if (c->unheard(now, silent)) {
            // Back into the queue with what it sent: it has not had its say yet.
            m_connections.removeOne(c);
            const QHostAddress peer = c->peer();
            HttpConnection::Parted parted = c->stepBack();
            wait(Waiting{parted.fd, peer, parted.since, parted.heard, std::move(parted.bytes), false, false, nullptr});
            return true;
        }
        if (c->stalled(now, silentMs)) {
            // A whole head came: it is answered, if only to be told to come back.
            m_connections.removeOne(c);
            m_refused.append(c);
            c->refuse();
            keepRefusedBounded();
            return true;
        }
    }
    return false;
}

void HttpAdmission::later(HttpConnection* connection)
{
    // As many wait at most as there are places, far fewer than the turns hold.
    m_later.add([c = QPointer<HttpConnection>(connection)] {
        if (c) c->answerNow();
    });
}

void HttpAdmission::answered(HttpConnection*)
{
    admit();
}

void HttpAdmission::ended(HttpConnection* connection)
{
    if (m_refused.removeOne(connection)) {
        admit();
        return;
    }
    m_connections.removeOne(connection);
    Q_EMIT closed();
    admit();
}

void HttpAdmission::updateFull()
{
    // Before newcomers are left with the system, one that has long sent nothing makes way.
    if (m_waiting.size() >= maxWaiting + maxUnheard) {
        const qint64 now = Time::nowMs();
        for (qsizetype i = 0; i < m_waiting.size() && m_waiting.size() >= maxWaiting + maxUnheard;) {
            if (!m_waiting[i].ready && now - m_waiting[i].heard >= idleMs) drop(i);
            else ++i;
        }
    }
    const bool full = m_waiting.size() >= maxWaiting + maxUnheard;
    if (full == m_full) return;
    m_full = full;
    Q_EMIT fullChanged(full);
}

void HttpAdmission::recheckLater()
{
    if (m_waiting.isEmpty() && m_held.isEmpty()) {
        m_recheck.reset();
        return;
    }
    if (m_recheck) return;
    m_recheck = m_schedule(silentMs, [this] {
        std::unique_ptr<QObject> done = std::move(m_recheck);
        admit();
    });
}
