/*
 * Answers questions about a process from its pid, using signals and the entries under /proc, and
 * can ask it to end. Each call checks the range of the pid and then looks afresh, with nothing
 * kept in between. A process can vanish at any moment, so an entry that cannot be read gives an
 * empty result.
 */
#include "platform/Processes.h"


#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <limits>
#include <unistd.h>

namespace {

// kill() takes 0 and negative numbers as groups of processes, and too large a number would be cut
// to another pid: 4294967297 becomes 1 in 32 bits.
bool fitsPid(qint64 pid)
{
    return pid > 0 && pid <= std::numeric_limits<pid_t>::max();
}

QByteArray procPath(qint64 pid, const char* leaf)
{
    return "/proc/" + QByteArray::number(pid) + '/' + leaf;
}

// Reads up to `limit` bytes of a /proc file; nothing when it cannot be opened.
std::optional<QByteArray> readProc(qint64 pid, const char* leaf, qsizetype limit)
{
    const int fd = ::open(procPath(pid, leaf).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    QByteArray out;
    char buffer[4096];
    // A read may return less than asked for, so this goes on to the end or the limit. What lies
    // past the limit is dropped without notice.
    while (out.size() < limit) {
        const ssize_t n = ::read(fd, buffer, size_t(qMin<qsizetype>(sizeof buffer, limit - out.size())));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buffer, n);
    }
    ::close(fd);
    return out;
}

class LinuxProcesses final : public Processes {
public:
    bool alive(qint64 pid) override
    {
        if (!fitsPid(pid)) return false;
        // Signal 0 delivers nothing and just checks. EPERM means the process exists but may not be
        // signalled by this user.
        return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
    }

    // Field 22 of /proc/<pid>/stat, the start time in clock ticks after boot.
    QString startTime(qint64 pid) override
    {
        if (!fitsPid(pid)) return {};
        const auto stat = readProc(pid, "stat", 4096);
        if (!stat) return {};
        // The command (field 2) may hold spaces and parentheses: count from its last ")".
        const qsizetype close = stat->lastIndexOf(')');
        if (close < 0) return {};
        const QList<QByteArray> fields = stat->mid(close + 2).split(' ');
        // After the command, field 3 is index 0, so field 22 is index 19.
        return fields.size() > 19 ? QString::fromLatin1(fields.at(19)) : QString();
    }

    std::optional<QByteArray> program(qint64 pid) override
    {
        if (!fitsPid(pid)) return std::nullopt;
        char buffer[4096];
        const ssize_t n = ::readlink(procPath(pid, "exe").constData(), buffer, sizeof buffer);
        if (n < 0) return std::nullopt;
        // readlink adds no closing zero, so the length has to come from n.
        return QByteArray(buffer, n);
    }

    std::optional<QList<QByteArray>> arguments(qint64 pid) override
    {
        if (!fitsPid(pid)) return std::nullopt;
        auto text = readProc(pid, "cmdline", 64 * 1024);
        if (!text) return std::nullopt;
        // Kernel threads have an empty command line. That gives an empty list, while nullopt means
        // the file could not be read.
        if (text->isEmpty()) return QList<QByteArray>();
        // Each argument ends in a zero byte; with the last one left on, ls -l would split into
        // three parts, the third empty.
        if (text->endsWith('\0')) text->chop(1);
        return text->split('\0');
    }

    bool terminate(qint64 pid) override
    {
        if (!fitsPid(pid)) return false;
        // True means the signal was sent; the process may still be running.
        return ::kill(pid_t(pid), SIGTERM) == 0;
    }
};

}  // namespace

std::unique_ptr<Processes> Processes::makeNative()
{
    return std::make_unique<LinuxProcesses>();
}
