#include "platform/InstanceChannel.h"

#include "base/FilesGuard.h"

#include "platform/Instances.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <ctime>
#include <cstring>
#include <optional>
#include <fcntl.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
namespace InstanceWire {

QByteArray message(const QStringList& arguments)
{
    return QJsonDocument(QJsonArray::fromStringList(arguments)).toJson(QJsonDocument::Compact) + '\n';
}

std::optional<QStringList> arguments(const QByteArray& line)
{
    const QJsonDocument doc = QJsonDocument::fromJson(line);
    if (!doc.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& v : doc.array()) {
        if (!v.isString()) return std::nullopt;
        out << v.toString();
    }
    return out;
}

// None for a path too long for a socket address.
std::optional<sockaddr_un> address(const QByteArray& name)
{
    sockaddr_un out{};
    out.sun_family = AF_UNIX;
    if (name.isEmpty() || size_t(name.size()) >= sizeof out.sun_path) return std::nullopt;
    std::memcpy(out.sun_path, name.constData(), size_t(name.size()));
    return out;
}

const sockaddr* raw(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

// The lock two launches at once settle under: a lock on the file, which the system
// lets go when its holder ends however it ends, so nothing is written and nothing
// waits on the disk. The file goes with its holder; a launch that locked a file
// already gone opens the new one instead. Not got within the time: unlocked.
class ClaimLock {
public:
    ClaimLock(const QString& path, int timeoutMs) : m_path(QFile::encodeName(path))
    {
        timespec start{};
        ::clock_gettime(CLOCK_MONOTONIC, &start);
        for (;;) {
            m_fd = ::open(m_path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (m_fd < 0) return;
            const bool got = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
            const int why = errno;
            if (got) {
                struct stat locked {}, named {};
                if (::fstat(m_fd, &locked) == 0 && ::stat(m_path.constData(), &named) == 0 &&
                    locked.st_dev == named.st_dev && locked.st_ino == named.st_ino)
                    return;
                // Its holder removed it as it let go: the next try opens the new one.
            } else if (why != EWOULDBLOCK && why != EINTR) {
                ::close(m_fd);
                m_fd = -1;
                return;  // a lock this folder cannot take
            }
            ::close(m_fd);
            m_fd = -1;
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= timeoutMs) return;
            const timespec pause{0, 5 * 1000 * 1000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~ClaimLock() { release(); }
    ClaimLock(const ClaimLock&) = delete;
    ClaimLock& operator=(const ClaimLock&) = delete;

private:
    void release()
    {
        if (m_fd < 0) return;
        ::unlink(m_path.constData());
        ::close(m_fd);
        m_fd = -1;
    }

    QByteArray m_path;
    int m_fd = -1;
};

int openSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0); }

// Bytes sent that the instance has not read yet: they wait in its queue.
bool unread(int fd)
{
    int queued = 0;
    return ::ioctl(fd, SIOCOUTQ, &queued) == 0 && queued > 0;
}

// When a launch gives up on an instance that says nothing, checked each time its
// bound passes. One that has not taken the line yet (it does not accept, or its
// main thread is busy elsewhere) is there and will read it: waited for up to the
// patience. One that took it answers as it reads; seen holding it at two checks
// running, it is not answering.
class Patience {
public:
    explicit Patience(int patienceMs) : m_patienceMs(patienceMs) { m_since.start(); }
    bool givenUp(bool taken)
    {
        if (!taken) {
            m_heldOnce = false;
            return m_since.hasExpired(m_patienceMs);
        }
        return std::exchange(m_heldOnce, true);
    }

private:
    QElapsedTimer m_since;
    int m_patienceMs;
    bool m_heldOnce = false;
};

// One launch handing its line over; it goes once answered, dropped, or after five seconds.
class Arrival : public QObject {
public:
    Arrival(int fd, std::function<void(const QStringList&)> deliver, QObject* parent)
        : QObject(parent), m_fd(fd), m_readable(fd, QSocketNotifier::Read), m_deliver(std::move(deliver))
    {
        connect(&m_readable, &QSocketNotifier::activated, this, &Arrival::read);
        // A client that never finishes its line is let go.
        QTimer::singleShot(5000, this, [this] { drop(); });
    }
    ~Arrival() override { close(); }

private:
    void close()
    {
        if (m_fd < 0) return;
        m_readable.setEnabled(false);
        ::close(m_fd);
        m_fd = -1;
    }
    void drop()
    {
        close();
        deleteLater();
    }
    void read()
    {
        char chunk[64 * 1024];
        while (m_fd >= 0) {
            const ssize_t n = ::read(m_fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return drop();  // gone before its line ended
            const qsizetype from = m_line.size();
            m_line.append(chunk, n);
            const qsizetype end = m_line.indexOf('\n', from);
            if (end >= InstanceChannel::maxMessage || (end < 0 && m_line.size() >= InstanceChannel::maxMessage))
                return drop();
            if (end >= 0) return answer(m_line.first(end));
        }
    }
    void answer(const QByteArray& line)
    {
        const std::optional<QStringList> args = arguments(line);
        // Three bytes always fit an empty socket's buffer.
        while (::send(m_fd, "ok\n", 3, MSG_NOSIGNAL) < 0 && errno == EINTR) {}
        const auto deliver = m_deliver;
        drop();
        if (args) deliver(*args);
    }

    int m_fd;
    QSocketNotifier m_readable;
    QByteArray m_line;
    std::function<void(const QStringList&)> m_deliver;
};

}  // namespace InstanceWire
}  // namespace

QString InstanceChannel::pathFor(const QString& bundleId)
{
    QString name = bundleId.isEmpty() ? QStringLiteral("vesk") : bundleId;
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && QFileInfo(runtime).isDir())
        return runtime + QLatin1Char('/') + name;
    return Instances::folder() + QLatin1Char('/') + name + QStringLiteral(".socket");
}

InstanceChannel::InstanceChannel(const QString& path, QObject* parent) : QObject(parent), m_path(path) {}

InstanceChannel::~InstanceChannel()
{
    if (m_listener < 0) return;
    m_accepting->setEnabled(false);
    ::close(m_listener);
    const QByteArray name = QFile::encodeName(m_path);
    struct stat now {};
    if (::lstat(name.constData(), &now) == 0 && quint64(now.st_dev) == m_device && quint64(now.st_ino) == m_inode)
        ::unlink(name.constData());
}

InstanceChannel::Sent InstanceChannel::handOver(const QString& path, const QStringList& args, int timeoutMs,
                                                int patienceMs)
{
    const std::optional<sockaddr_un> address = InstanceWire::address(QFile::encodeName(path));
    if (!address) return Sent::noInstance;
    const int fd = InstanceWire::openSocket();
    if (fd < 0) return Sent::noInstance;

    QEventLoop loop;
    std::optional<Sent> result;
    // Not yet while the instance's queue is full: it is there, not accepting yet.
    bool connected = false;
    QByteArray out = InstanceWire::message(args);
    QSocketNotifier readable(fd, QSocketNotifier::Read);
    QSocketNotifier writable(fd, QSocketNotifier::Write);
    readable.setEnabled(false);
    writable.setEnabled(false);
    QTimer retry;
    retry.setInterval(10);
    InstanceWire::Patience patience(patienceMs);
    QTimer bound;
    bound.setInterval(qMax(timeoutMs, 1));
    const auto finish = [&](Sent sent) {
        if (result) return;
        result = sent;
        loop.quit();
    };
    const auto send = [&] {
        while (!out.isEmpty()) {
            const ssize_t n = ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
            if (n < 0) return finish(Sent::noAnswer);
            out.remove(0, n);
        }
        writable.setEnabled(!out.isEmpty());
    };
    const auto receive = [&] {
        char chunk[256];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (n <= 0) return finish(Sent::noAnswer);  // closed without a reply
            if (std::memchr(chunk, '\n', size_t(n))) return finish(Sent::taken);
        }
    };
    const auto reach = [&] {
        if (::connect(fd, InstanceWire::raw(*address), sizeof *address) == 0) {
            connected = true;
            retry.stop();
            readable.setEnabled(true);
            return send();
        }
        // A listener whose queue is full: try again shortly.
        if (errno == EAGAIN || errno == EINTR) return retry.start();
        finish(Sent::noInstance);
    };
    QObject::connect(&readable, &QSocketNotifier::activated, &loop, receive);
    QObject::connect(&writable, &QSocketNotifier::activated, &loop, send);
    QObject::connect(&retry, &QTimer::timeout, &loop, reach);
    QObject::connect(&bound, &QTimer::timeout, &loop, [&] {
        if (patience.givenUp(connected && out.isEmpty() && !InstanceWire::unread(fd))) finish(Sent::noAnswer);
    });
    reach();
    if (!result) {
        bound.start();
        loop.exec();
    }
    readable.setEnabled(false);
    writable.setEnabled(false);
    ::close(fd);
    return *result;
}

