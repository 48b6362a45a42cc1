#include "base/GroupWatch.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <set>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

// The groups the watcher knows of. It is filled after the fork, in the
// watcher's own copy of this memory, so nothing is allocated there.
constexpr int watchedMax = 8192;
pid_t s_watched[watchedMax];
int s_count = 0;  // set before the fork: the groups listed then

std::mutex s_lock;
std::set<pid_t>& listed()
{
    static auto* all = new std::set<pid_t>;
    return *all;
}
int s_socket = -1;     // our end of the socket to the watcher, ours alone (close-on-exec)
pid_t s_watcher = 0;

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

// The watcher: only system calls from here on (the fork left one thread of many).
[[noreturn]] void watch(int in)
{
    closeAllBut(in);
    ::setsid();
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

    int count = s_count;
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

// Starts the watcher with every group listed so far. Under s_lock.
// Forked twice, so it is no child of ours: the program's children stay its own
// children, and nobody has to wait for the watcher's end.
bool spawn()
{
    // A socket rather than a pipe: a write to a watcher that is gone fails
    // (MSG_NOSIGNAL) without raising SIGPIPE.
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return false;
    // The watcher starts with the list as it is now, in its copy of this memory,
    // so a program killed right after this fork has its groups ended all the same.
    s_count = 0;
    for (const pid_t group : listed())
        if (s_count < watchedMax) s_watched[s_count++] = group;
    const pid_t middle = ::fork();
    if (middle == 0) {
        // The second fork as the bare system call: this process has one thread and runs no library code.
        const long watcher = ::syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
        if (watcher == 0) watch(ends[0]);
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
    return true;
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

}  // namespace GroupWatch
