/*
 * Checks the snapshot that RunState::read makes of a run's files, and RunState::watch, which calls
 * back once when the run has left working or the time limit has passed. Both take an agent and a
 * run id but no path, so the fixture writes its runs into TestHome's data folder. The poll
 * interval is zero, so pending checks run as soon as a test turns the event loop, while FakeClock
 * moves the time that the limit is measured by.
 */
#include "agents/RunState.h"
#include "support/DataFolder.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>

// googletest finds this by argument-dependent lookup, so it stands beside RunState in the global
// namespace. An absent field prints as "-", which keeps it apart from an empty one.
inline void PrintTo(const RunState& s, std::ostream* os)
{
    *os << "RunState{" << s.status.toStdString() << ", result " << s.result.value_or("-").toStdString() << ", error "
        << s.error.value_or("-").toStdString() << ", session " << s.session.value_or("-").toStdString() << "}";
}

namespace {

// Runs the queued checks of the watches a few rounds, without waiting for any time to pass.
void turn()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

struct Counted {
    int calls = 0;
    std::optional<RunState> last;
    // The callback points back at this object, so a Counted must stay in place and outlive every
    // call its watch can make.
    std::function<void(const RunState&)> done()
    {
        return [this](const RunState& s) {
            ++calls;
            last = s;
        };
    }
};

class RunStateTest : public ::testing::Test {
protected:
    void SetUp() override { RunState::setPollIntervalForTesting(0); }
    DataFolder data{TestHome::dataFolder()};
};

}  // namespace

TEST_F(RunStateTest, ReadsTheFourFilesOfTheRunFolder)
{
    // 2000 characters, of which exactly the last 600 are z: a longer tail would bring in an a. The
    // newlines added in the case below must not count, or only 598 z would be left.
    const QString tail = QString(1400, 'a') + QString(600, 'z');
    struct Case {
        QMap<QString, QByteArray> files;
        // No value means no snapshot at all, as when the status is missing or not UTF-8. Within a
        // snapshot a blank result.md gives an empty result, but a blank stderr.txt gives no error.
        std::optional<RunState> expected;
    } cases[] = {
        {{{"status", "working\n"}}, RunState{"working", {}, {}, {}}},
        {{{"status", "done"}}, RunState{"done", {}, {}, {}}},
        {{{"status", " done \n"}, {"result.md", "\n  The answer.\n\n"}, {"session_id", "s-1\n"}}, RunState{"done", "The answer.", {}, "s-1"}},
        {{{"status", "done"}, {"result.md", "\n \n"}}, RunState{"done", "", {}, {}}},
        {{{"status", "error"}, {"stderr.txt", (tail + "\n\n").toUtf8()}}, RunState{"error", {}, QString(600, 'z'), {}}},
        {{{"status", "error"}, {"stderr.txt", "\n\n\n"}}, RunState{"error", {}, {}, {}}},
        {{{"status", "done"}, {"stderr.txt", "short\n"}}, RunState{"done", {}, "short", {}}},
        // Not UTF-8: the field is absent, the snapshot is still there.
        {{{"status", "done"}, {"result.md", "caf\xff"}}, RunState{"done", {}, {}, {}}},
        {{{"result.md", "no status yet"}}, std::nullopt},
        {{{"status", "\xff"}}, std::nullopt},
    };
    // Numbers the cases 20261003-090000, 20261003-090001 and so on, so that no case finds files
    // left by another.
    int n = 0;
    for (const Case& c : cases) {
        const QString id = QStringLiteral("20261003-0900%1").arg(n++, 2, 10, QLatin1Char('0'));
        auto run = data.run("enhance", id);
        for (auto it = c.files.begin(); it != c.files.end(); ++it) run.file(it.key(), it.value());
        EXPECT_EQ(RunState::read("enhance", id), c.expected) << id.toStdString();
    }
}

TEST_F(RunStateTest, ErrorTailCountsCharactersAsTheUserSeesThem)
{
    // One flag is a single visible character made of two code points, or four QChars. Counting
    // QChars would keep 150 flags instead of 600.
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7");
    data.run("enhance", "20261003-090000").status("error").file("stderr.txt", ("x" + flag.repeated(700)).toUtf8());
    EXPECT_EQ(RunState::read("enhance", "20261003-090000")->error, flag.repeated(600));
}