InstanceChannel::Sent InstanceChannel::handOverBare(const QString& path, const QStringList& args, int timeoutMs,
                                                    int patienceMs)
{
    const std::optional<sockaddr_un> address = InstanceWire::address(QFile::encodeName(path));
    if (!address) return Sent::noInstance;
    const int fd = InstanceWire::openSocket();
    if (fd < 0) return Sent::noInstance;
    InstanceWire::Patience patience(patienceMs);
    const int slice = qMax(timeoutMs, 1);
    // Waits a slice for `events`; false when none came.
    const auto ready = [&](short events) {
        pollfd p{fd, events, 0};
        int n;
        while ((n = ::poll(&p, 1, slice)) < 0 && errno == EINTR) {}
        return n > 0;
    };
    const auto done = [&](Sent sent) {
        ::close(fd);
        return sent;
    };
    for (;;) {
        if (::connect(fd, InstanceWire::raw(*address), sizeof *address) == 0) break;
        if (errno != EAGAIN && errno != EINTR) return done(Sent::noInstance);
        // A listener whose queue is full: an instance is there; try again shortly.
        if (patience.givenUp(false)) return done(Sent::noAnswer);
        ::poll(nullptr, 0, qMin(10, slice));
    }
    QByteArray out = InstanceWire::message(args);
    while (!out.isEmpty()) {
        const ssize_t n = ::send(fd, out.constData(), size_t(out.size()), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ready(POLLOUT) && patience.givenUp(false)) return done(Sent::noAnswer);
            continue;
        }
        if (n < 0) return done(Sent::noAnswer);
        out.remove(0, n);
    }
    char chunk[256];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!ready(POLLIN) && patience.givenUp(!InstanceWire::unread(fd))) return done(Sent::noAnswer);
            continue;
        }
        if (n <= 0) return done(Sent::noAnswer);  // closed without a reply
        if (std::memchr(chunk, '\n', size_t(n))) return done(Sent::taken);
    }
}

