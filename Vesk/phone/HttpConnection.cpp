/*
 * Carries one accepted socket through four stages: head, body, answering, lingering. Bytes come in
 * through `readable` or `received` and meet in `take`, which calls `headDone` at the blank line
 * and `bodyRead` after that. `respond` passes the request to the route at once or parks it in
 * `m_pending` until `answerNow`; the reply leaves through `send`, `writable` and `linger`.
 * `m_timer` holds one deadline at a time, so a new one replaces the last. `finish` and `stepBack`
 * both set `m_fd` to -1 and end with `deleteLater`.
 */
#include "phone/HttpConnection.h"

#include "base/Time.h"

#include <QPointer>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>
#include <malloc.h>
#include <utility>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// One plain counter for all connections, without a lock, so they must all live in the same thread.
qint64 s_buffered = 0;

// Past this, a request or reply counts as large: the heap is trimmed once it is gone.
constexpr qsizetype largeBytes = 1024 * 1024;

const QByteArray headEnd = QByteArrayLiteral("\r\n\r\n");

}  // namespace

qint64 HttpConnection::buffered()
{
    return s_buffered;
}

int HttpConnection::bodyMs(qint64 length)
{
    // 1 MiB gives 10,000 + 16 * 1000 = 26,000 ms; under 64 KiB the division yields 0 and only the
    // base is left. Replies are timed with it too.
    return bodyBaseMs + int(std::min<qint64>(length, HttpRequest::bodyLimit) / bodyRate) * 1000;
}

HttpConnection::HttpConnection(int fd, QHostAddress peer, qint64 since, qint64 heard, Turns* turns, HttpRoute route,
                               HttpGate gate, Later::Schedule schedule, QObject* parent)
    : QObject(parent),
      m_fd(fd),
      m_peer(std::move(peer)),
      m_turns(turns),
      m_route(std::move(route)),
      m_gate(std::move(gate)),
      m_schedule(std::move(schedule)),
      m_read(fd, QSocketNotifier::Read),
      m_write(fd, QSocketNotifier::Write)
{
    m_write.setEnabled(false);
    connect(&m_read, &QSocketNotifier::activated, this, &HttpConnection::readable);
    connect(&m_write, &QSocketNotifier::activated, this, &HttpConnection::writable);
    // The head's limit counts from when the client was last heard, in the queue too.
    m_timer = m_schedule(int(std::clamp<qint64>(headMs - (Time::nowMs() - heard), 0, headMs)), [this] { finish(); });
    m_since = since;
    m_heard = heard;
}

void HttpConnection::readReady()
{
    if (m_fd >= 0 && (m_stage == Stage::head || m_stage == Stage::body || m_stage == Stage::lingering)) readable();
}

void HttpConnection::received(const QByteArray& bytes)
{
    if (m_fd < 0 || m_stage != Stage::head || bytes.isEmpty()) return;
    // Heard when it sent them, not now.
    const qint64 heard = m_heard;
    take(bytes.constData(), bytes.size());
    // `take` has set `m_heard` to now; with the old time back, `unheard` counts the whole silence,
    // the wait in the queue included.
    if (m_stage == Stage::head) m_heard = heard;
}

HttpConnection::~HttpConnection()
{
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    if (m_fd >= 0) ::close(m_fd);
    s_buffered -= m_counted;
    m_buffer = QByteArray();
    m_out = QByteArray();
    // glibc keeps large freed blocks for later; a large request's memory goes back now.
    if (m_large) ::malloc_trim(0);
}

void HttpConnection::count()
{
    // Capacity rather than size, so room reserved for a body counts before its bytes arrive. Only
    // the change is added: from 4,096 to 10,000 adds 5,904.
    const qint64 now = m_buffer.capacity();
    s_buffered += now - m_counted;
    m_counted = now;
}

void HttpConnection::setBuffer(QByteArray bytes)
{
    m_buffer = std::move(bytes);
    count();
}

void HttpConnection::readable()
{
    char chunk[65536];
    const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (m_stage == Stage::lingering) {
        if (n <= 0) finish();
        return;
    }
    if (m_stage == Stage::answering) return;
    if (n <= 0) {
        // Without its blank line a head is nothing; a body cut short is answered with what came.
        if (m_stage == Stage::head) finish();
        else bodyRead(true);
        return;
    }
    take(chunk, qsizetype(n));
}

void HttpConnection::take(const char* bytes, qsizetype size)
{
    m_heard = Time::nowMs();
    const qsizetype before = m_buffer.size();
    m_buffer.append(bytes, size);
    count();
    m_turns->progress(m_buffer.size());
    if (m_stage == Stage::body) {
        bodyRead(false);
        return;
    }
    // The blank line may be split between two reads, up to three of its bytes in the first. With
    // 100 bytes held before, the search starts at 97 and skips what was searched already.
    const qsizetype end = m_buffer.indexOf(headEnd, std::max<qsizetype>(0, before - 3));
    if (end >= 0) headDone(end, false);
    else if (m_buffer.size() > HttpRequest::headLimit) finish();
}

