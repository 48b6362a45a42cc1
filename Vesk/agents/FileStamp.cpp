/*
 * Reduces the result of one stat call to a value that can be compared later to see whether a path
 * still names the same unchanged thing. Lookups raise a shared atomic counter before they call
 * stat, so failed ones count too. The clock can be replaced in one shared place, but settled works
 * only with the time its caller passes in.
 */
#include "agents/FileStamp.h"

#include <QDateTime>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <sys/stat.h>

std::optional<FileStamp> FileStamp::of(const QString& path)
{
    return of(QFile::encodeName(path));
}

namespace {
std::atomic<qint64> stampsTaken{0};

FileStamp stampOf(const struct stat& st)
{
    return FileStamp{st.st_dev,
                     st.st_ino,
                     st.st_size,
                     qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec,
                     qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec,
                     S_ISDIR(st.st_mode)};
}
}  // namespace

std::optional<FileStamp> FileStamp::of(const QByteArray& path)
{
    struct stat st;
    stampsTaken.fetch_add(1, std::memory_order_relaxed);
    if (::stat(path.constData(), &st) != 0) return std::nullopt;
    return stampOf(st);
}

std::optional<FileStamp> FileStamp::ofFile(const QString& path)
{
    struct stat st;
    stampsTaken.fetch_add(1, std::memory_order_relaxed);
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return stampOf(st);
}

namespace {
std::function<qint64()>& stampTestClock()
{
    static std::function<qint64()> clock;
    return clock;
}
}  // namespace

qint64 FileStamp::taken()
{
    return stampsTaken.load(std::memory_order_relaxed);
}

qint64 FileStamp::nowMs()
{
    return stampTestClock() ? stampTestClock()() : QDateTime::currentMSecsSinceEpoch();
}

void FileStamp::setClockForTesting(std::function<qint64()> clock)
{
    stampTestClock() = std::move(clock);
}

bool FileStamp::settled(qint64 nowMs) const
{
    // The later of the two times decides, in whole milliseconds: after a change at 5000 a stamp is
    // unsettled at 7000 and settled from 7001.
    const qint64 lastChangeMs = std::max(mtimeNs, ctimeNs) / 1000000;
    return nowMs - lastChangeMs > 2000;
}