TEST_F(RunStateTest, NamesThatLeaveTheRunsFolderReadNothing)
{
    data.run("enhance", "20261003-090000").status("done");
    data.agentFile("enhance", "status", "done");
    // The plain id has to read, or the refusals below would prove nothing.
    // "../runs/20261003-090000" leads to this very run and is still refused.
    ASSERT_TRUE(RunState::read("enhance", "20261003-090000"));
    for (const char* id : {"", ".", "..", "../runs/20261003-090000", "a/b"})
        EXPECT_FALSE(RunState::read("enhance", id)) << id;
    EXPECT_FALSE(RunState::read("enhance/runs/20261003-090000", "."));
    EXPECT_FALSE(RunState::read("..", "20261003-090000"));
}

TEST_F(RunStateTest, WatchOfAFinishedRunAnswersBeforeItReturns)
{
    data.run("enhance", "20261003-090000").status("done").result("Ready.");
    Counted counted;
    RunState::watch("enhance", "20261003-090000", counted.done());
    EXPECT_EQ(counted.calls, 1);
    EXPECT_EQ(counted.last, (RunState{"done", "Ready.", {}, {}}));
    // Turning the loop now would deliver a second answer, had the watch left a check queued.
    turn();
    EXPECT_EQ(counted.calls, 1);
}

TEST_F(RunStateTest, WatchAnswersOnceWhenTheRunLeavesWorking)
{
    FakeClock clock(QDateTime(QDate(2026, 10, 3), QTime(9, 0)));
    auto run = data.run("enhance", "20261003-090000");
    Counted counted;
    RunState::watch("enhance", "20261003-090000", counted.done());  // no status file yet
    turn();
    run.status("working");
    clock.advance(200);
    turn();
    EXPECT_EQ(counted.calls, 0);
    // The status is written last, so whoever reads done also finds the session and the result.
    run.sessionID("s-7").result("Done it.").status("done");
    ASSERT_TRUE(QTest::qWaitFor([&] { return counted.calls > 0; }, 10000));
    EXPECT_EQ(counted.last, (RunState{"done", "Done it.", {}, "s-7"}));
    run.status("working");
    turn();
    EXPECT_EQ(counted.calls, 1);
}

TEST_F(RunStateTest, WatchGivesUpAfterFiveMinutes)
{
    FakeClock clock(QDateTime(QDate(2026, 10, 3), QTime(9, 0)));
    // A run that never appears and one that stays working must end in the same answer.
    for (const bool withFolder : {false, true}) {
        const QString id = withFolder ? "20261003-090001" : "20261003-090002";
        if (withFolder) data.run("enhance", id).status("working");
        Counted counted;
        RunState::watch("enhance", id, counted.done());
        // The limit is exclusive: at exactly 300 seconds the watch still waits, and at 301 it
        // answers.
        clock.advance(300);  // not more than the limit yet
        turn();
        EXPECT_EQ(counted.calls, 0);
        clock.advance(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return counted.calls > 0; }, 10000));
        EXPECT_EQ(counted.last, (RunState{"error", {}, "No answer after 5 minutes.", {}}));
        EXPECT_EQ(counted.last, RunState::timedOut());
        turn();
        EXPECT_EQ(counted.calls, 1);
    }
}

TEST_F(RunStateTest, AFinishedRunWinsOverTheTimeLimit)
{
    FakeClock clock(QDateTime(QDate(2026, 10, 3), QTime(9, 0)));
    auto run = data.run("enhance", "20261003-090000").status("working");
    Counted counted;
    RunState::watch("enhance", "20261003-090000", counted.done());
    turn();
    run.status("done");
    // No event runs between the new status and this jump, so the next check meets a run both
    // finished and overdue, and the finished status has to count first.
    clock.advance(3600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return counted.calls > 0; }, 10000));
    EXPECT_EQ(counted.last->status, "done");
}
