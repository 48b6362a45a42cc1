// The wait at the program's end: a thread that has done its work but is still on its
// way out (its thread-local data being destroyed) counts as there until it has ended.
#include "shell/LastThreads.h"

#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <sys/syscall.h>
#include <unistd.h>

TEST(LastThreads, AThreadOnItsWayOutIsWaitedForToItsEnd)
{
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::atomic<pid_t> id = 0;
    std::thread worker([&] {
        // Destroyed as the thread ends, once the test says so.
        struct Leaving {
            int fd;
            ~Leaving()
            {
                char word;
                (void)::read(fd, &word, 1);
            }
        };
        thread_local Leaving leaving{gate[0]};
        (void)leaving;
        id = pid_t(::syscall(SYS_gettid));
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return id.load() != 0; }, 60000));

    EXPECT_FALSE(LastThreads::ended({id.load()}, 50)) << "its work is done, but it has not ended";
    ASSERT_EQ(::write(gate[1], "x", 1), 1);
    EXPECT_TRUE(LastThreads::ended({id.load()}, 60000));
    worker.join();
    EXPECT_TRUE(LastThreads::ended({id.load()}, 0)) << "one already gone";
    ::close(gate[0]);
    ::close(gate[1]);
}
