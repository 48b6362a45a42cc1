// The watcher of our process groups: killed, it is replaced at once, not at the
// next group; it holds only what it needs: its own memory stays the same while
// the program's changes and groups come and go by thousands.
#include "base/GroupWatch.h"

#include <QByteArray>
#include <QFile>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <vector>

namespace {

// Group numbers no process can have: above the kernel's largest pid.
constexpr qint64 noGroup = 5'000'000;

QByteArray procText(qint64 pid, const char* name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 watcherDirtyKb(qint64 pid)
{
    for (const QByteArray& line : procText(pid, "smaps_rollup").split('\n'))
        if (line.startsWith("Private_Dirty:")) return line.mid(14).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Ended, or a zombie nobody has reaped yet.
bool endedOrZombie(qint64 pid)
{
    const QByteArray stat = procText(pid, "stat");
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2, 1) == "Z";
}

// The watcher in its loop with everything sent read.
bool watcherSettled(qint64 pid)
{
    return pid > 0 && procText(pid, "comm") == "vesk-groups\n" && GroupWatch::unread() == 0;
}

}  // namespace

TEST(GroupWatch, TheWatchersOwnMemoryStaysTheSameWhateverTheProgramDoes)
{
    // The program's data as its watcher starts: what a fork of the program would share.
    std::vector<char> data(64 << 20, 'a');
    GroupWatch::prepare();
    const qint64 earlier = GroupWatch::watcher();
    ASSERT_GT(earlier, 0);
    // A watcher of its own for this case, started with that data there.
    ::kill(pid_t(earlier), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedOrZombie(earlier); }, 20000));
    GroupWatch::add(noGroup);
    qint64 watcher = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        watcher = GroupWatch::watcher();
        return watcher != earlier && watcherSettled(watcher);
    }, 20000));
    const qint64 before = watcherDirtyKb(watcher);
    ASSERT_GT(before, 0);

    // The program rewrites its data, and lists and unlists groups by thousands.
    std::fill(data.begin(), data.end(), 'b');
    for (int round = 0; round < 5; ++round) {
        for (qint64 g = 1; g <= 4000; ++g) GroupWatch::add(noGroup + g);
        for (qint64 g = 1; g <= 4000; ++g) GroupWatch::remove(noGroup + g);
    }
    GroupWatch::remove(noGroup);
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcherSettled(watcher); }, 20000));
    EXPECT_EQ(GroupWatch::watcher(), watcher);
    EXPECT_LE(watcherDirtyKb(watcher) - before, 64) << before;
}

TEST(GroupWatch, AWatcherKilledIsReplacedWithoutWaitingForAnotherGroup)
{
    GroupWatch::add(noGroup);
    qint64 earlier = 0;
    ASSERT_TRUE(QTest::qWaitFor([&] { return watcherSettled(earlier = GroupWatch::watcher()); }, 20000));
    ::kill(pid_t(earlier), SIGKILL);
    ASSERT_TRUE(QTest::qWaitFor([&] { return endedOrZombie(earlier); }, 20000));
    // Nothing else is listed or unlisted meanwhile: the program hears its end.
    qint64 watcher = 0;
    EXPECT_TRUE(QTest::qWaitFor([&] {
        watcher = GroupWatch::watcher();
        return watcher != earlier && watcherSettled(watcher);
    }, 20000));
    GroupWatch::remove(noGroup);
}
