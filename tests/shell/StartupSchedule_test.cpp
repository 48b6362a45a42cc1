/*
 * Checks how added steps become timers and when they run. The first test swaps in fake timers
 * through setArm(), so minutes of schedule pass by moving a clock; the second leaves the default
 * in place and inspects the real QTimer children. In both, steps are added first and start() arms
 * them.
 */
#include "shell/StartupSchedule.h"
#include "ShellTest.h"
#include "support/QtPrinting.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>

TEST(StartupSchedule, StepsOfOneDelayShareATimerAndRunInTheOrderAdded)
{
    StartupSchedule schedule;
    FakeTimers timers;
    schedule.setArm(timers.arm());
    QStringList ran;
    // Notes the fake clock with the name. The clock is set to a timer's due time before it fires,
    // so "500 b" is when b was due, not where advanceTo() was heading.
    const auto step = [&](const char* name) { return [&ran, &timers, name] { ran << QString::number(timers.now()) + ' ' + name; }; };
    schedule.after(1000, "a", step("a"));
    schedule.after(500, "b", step("b"));
    schedule.after(1000, "c", step("c"));
    schedule.every(60000, "v", step("v"));
    schedule.after(0, "d", step("d"));
    EXPECT_EQ(schedule.steps(), (QList<StartupSchedule::Step>{
                                    {"a", 1000, false}, {"b", 500, false}, {"c", 1000, false}, {"v", 60000, true}, {"d", 0, false}}));
    EXPECT_TRUE(timers.armed().isEmpty()) << "nothing runs before start()";

    // The fake lists timers in arming order, so the check below also pins that: the repeating one,
    // then 1000, 500 and 0 as their delays were first added.
    schedule.start();
    // One timer per delay, the repeating step on its own.
    EXPECT_EQ(timers.armed(), (QList<std::pair<int, bool>>{{60000, true}, {1000, false}, {500, false}, {0, false}}));
    timers.advanceTo(1000);
    EXPECT_EQ(ran, (QStringList{"0 d", "500 b", "1000 a", "1000 c"}));
    // The repeats fall at 60000 and 120000; the next, at 180000, is past the target. mid(4) skips
    // the four one-shot notes.
    timers.advanceTo(125000);
    EXPECT_EQ(ran.mid(4), (QStringList{"60000 v", "120000 v"}));

    // A second start arms only what was added since.
    schedule.after(10, "e", step("e"));
    // The fired one-shots have left the list, so a step armed twice would show up as an extra
    // entry.
    schedule.start();
    EXPECT_EQ(timers.armed(), (QList<std::pair<int, bool>>{{60000, true}, {10, false}}));
}

TEST(StartupSchedule, ArmsPreciseQtTimersOwnedByTheSchedule)
{
    StartupSchedule schedule;
    int soon = 0;
    int vacations = 0;
    schedule.after(0, "soon", [&] { ++soon; });
    schedule.after(1500, "later", [] {});
    schedule.after(1500, "later too", [] {});
    schedule.every(60000, "vacations", [&] { ++vacations; });
    schedule.start();

    QList<std::tuple<int, bool, Qt::TimerType, bool>> found;
    for (const QTimer* t : schedule.findChildren<QTimer*>())
        found.append({t->interval(), t->isSingleShot(), t->timerType(), t->isActive()});
    // The order of the children is not under test; the intervals differ, so sorting by them gives
    // a fixed list.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return std::get<0>(a) < std::get<0>(b); });
    EXPECT_EQ(found, (QList<std::tuple<int, bool, Qt::TimerType, bool>>{
                         {0, true, Qt::PreciseTimer, true},
                         {1500, true, Qt::PreciseTimer, true},
                         {60000, false, Qt::PreciseTimer, true},
                     }));
    // The next turn of the event loop runs the 0 ms step, once.
    for (int i = 0; i < 20 && soon == 0; ++i) QCoreApplication::processEvents();
    // One more pass, so that a 0 ms timer that wrongly repeated could raise the count above 1.
    QCoreApplication::processEvents();
    EXPECT_EQ(soon, 1);
    EXPECT_EQ(vacations, 0);
}
