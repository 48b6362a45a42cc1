#include "phone/HttpConnection.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

HttpConnection::HttpConnection(int fd, HttpListener* listener)
    : QObject(listener),
      m_fd(fd),
      m_listener(listener),
      m_route(listener->m_route),
      m_schedule(listener->m_schedule),
      m_read(fd, QSocketNotifier::Read),
      m_write(fd, QSocketNotifier::Write)
{
    m_write.setEnabled(false);
    connect(&m_read, &QSocketNotifier::activated, this, &HttpConnection::readable);
    connect(&m_write, &QSocketNotifier::activated, this, &HttpConnection::writable);
    m_timer = m_schedule(HttpListener::headMs, [this] { finish(); });
}

HttpConnection::~HttpConnection()
{
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    if (m_fd >= 0) ::close(m_fd);
}

void HttpConnection::readable()
{
    QByteArray chunk(HttpRequest::largestRead, Qt::Uninitialized);
    const ssize_t n = ::recv(m_fd, chunk.data(), size_t(chunk.size()), 0);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    if (m_lingering) {
        if (n <= 0) finish();
        return;
    }
    if (n > 0) {
        m_buffer.append(chunk.constData(), n);
        if (m_listener) Q_EMIT m_listener->collected(m_buffer.size());
        received(false, false);
    } else {
        received(n == 0, n < 0);
    }
}

void HttpConnection::received(bool peerDone, bool failed)
{
    const HttpRequest::Scan scan = HttpRequest::scan(m_buffer, peerDone, failed);
    if (scan.what == HttpRequest::Scan::close) {
        finish();
        return;
    }
    if (scan.what == HttpRequest::Scan::more) {
        if (!m_headSeen && m_buffer.contains("\r\n\r\n")) {
            m_headSeen = true;
            m_timer = m_schedule(HttpListener::bodyMs, [this] { finish(); });
        }
        return;
    }
    m_read.setEnabled(false);
    m_timer.reset();
    m_answering = true;
    m_buffer.clear();
    m_buffer.squeeze();
    answer(HttpRequest::parse(scan.head, scan.body));
}

QCoro::Task<> HttpConnection::answer(HttpRequest request)
{
    QPointer<HttpConnection> self = this;
    const HttpReply reply = co_await m_route(std::move(request));
    if (!self) co_return;
    send(reply.bytes());
}

void HttpConnection::send(const QByteArray& bytes)
{
    m_out = bytes;
    m_sent = 0;
    // A client that never reads its reply does not keep the connection for ever either.
    m_timer = m_schedule(HttpListener::bodyMs, [this] { finish(); });
    writable();
}

void HttpConnection::writable()
{
    while (m_sent < m_out.size()) {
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
    m_out.clear();
    linger();
}

void HttpConnection::linger()
{
    ::shutdown(m_fd, SHUT_WR);
    m_lingering = true;
    m_read.setEnabled(true);
    m_timer = m_schedule(HttpListener::lingerMs, [this] { finish(); });
}

void HttpConnection::finish()
{
    if (m_fd < 0) return;
    m_read.setEnabled(false);
    m_write.setEnabled(false);
    ::close(m_fd);
    m_fd = -1;
    m_timer.reset();
    if (m_listener) m_listener->ended();
    deleteLater();
}
