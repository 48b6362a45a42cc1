#include "phone/HttpListener.h"

#include <QMetaObject>

#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// QTcpServer's own.
constexpr int pendingDefault = 30;

}  // namespace

HttpListener::HttpListener(Route route, Later::Schedule schedule, QObject* parent)
    : QTcpServer(parent), m_schedule(schedule), m_admission(new HttpAdmission(std::move(route), std::move(schedule), this))
{
    // Clients that come all at once find room in the system's queue too: past it the
    // system drops a newcomer's first packet, and the client tries again only a second later.
    setListenBacklogSize(backlog);
    connect(m_admission, &HttpAdmission::closed, this, &HttpListener::closed);
    connect(m_admission, &HttpAdmission::collected, this, &HttpListener::collected);
    connect(m_admission, &HttpAdmission::fullChanged, this, &HttpListener::accepting);
    // Out of descriptors, the server stops taking newcomers; it tries again a little later.
    connect(this, &QTcpServer::acceptError, this, [this] {
        m_retry = m_schedule(HttpAdmission::silentMs, [this] {
            std::unique_ptr<QObject> done = std::move(m_retry);
            accepting();
        });
    });
}

HttpListener::~HttpListener() = default;

void HttpListener::accepting()
{
    if (!isListening()) return;
    const bool stop = m_admission->full() || m_retry || m_accepted >= acceptBatch;
    // The server takes newcomers in a loop until the system has none left; it stops
    // early only while as many connections as this wait to be collected.
    setMaxPendingConnections(stop ? 0 : pendingDefault);
    if (stop) pauseAccepting();
    else resumeAccepting();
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
    m_admission->take(fd, peer);
    if (++m_accepted == acceptBatch) {
        accepting();
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_accepted = 0;
                accepting();
            },
            Qt::QueuedConnection);
    }
}