InstanceChannel::Claim InstanceChannel::claim(const QStringList& args, int timeoutMs)
{
    Files::makeFolder(QFileInfo(m_path).absolutePath());
    const InstanceWire::ClaimLock lock(m_path + QStringLiteral(".lock"), timeoutMs);  // not got: at worst two listen
    switch (handOver(m_path, args, timeoutMs)) {
    case Sent::taken: return Claim::handedOver;
    case Sent::noAnswer: return Claim::noAnswer;
    case Sent::noInstance: break;
    }
    ::unlink(QFile::encodeName(m_path).constData());  // a socket whose instance is gone
    return listen() ? Claim::ours : Claim::failed;
}

bool InstanceChannel::listen()
{
    if (m_listener >= 0) return true;
    const QByteArray name = QFile::encodeName(m_path);
    const std::optional<sockaddr_un> address = InstanceWire::address(name);
    if (!address) return false;
    const int fd = InstanceWire::openSocket();
    if (fd < 0) return false;
    // The file takes the socket's mode as it is bound: the user's alone from the first moment.
    if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0 || ::bind(fd, InstanceWire::raw(*address), sizeof *address) != 0) {
        ::close(fd);
        return false;
    }
    struct stat made {};
    if (::listen(fd, SOMAXCONN) != 0 || ::lstat(name.constData(), &made) != 0) {
        ::close(fd);
        ::unlink(name.constData());
        return false;
    }
    m_listener = fd;
    m_device = quint64(made.st_dev);
    m_inode = quint64(made.st_ino);
    m_accepting = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_accepting, &QSocketNotifier::activated, this, &InstanceChannel::accept);
    return true;
}

void InstanceChannel::setHandler(std::function<void(const QStringList&)> handler)
{
    m_handler = std::move(handler);
    const QList<QStringList> waiting = std::exchange(m_waiting, {});
    for (const QStringList& args : waiting) deliver(args);
}

void InstanceChannel::deliver(const QStringList& args)
{
    if (m_handler) m_handler(args);
    else m_waiting.append(args);
}

void InstanceChannel::accept()
{
    for (;;) {
        const int fd = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0 && (errno == EINTR || errno == ECONNABORTED)) continue;
        if (fd < 0) return;  // none left
        new InstanceWire::Arrival(fd, [this](const QStringList& args) { deliver(args); }, this);
    }
}