void HttpConnection::headDone(qsizetype end, bool peerDone)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    m_head = decoder.decode(QByteArrayView(m_buffer).first(end));
    // A head that is not UTF-8 is treated as empty: `parse` then finds no method or path, and the
    // content length is 0.
    if (decoder.hasError()) m_head.clear();
    m_bodyStart = end + headEnd.size();
    const HttpPass admitted = m_gate ? m_gate(HttpRequest::parse(m_head, {})) : HttpPass{};
    m_known = admitted.known;
    const qsizetype already = m_buffer.size() - m_bodyStart;
    // This connection's own bytes are left out of the sum, because `plan` compares head and body
    // together with `room` and would otherwise count the head twice.
    const qint64 room = maxBuffered - (buffered() - m_counted);
    const HttpRequest::Plan plan =
        HttpRequest::plan(HttpRequest::contentLength(m_head), admitted.body, m_bodyStart, already, peerDone, room);
    switch (plan.what) {
    case HttpRequest::Plan::answer:
        m_buffer.truncate(m_bodyStart + qsizetype(plan.keep));
        count();
        m_bodyLength = 0;
        bodyRead(true);
        return;
    case HttpRequest::Plan::busy:
        refuse();
        return;
    case HttpRequest::Plan::read:
        break;
    }
    m_bodyLength = plan.length;
    // Claims room for the whole body at once; the `count` after it shrinks the `room` other
    // connections see before the body is complete.
    m_buffer.reserve(m_bodyStart + plan.length);
    count();
    m_stage = Stage::body;
    m_timer = m_schedule(bodyMs(plan.length), [this] { finish(); });
}

void HttpConnection::bodyRead(bool peerDone)
{
    if (!peerDone && m_buffer.size() - m_bodyStart < m_bodyLength) return;
    m_buffer.remove(0, m_bodyStart);
    QByteArray body = std::move(m_buffer);
    setBuffer({});
    if (body.size() >= largeBytes) m_large = true;
    HttpRequest request = HttpRequest::parse(m_head, {});
    request.body = std::move(body);
    respond(std::move(request));
}

void HttpConnection::respond(HttpRequest request)
{
    m_stage = Stage::answering;
    m_read.setEnabled(false);
    // No deadline runs while the request waits for its turn or for the route; `send` starts the
    // next one.
    m_timer.reset();
    // A stranger waits for its turn, so that however many come, a paired phone's
    // request is answered ahead of them.
    if (!m_known) {
        m_pending = std::move(request);
        m_turns->later(this);
        return;
    }
    answer(std::move(request));
}

void HttpConnection::refuse()
{
    // Once its request is with the route, its answer is on its way.
    if (m_fd < 0 || (m_stage != Stage::head && m_stage != Stage::body)) return;
    m_stage = Stage::answering;
    m_read.setEnabled(false);
    m_pending.reset();
    setBuffer({});
    send(HttpReply::busy().bytes());
}

HttpConnection::Parted HttpConnection::stepBack()
{
    if (m_fd < 0 || m_stage != Stage::head) return {};
    m_read.setEnabled(false);
    m_timer.reset();
    // With `m_fd` at -1 the destructor leaves the socket open: the caller owns it now. `ended` is
    // not called on this way out, so the caller must forget the connection itself.
    Parted parted{std::exchange(m_fd, -1), std::move(m_buffer), m_since, m_heard};
    setBuffer({});
    deleteLater();
    return parted;
}

void HttpConnection::answerNow()
{
    if (m_fd < 0 || !m_pending) return;
    HttpRequest request = std::move(*m_pending);
    // A moved-from optional still holds a value; without the reset a second call would answer
    // again.
    m_pending.reset();
    answer(std::move(request));
}

QCoro::Task<> HttpConnection::answer(HttpRequest request)
{
    // The connection may be deleted while the route works, so its members are touched again only
    // after this pointer is checked.
    QPointer<HttpConnection> self = this;
    const HttpReply reply = co_await m_route(std::move(request));
    if (!self) co_return;
    send(reply.bytes());
}

void HttpConnection::send(const QByteArray& bytes)
{
    m_out = bytes;
    m_sent = 0;
    if (m_out.size() >= largeBytes) m_large = true;
    // A client that never reads its reply does not keep the connection for ever either.
    m_timer = m_schedule(bodyMs(m_out.size()), [this] { finish(); });
    writable();
}

void HttpConnection::writable()
{
    while (m_sent < m_out.size()) {
        // Without MSG_NOSIGNAL, writing to a client that has gone would raise SIGPIPE, which ends
        // the process by default.
        const ssize_t n = ::send(m_fd, m_out.constData() + m_sent, size_t(m_out.size() - m_sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                m_write.setEnabled(true);
                return;
            }
            finish();
            return;
        }
        m_sent += n;
    }
    m_write.setEnabled(false);
    m_out = QByteArray();
    linger();
}

void HttpConnection::linger()
{
    ::shutdown(m_fd, SHUT_WR);
    m_stage = Stage::lingering;
    m_read.setEnabled(true);
    m_timer = m_schedule(lingerMs, [this] { finish(); });
    // Answered: its place is free for one that waits.
    m_turns->answered(this);
}

void HttpConnection::finish()
{
    if (m_fd < 0) return;
    // Notifiers go off before the close, since the system may give the same descriptor number to a
    // new socket at once.
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
    m_timer.reset();
    setBuffer({});
    m_turns->ended(this);
    deleteLater();
}
