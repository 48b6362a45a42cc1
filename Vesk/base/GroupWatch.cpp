#include "base/GroupWatch.h"

#include "base/Log.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace {

// The groups the watcher knows of, in its own memory: nothing is allocated there.
constexpr int watchedMax = 8192;
pid_t s_watched[watchedMax];

// The argument a program is started with to be the watcher, then its socket's descriptor.
constexpr char watchFlag[] = "--vesk-group-watch";

std::mutex s_lock;
std::set<pid_t>& listed()
{
    static auto* all = new std::set<pid_t>;
    return *all;
}
int s_socket = -1;     // our end of the socket to the watcher, ours alone (close-on-exec)
pid_t s_watcher = 0;
quint64 s_generation = 0;  // of the watcher: one that has since been replaced is not looked after
int s_respawns = 0;

void sleepMs(int ms)
{
    timespec span{ms / 1000, long(ms % 1000) * 1'000'000L};
    while (::nanosleep(&span, &span) != 0 && errno == EINTR) {
    }
}

void closeAllBut(int keep)
{
    // Every descriptor the program holds would otherwise stay open here:
    // sockets that would not close, the X connection, other children's pipes.
    const auto closeRange = [](unsigned first, unsigned last) {
        if (first > last) return;
        if (::syscall(SYS_close_range, first, last, 0) == 0) return;
        rlimit limit{};
        const unsigned top = ::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < 65536 ? unsigned(limit.rlim_cur) : 65536u;
        for (unsigned fd = first; fd <= last && fd < top; ++fd) ::close(int(fd));
    };
    const int null = ::open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd)
        if (fd != keep) ::dup2(null >= 0 ? null : fd, fd);
    closeRange(3, unsigned(keep) - 1);
    closeRange(unsigned(keep) + 1, ~0u);
    if (keep < 3) closeRange(3, ~0u);
}

// The watcher: only system calls from here on (the fork left one thread of many,
// when the program could not be started again as the watcher alone).
[[noreturn]] void watch(int in)
{
    // The system call itself: a sanitizer's wrapper of prctl takes a lock some other thread may have held at the fork.
    ::syscall(SYS_prctl, PR_SET_NAME, "vesk-groups", 0, 0, 0);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (const int number : {SIGINT, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGUSR1, SIGUSR2})
        ::sigaction(number, &ignore, nullptr);
    struct sigaction usual {};
    usual.sa_handler = SIG_DFL;
    ::sigaction(SIGTERM, &usual, nullptr);
    ::sigaction(SIGCHLD, &usual, nullptr);
    sigset_t none;
    ::sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);

    // Its pages taken now, so the watcher's memory does not grow as groups come.
    __builtin_memset(s_watched, 0, sizeof s_watched);
    int count = 0;
    unsigned char bytes[1024];
    size_t held = 0;  // the start of a record cut by a read
    for (;;) {
        const ssize_t n = ::read(in, bytes + held, sizeof bytes - held);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the program is gone
        held += size_t(n);
        const size_t whole = held / sizeof(int32_t);
        for (size_t i = 0; i < whole; ++i) {
            int32_t value;
            __builtin_memcpy(&value, bytes + i * sizeof value, sizeof value);
            if (value > 1) {
                if (count < watchedMax) s_watched[count++] = pid_t(value);
            } else if (value < -1) {
                for (int j = 0; j < count; ++j)
                    if (s_watched[j] == pid_t(-value)) {
                        s_watched[j] = s_watched[--count];
                        break;
                    }
            }
        }
        const size_t used = whole * sizeof(int32_t);
        for (size_t i = used; i < held; ++i) bytes[i - used] = bytes[i];
        held -= used;
    }
    for (int j = 0; j < count; ++j) ::kill(-s_watched[j], SIGTERM);
    for (int waited = 0; waited < GroupWatch::graceMs && count > 0; waited += 20) {
        for (int j = 0; j < count;) {
            if (::kill(-s_watched[j], 0) != 0) s_watched[j] = s_watched[--count];
            else ++j;
        }
        if (count > 0) sleepMs(20);
    }
    for (int j = 0; j < count; ++j) ::kill(-s_watched[j], SIGKILL);
    ::_exit(0);
}

// Run before main in a program started as the watcher: what it holds is what
// loading the program took, not the program's data, and it never grows.
__attribute__((constructor(101))) void watchWhenAsked(int argc, char** argv, char**)
{
    if (argc != 3 || std::strcmp(argv[1], watchFlag) != 0) return;
    char* end = nullptr;
    const long fd = std::strtol(argv[2], &end, 10);
    if (!end || *end != '\0' || fd < 0 || fd > 65535) ::_exit(2);
    ::fcntl(int(fd), F_SETFD, FD_CLOEXEC);
    watch(int(fd));
}

void noticeEnd(int fd, quint64 generation);

