#include "phone/HttpListener.h"

#include "phone/HttpConnection.h"

#include <fcntl.h>
#include <unistd.h>

HttpListener::HttpListener(Route route, Later::Schedule schedule, QObject* parent)
    : QTcpServer(parent), m_route(std::move(route)), m_schedule(std::move(schedule))
{
}

HttpListener::~HttpListener() = default;

void HttpListener::incomingConnection(qintptr descriptor)
{
    const int fd = int(descriptor);
    if (m_open >= maxConnections) {
        ::close(fd);
        return;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ++m_open;
    new HttpConnection(fd, this);
}

void HttpListener::ended()
{
    --m_open;
    Q_EMIT closed();
}
