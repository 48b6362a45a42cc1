#pragma once
// A plain TCP client on 127.0.0.1 for the local server's tests: non-blocking, so
// the server in the same thread keeps running while the test waits, and able to
// half-close its side, which QTcpSocket cannot.
#include <QByteArray>
#include <QCoreApplication>
#include <QtTest/QTest>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

class LoopClient {
public:
    // `from`: the client's own address, another one of 127/8 to play a second client machine.
    explicit LoopClient(quint16 port, quint32 from = INADDR_LOOPBACK)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (from != INADDR_LOOPBACK) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            source.sin_addr.s_addr = htonl(from);
            ::bind(m_fd, reinterpret_cast<sockaddr*>(&source), sizeof source);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
    ~LoopClient()
    {
        if (m_fd >= 0) ::close(m_fd);
    }
    LoopClient(const LoopClient&) = delete;
    LoopClient& operator=(const LoopClient&) = delete;

    // Writes all of `bytes`, letting the server read while the socket is full.
    bool send(const QByteArray& bytes)
    {
        qsizetype sent = 0;
        return QTest::qWaitFor(
            [&] {
                while (sent < bytes.size()) {
                    const ssize_t n = ::send(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent), MSG_NOSIGNAL);
                    if (n > 0) {
                        sent += n;
                        continue;
                    }
                    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOTCONN || errno == EINTR)) return false;
                    return true;  // a failed send ends the wait; the caller sees it through sentAll
                }
                return true;
            },
            30000) && sent == bytes.size();
    }
    void halfClose() { ::shutdown(m_fd, SHUT_WR); }
    // Writes what the socket takes now without waiting; the bytes written.
    qsizetype push(const QByteArray& bytes)
    {
        const ssize_t n = ::send(m_fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        return n > 0 ? n : 0;
    }

    // Reads what has arrived; true once the server has closed its side.
    bool drain()
    {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n > 0) {
                m_got.append(buffer, n);
                continue;
            }
            if (n == 0) return m_closed = true;
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
            return m_closed = true;  // reset
        }
    }
    // Everything the server sent, once it has closed (within `ms`).
    bool waitClosed(int ms = 30000)
    {
        return QTest::qWaitFor([&] { return drain(); }, ms);
    }
    const QByteArray& got() const { return m_got; }
    bool closed() const { return m_closed; }

    // The body after the reply's head.
    QByteArray body() const
    {
        const qsizetype end = m_got.indexOf("\r\n\r\n");
        return end < 0 ? QByteArray() : m_got.mid(end + 4);
    }

private:
    int m_fd = -1;
    QByteArray m_got;
    bool m_closed = false;
};
