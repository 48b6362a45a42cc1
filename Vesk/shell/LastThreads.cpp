/*
 * Holds up the end of the process until its other threads are gone or a bound has passed.
 * waitAtExit() registers the handler, which lists the thread ids from /proc and hands them to
 * ended(), where one poll() watches a descriptor for each.
 */
#include "shell/LastThreads.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#ifndef PIDFD_THREAD
// For system headers without the name; the kernel gives this flag the value of O_EXCL.
#define PIDFD_THREAD O_EXCL
#endif

namespace LastThreads {
namespace {

// A thread still at work when the program ends holds it up no longer than this.
constexpr int lastWaitMs = 1000;

long long monotonicMs()
{
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

std::vector<pid_t> otherThreads()
{
    std::vector<pid_t> out;
    const pid_t self = pid_t(::syscall(SYS_gettid));
    DIR* tasks = ::opendir("/proc/self/task");
    // Without /proc the list is empty, so nothing is waited for.
    if (!tasks) return out;
    while (const dirent* entry = ::readdir(tasks)) {
        char* end = nullptr;
        const long id = std::strtol(entry->d_name, &end, 10);
        // The entries "." and ".." convert to 0 and drop out here.
        if (id > 0 && *end == '\0' && pid_t(id) != self) out.push_back(pid_t(id));
    }
    ::closedir(tasks);
    return out;
}

void waitForTheLast() { ended(otherThreads(), lastWaitMs); }

}  // namespace

bool ended(const std::vector<pid_t>& ids, int boundMs)
{
    // One descriptor per thread, readable once it has ended; one already gone has none.
    std::vector<pollfd> going;
    bool told = true;
    for (const pid_t id : ids) {
        const int fd = int(::syscall(SYS_pidfd_open, id, PIDFD_THREAD));
        if (fd >= 0) going.push_back({fd, POLLIN, 0});
        else if (errno != ESRCH) told = false;  // a system that cannot say
    }
    const long long deadline = monotonicMs() + boundMs;
    while (!going.empty()) {
        // Worked out again each turn so all threads share one bound: if one ends after 300 of 1000
        // ms, the rest have 700 left.
        const long long left = deadline - monotonicMs();
        if (left <= 0) break;
        if (::poll(going.data(), going.size(), int(left)) < 0 && errno != EINTR) break;
        for (auto it = going.begin(); it != going.end();) {
            if (it->revents == 0) {
                ++it;
                continue;
            }
            ::close(it->fd);
            it = going.erase(it);
        }
    }
    for (const pollfd& thread : going) ::close(thread.fd);
    // An id that could not be watched makes the answer false even when the others have ended.
    return told && going.empty();
}

void waitAtExit() { std::atexit(waitForTheLast); }

}  // namespace LastThreads