// Starts the watcher with every group listed so far. Under s_lock.
// Forked twice, so it is no child of ours: the program's children stay its own
// children, and nobody has to wait for the watcher's end. It then becomes the
// program started again with the watcher's flag, which does nothing else, so
// it holds none of the program's memory as that memory changes.
bool spawn()
{
    // A socket rather than a pipe: a write to a watcher that is gone fails
    // (MSG_NOSIGNAL) without raising SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // The list as it is now waits in the socket before the watcher exists, so a
    // program killed right after this fork has its groups ended all the same.
    int32_t list[watchedMax];
    int count = 0;
    for (const pid_t group : listed())
        if (count < watchedMax) list[count++] = int32_t(group);
    if (count > 0 && ::send(ends[1], list, size_t(count) * sizeof(int32_t), MSG_NOSIGNAL | MSG_DONTWAIT) != ssize_t(size_t(count) * sizeof(int32_t))) {
        ::close(ends[0]);
        ::close(ends[1]);
        return false;
    }
    // Made before the fork: nothing is allocated after it.
    char fdText[16];
    std::snprintf(fdText, sizeof fdText, "%d", ends[0]);
    char name[] = "vesk-groups";
    char flag[sizeof watchFlag];
    std::memcpy(flag, watchFlag, sizeof watchFlag);
    char* const argv[] = {name, flag, fdText, nullptr};
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The second fork as the bare system call: this process has one thread and runs no library code.
        const long watcher = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
        if (watcher == 0) {
            closeAllBut(ends[0]);
            ::setsid();
            ::fcntl(ends[0], F_SETFD, 0);  // kept across the exec
            ::execve("/proc/self/exe", argv, environ);
            ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
            watch(ends[0]);
        }
        const int32_t said = int32_t(watcher > 0 ? watcher : 0);
        (void)!::write(ends[0], &said, sizeof said);
        ::_exit(0);
    }
    ::close(ends[0]);
    if (middle < 0) {
        ::close(ends[1]);
        return false;
    }
    int32_t watcher = 0;
    ssize_t n;
    do n = ::recv(ends[1], &watcher, sizeof watcher, MSG_WAITALL);
    while (n < 0 && errno == EINTR);
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (n != ssize_t(sizeof watcher) || watcher <= 0) {
        ::close(ends[1]);
        return false;
    }
    s_socket = ends[1];
    s_watcher = watcher;
    noticeEnd(s_socket, ++s_generation);
    return true;
}

// The watcher ended while the program runs (killed, or out of memory): another
// one takes the whole list, so no group is left unguarded. Main thread.
// False when the watcher is still there, to be listened to on.
bool watcherEnded(quint64 generation)
{
    const std::lock_guard<std::mutex> hold(s_lock);
    if (generation != s_generation || s_socket < 0) return true;
    char byte;
    const ssize_t n = ::recv(s_socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK);
    if (n > 0) {
        (void)!::recv(s_socket, &byte, 1, MSG_DONTWAIT);  // never sent; dropped
        return false;
    }
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    const pid_t ended = s_watcher;
    ::close(s_socket);
    s_socket = -1;
    s_watcher = 0;
    // A watcher that cannot live is not started for ever.
    if (++s_respawns > 64 || !spawn()) {
        Log::line(QStringLiteral("group watcher ") + QString::number(ended) + QStringLiteral(" ended; none started"));
        return true;
    }
    Log::line(QStringLiteral("group watcher ") + QString::number(ended) + QStringLiteral(" ended; ")
              + QString::number(s_watcher) + QStringLiteral(" took its place"));
    return true;
}

// Hears the watcher's end of the socket close, on the main thread. The notifier
// has a descriptor of its own, so the socket may be closed meanwhile on any thread.
void noticeEnd(int fd, quint64 generation)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    if (own < 0) return;
    auto arm = [app, own, generation] {
        // The one before belongs to a watcher that has gone; it may be the one calling.
        static QPointer<QSocketNotifier> current;
        if (current) current->deleteLater();
        auto* notifier = new QSocketNotifier(own, QSocketNotifier::Read, app);
        current = notifier;
        QObject::connect(notifier, &QObject::destroyed, [own] { ::close(own); });
        QObject::connect(notifier, &QSocketNotifier::activated, notifier, [notifier, generation] {
            notifier->setEnabled(false);
            if (!watcherEnded(generation)) notifier->setEnabled(true);
        });
    };
    if (QThread::currentThread() == app->thread()) arm();
    else QMetaObject::invokeMethod(app, arm, Qt::QueuedConnection);
}

bool send(int32_t value)
{
    ssize_t n;
    do n = ::send(s_socket, &value, sizeof value, MSG_NOSIGNAL);
    while (n < 0 && errno == EINTR);
    return n == ssize_t(sizeof value);
}

// One change to the watcher, made in listed() already. A new watcher learns the
// whole list, this change with it; one that has gone is replaced. Under s_lock.
void tell(int32_t value)
{
    if (s_socket >= 0 && send(value)) return;
    if (s_socket >= 0) {
        ::close(s_socket);
        s_socket = -1;
        s_watcher = 0;
    }
    spawn();
}

}  // namespace

namespace GroupWatch {

void prepare()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    if (s_socket < 0) spawn();
}

void add(qint64 group)
{
    if (group <= 1 || group > INT32_MAX) return;
    const std::lock_guard<std::mutex> hold(s_lock);
    if (!listed().insert(pid_t(group)).second) return;
    tell(int32_t(group));
}

void remove(qint64 group)
{
    if (group <= 1 || group > INT32_MAX) return;
    const std::lock_guard<std::mutex> hold(s_lock);
    if (listed().erase(pid_t(group)) == 0) return;
    tell(-int32_t(group));
}

qint64 watcher()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    return s_watcher;
}

qint64 unread()
{
    const std::lock_guard<std::mutex> hold(s_lock);
    int queued = 0;
    if (s_socket < 0 || ::ioctl(s_socket, SIOCOUTQ, &queued) != 0) return -1;
    return queued;
}

}  // namespace GroupWatch
