/*
 * Checks how running copies are found: by a JSON entry for each bundle id under
 * Instances::folder(), and by lock files in the temporary folder. The tests write an entry, change
 * the process or the file behind it, and ask again. An entry counts only while a process has its
 * pid and the recorded start time. Before running() is asked again about a changed process or
 * file, clearCache() is called so that the answer is worked out afresh.
 */
#include "platform/Instances.h"
#include "base/Files.h"
#include "base/Json.h"
#include "support/FakeProcesses.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// Lets a test read an entry from disk, or overwrite it, without going through Instances.
QString entryPath(const QString& bundleId)
{
    return Instances::folder() + QLatin1Char('/') + bundleId + QStringLiteral(".json");
}
}  // namespace

TEST(Instances, ALiveRegistrationCountsAndAStaleOneDoesNot)
{
    TestHome::resetProcessState();
    EXPECT_FALSE(Instances::running("com.example.app").has_value());
    Instances::writeEntry("com.example.app", QCoreApplication::applicationPid(), "1.2.3");
    const auto entry = Instances::running("com.example.app");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->version, "1.2.3");

    // A pid that is gone: written with the start time of a live process, then pointed elsewhere.
    Instances::writeEntry("com.example.gone", 999999999, "1.0");
    // 999999999 is above 4194304, the highest pid limit Linux allows, so no process can have it.
    EXPECT_FALSE(Instances::running("com.example.gone").has_value());
}

TEST(Instances, AnEntryCountsWhileItsProcessLives)
{
    TestHome::resetProcessState();
    QProcess child;
    child.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    // processId() is 0 until the child has started, so the wait comes before the entry is written.
    ASSERT_TRUE(child.waitForStarted());

    Instances::writeEntry("dev.example.one", child.processId(), "2.1");
    const auto entry = Instances::running("dev.example.one");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->pid, child.processId());
    EXPECT_EQ(entry->version, "2.1");
    EXPECT_FALSE(Instances::running("dev.example.two").has_value());

    child.kill();
    // Reaps the child: a killed process keeps its pid as a zombie until its parent waits for it.
    child.waitForFinished();
    Instances::clearCache();
    EXPECT_FALSE(Instances::running("dev.example.one").has_value());
}

TEST(Instances, RegisterSelfWritesOurOwnEntry)
{
    TestHome::resetProcessState();
    Instances::registerSelf("dev.example.self", "3.0");
    const auto entry = Instances::running("dev.example.self");
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->pid, QCoreApplication::applicationPid());
    EXPECT_EQ(Json::readObject(entryPath("dev.example.self"))->value("version").toString(), "3.0");
}

TEST(Instances, LivenessAndStartTimeComeFromTheProcessesService)
{
    TestHome::resetProcessState();
    FakeProcesses processes;
    // Another account's program: alive, but its program cannot be read.
    processes.add(4242, {QStringLiteral("77"), std::nullopt, std::nullopt});
    Instances::writeEntry("dev.example.other", 4242, "1.0");
    EXPECT_EQ(Json::readObject(entryPath("dev.example.other"))->value("started").toString(), "77");
    EXPECT_TRUE(Instances::running("dev.example.other").has_value());

    // The cases run in order on one entry and one pid, so each starts from what the last one left.
    // The entry's start time is 77: a process with 78 is a later one under the same pid. For the
    // two broken-file cases the process is alive with 77 again, so only the file can make the
    // answer false.
    struct Case { const char* what; std::function<void()> change; bool running; } cases[] = {
        {"id reused by a later process", [&] { processes.add(4242, {QStringLiteral("78"), {}, {}}); }, false},
        {"same process again", [&] { processes.add(4242, {QStringLiteral("77"), {}, {}}); }, true},
        {"process gone", [&] { processes.end(4242); }, false},
        {"entry that is not JSON", [&] { processes.add(4242, {QStringLiteral("77"), {}, {}});
                                         Files::writeAtomic(entryPath("dev.example.other"), "{pid"); }, false},
        {"entry with no pid", [&] { Files::writeAtomic(entryPath("dev.example.other"), R"({"started": "77"})"); }, false},
    };
    for (const auto& c : cases) {
        c.change();
        Instances::clearCache();
        EXPECT_EQ(Instances::running("dev.example.other").has_value(), c.running) << c.what;
    }
}

// Another program, in any edition, counts; this process's own entry and a stale one do not.
TEST(Instances, OthersRunningCountsAnyLiveProgramButThisOne)
{
    TestHome::resetProcessState();
    FakeProcesses processes;
    // This process is alive to the fake too, so its entry is left out for being its own, not for
    // looking dead.
    processes.add(QCoreApplication::applicationPid(), {QStringLiteral("1"), std::nullopt, std::nullopt});
    processes.add(4242, {QStringLiteral("77"), std::nullopt, std::nullopt});
    EXPECT_FALSE(Instances::othersRunning());
    Instances::writeEntry("dev.example.self", QCoreApplication::applicationPid(), "1.0");
    EXPECT_FALSE(Instances::othersRunning());
    Instances::writeEntry("dev.example.other", 4242, "1.0");
    EXPECT_TRUE(Instances::othersRunning());
    // No clearCache() here: othersRunning() has to notice the end by itself.
    processes.end(4242);
    EXPECT_FALSE(Instances::othersRunning());
}

// Copies of other homes sharing the temporary folder are seen by the lock each holds;
// a lock no one holds is a killed copy's and goes, this process's own never counts.
TEST(Instances, OthersInTempCountsAHeldLockAndRemovesOneLetGo)
{
    TestHome::resetProcessState();
    const QString temp = QDir::tempPath();
    EXPECT_FALSE(Instances::othersInTemp());
    Instances::registerSelf("dev.example.self", "1.0");
    const QString own = temp + "/vesk-running-" + QString::number(QCoreApplication::applicationPid()) + ".lock";
    EXPECT_TRUE(QFileInfo::exists(own));
    EXPECT_FALSE(Instances::othersInTemp());
    EXPECT_TRUE(QFileInfo::exists(own));

    // Another copy's lock, held on a descriptor of its own as another process would.
    const QString other = temp + "/vesk-running-4242.lock";
    // An flock() lock belongs to the open file, not to the process, so this separate open()
    // conflicts with other descriptors even inside one process. O_CLOEXEC keeps a started program
    // from inheriting the descriptor and with it the lock.
    const int fd = ::open(QFile::encodeName(other).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(Instances::othersInTemp());
    EXPECT_TRUE(QFileInfo::exists(other));
    ::close(fd);
    // Closing the only descriptor dropped the lock but left the file; this call finds it free and
    // deletes it.
    EXPECT_FALSE(Instances::othersInTemp());
    EXPECT_FALSE(QFileInfo::exists(other));
    EXPECT_TRUE(QFileInfo::exists(own));
}
