/*
 * Runs ActivityModel against a scripted engine. Changing the period or calling load() starts a
 * `stats` call, and a well-formed answer becomes the report unless another period has been chosen
 * since the call. Answers come asynchronously, so a test waits for reportChanged, or for the
 * engine's calls to end where no signal is due.
 */
#include "platform/Defaults.h"
#include "usage/ActivityModel.h"
#include "usage/UsageSettings.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "UsageFixtures.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace UsageFixtures;

namespace {

// Waits until the engine has been called `count` times and every call has ended.
void settle(const EngineRoot& engine, int count)
{
    // A failed ASSERT leaves only this helper; the calling test goes on.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == count; }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    // Lets the model handle an ending that is still queued, so that the checks after this see its
    // effect.
    QCoreApplication::processEvents();
}

// Gives -1 while there is no report, to tell that apart from a report of 0 sessions.
qint64 sessions(const ActivityModel& model)
{
    return model.report() ? model.report()->sessions : -1;
}

}  // namespace

TEST(ActivityModel, Defaults)
{
    EngineRoot engine;
    ActivityModel fresh;
    EXPECT_EQ(fresh.period(), "all");
    EXPECT_FALSE(fresh.report() || fresh.pinned());
    EXPECT_TRUE(engine.calls().isEmpty());

    // The stored period is read at construction, so it is set before each model is made.
    Defaults::shared().set(UsageSettings::activityPeriod, "30");
    EXPECT_EQ(ActivityModel().period(), "30");
    Defaults::shared().set(UsageSettings::activityPeriod, "fortnight");
    ActivityModel odd;
    EXPECT_EQ(odd.period(), "fortnight");
    odd.load();  // goes to the engine unchanged
    settle(engine, 1);
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"stats", "fortnight"}}));
    EXPECT_FALSE(engine.calls().value(0).value("env").toObject().contains("VESK_CLAUDE"));
}

TEST(ActivityModel, TakesTheAnswerOfThePeriodStillChosen)
{
    EngineRoot engine;
    // One entry per call, in order. The delay makes the answer for 7 end after the one for 30,
    // though it was asked for first.
    engine.script("stats", QJsonArray{QJsonObject{{"delay", 1}, {"stdout", text(activity("7", 7))}},
                                      QJsonObject{{"stdout", text(activity("30", 30))}}});
    ActivityModel model;
    QSignalSpy reports(&model, &ActivityModel::reportChanged);
    model.setPeriod("7");
    // The first call must have started before the period changes; otherwise the calls could take
    // each other's scripted answers.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 1; }, 60000));
    model.setPeriod("30");
    EXPECT_EQ(Defaults::shared().text("activity.period"), "30");
    ASSERT_TRUE(reports.wait(60000));
    EXPECT_EQ(sessions(model), 30);
    ASSERT_TRUE(engine.waitUntilDone());
    QCoreApplication::processEvents();
    // The valid "7" answer came last and was dropped.
    EXPECT_EQ(sessions(model), 30);
    EXPECT_EQ(reports.count(), 1);
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"stats", "7"}, {"stats", "30"}}));
}

TEST(ActivityModel, ABadAnswerKeepsTheLastGoodReport)
{
    EngineRoot engine;
    // In order: a good report, one lacking `ties_out`, a failure without output, and a good report
    // with exit status 2.
    engine.script("stats", QJsonArray{QJsonObject{{"stdout", text(activity("all", 3))}},
                                      QJsonObject{{"stdout", text(without(activity(), "ties_out"))}},
                                      QJsonObject{{"exit", 1}},
                                      QJsonObject{{"exit", 2}, {"stdout", text(activity("all", 5))}}});
    ActivityModel model;
    QSignalSpy reports(&model, &ActivityModel::reportChanged);
    model.load();
    ASSERT_TRUE(reports.wait(60000));
    EXPECT_EQ(sessions(model), 3);
    model.load();
    // A refused answer emits no signal, so the calls are counted instead. The count is the total
    // so far: 2 here, 3 after the next load.
    settle(engine, 2);
    model.load();  // empty output after a failed run
    settle(engine, 3);
    EXPECT_EQ(sessions(model), 3);
    EXPECT_EQ(reports.count(), 1);
    model.load();  // the status is not looked at
    ASSERT_TRUE(reports.wait(60000));
    EXPECT_EQ(sessions(model), 5);
    EXPECT_FALSE(TestHome::readLog().contains("vesk stats"));
}

TEST(ActivityModel, AReplyForAnotherPeriodIsStillStored)
{
    EngineRoot engine;
    engine.script("stats", QJsonObject{{"stdout", text(activity("30", 8))}});
    ActivityModel model;
    QSignalSpy reports(&model, &ActivityModel::reportChanged);
    model.setPeriod("7");
    ASSERT_TRUE(reports.wait(60000));
    // What counts is the period asked for, not the one named in the answer: 7 was requested and is
    // still chosen, so a report marked 30 is kept.
    EXPECT_EQ(model.report()->period, "30");
}

TEST(ActivityModel, NoEngineRootStartsNothing)
{
    qunsetenv("VESK_ROOT");
    ActivityModel model;
    model.setPeriod("7");
    QCoreApplication::processEvents();
    EXPECT_FALSE(model.report());
    EXPECT_EQ(model.period(), "7");
}

TEST(ActivityModel, PinnedIsLeftAloneByLoads)
{
    EngineRoot engine;
    engine.script("stats", QJsonObject{{"stdout", text(activity())}});
    ActivityModel model;
    QSignalSpy pins(&model, &ActivityModel::pinnedChanged);
    model.setPinned("claude-haiku-4-5");
    model.setPinned("claude-haiku-4-5");
    EXPECT_EQ(pins.count(), 1);
    QSignalSpy reports(&model, &ActivityModel::reportChanged);
    model.load();
    ASSERT_TRUE(reports.wait(60000));
    EXPECT_EQ(model.pinned(), "claude-haiku-4-5");
    // Unlike the period, the pin is not written to the defaults.
    EXPECT_FALSE(Defaults::shared().contains("activity.pinned"));
}
