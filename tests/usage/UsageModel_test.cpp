#include "base/Files.h"
#include "platform/Defaults.h"
#include "usage/StatsEngine.h"
#include "usage/UsageModel.h"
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

void writeCache(const QString& word, const QJsonObject& report)
{
    ASSERT_TRUE(Files::writeAtomic(TestHome::dataFolder() + "/usage/last-" + word + ".json", QJsonDocument(report).toJson()));
}

// Waits until nothing is under way and, when given, the engine was called that often.
void waitIdle(const UsageModel& model, const EngineRoot& engine, int calls = -1)
{
    // A check's last load may still run after the first one answered.
    if (calls >= 0) {
        ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == calls; }, 60000));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading() && !model.checking(); }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    QCoreApplication::processEvents();
}

qint64 days(const UsageModel& model)
{
    return model.report() ? model.report()->days : -1;
}

}  // namespace

TEST(UsageModel, StartsAtSevenAndShowsTheCacheBeforeTheAnswer)
{
    EngineRoot engine;
    writeCache("7", usageFor("7", 6));
    engine.script("usage", QJsonObject{{"stdout", text(usageFor("7", 7))}});
    UsageModel model;
    EXPECT_EQ(model.period(), "7");
    EXPECT_FALSE(model.report() || model.loading() || model.checking() || model.error());
    EXPECT_TRUE(engine.calls().isEmpty());  // made, nothing started

    QSignalSpy reports(&model, &UsageModel::reportChanged);
    model.load();
    EXPECT_EQ(days(model), 6);  // the cache, at once
    EXPECT_TRUE(model.loading());
    waitIdle(model, engine);
    EXPECT_EQ(days(model), 7);
    EXPECT_EQ(reports.count(), 2);
    EXPECT_FALSE(model.error());
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"usage", "7"}}));
    // Only PATH is added for these runs.
    const QJsonObject env = engine.calls().value(0).value("env").toObject();
    EXPECT_TRUE(env.contains("PATH"));
    EXPECT_FALSE(env.contains("VESK_CLAUDE"));
}

TEST(UsageModel, PeriodsAndTheWordsSentToTheEngine)
{
    EngineRoot engine;
    engine.script("usage", QJsonObject{{"stdout", text(usageFor("7", 7))}});
    Defaults::shared().set(UsageSettings::usagePeriod, "year");
    UsageModel model;
    EXPECT_EQ(model.period(), "year");  // kept, though the engine only knows two words
    model.load();
    waitIdle(model, engine);

    // "30": stored, asked as "7"; the report on show is of "7", so the cache is not read.
    writeCache("7", usageFor("7", 99));
    QSignalSpy periods(&model, &UsageModel::periodChanged);
    model.setPeriod("30");
    EXPECT_EQ(Defaults::shared().text("usagePeriod"), "30");
    EXPECT_EQ(periods.count(), 1);
    EXPECT_EQ(days(model), 7);
    waitIdle(model, engine);

    // "today" with a readable cache of "today": on show at once.
    writeCache("today", usageFor("today", 1));
    engine.script("usage", QJsonObject{{"stdout", text(usageFor("today", 2))}});
    model.setPeriod("today");
    EXPECT_EQ(days(model), 1);
    waitIdle(model, engine);
    EXPECT_EQ(days(model), 2);

    // The same period again still stores it and loads.
    model.setPeriod("today");
    EXPECT_EQ(periods.count(), 2);
    waitIdle(model, engine);
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{{"usage", "7"}, {"usage", "7"}, {"usage", "today"}, {"usage", "today"}}));

    for (const QString& word : {QString("today"), QString("7"), QString("30"), QString("all"), QString("")})
        EXPECT_EQ(UsageModel::engineWord(word), word == "today" ? "today" : "7");
}

TEST(UsageModel, AStoredPeriodThatIsNoTextReadsAsSeven)
{
    Defaults::shared().setInteger("usagePeriod", 30);
    EXPECT_EQ(UsageModel().period(), "7");
}

TEST(UsageModel, AnUndecodableCacheIsPassedOver)
{
    EngineRoot engine;
    ASSERT_TRUE(Files::writeAtomic(TestHome::dataFolder() + "/usage/last-7.json", "{\"days\": 1}"));
    engine.script("usage", QJsonObject{{"stdout", text(usageFor("7", 7))}});
    UsageModel model;
    model.load();
    EXPECT_FALSE(model.report());
    waitIdle(model, engine);
    EXPECT_EQ(days(model), 7);
}

TEST(UsageModel, FailuresKeepTheReportOnShowAndAreLogged)
{
    EngineRoot engine;
    UsageModel model;
    // Nothing on show: the error text.
    engine.script("usage", QJsonObject{{"exit", 1}, {"stdout", text(usage())}});
    model.load();
    waitIdle(model, engine);
    EXPECT_FALSE(model.report());
    EXPECT_EQ(model.error(), "Couldn't read usage. See the log.");
    EXPECT_EQ(TestHome::readLog().count(" vesk usage failed\n"), 1);

    // A good answer clears it.
    engine.script("usage", QJsonObject{{"stdout", text(usage(7))}});
    model.load();
    waitIdle(model, engine);
    EXPECT_EQ(days(model), 7);
    EXPECT_FALSE(model.error());

    // Output that does not decode: the report stays, no line of its own, no error.
    engine.script("usage", QJsonObject{{"stdout", "reading...\n" + text(usage(8))}});
    QSignalSpy errors(&model, &UsageModel::errorChanged);
    model.load();
    waitIdle(model, engine);
    EXPECT_EQ(days(model), 7);
    EXPECT_FALSE(model.error());
    EXPECT_EQ(errors.count(), 0);
    EXPECT_EQ(TestHome::readLog().count(" vesk usage failed\n"), 1);

    // A failed limits run is logged and the check goes on to load.
    engine.script("limits", QJsonObject{{"exit", 3}});
    engine.script("usage", QJsonObject{{"stdout", text(usage(9))}});
    const int before = int(engine.calls().size());
    model.checkLimits();
    waitIdle(model, engine, before + 3);
    EXPECT_EQ(days(model), 9);
    EXPECT_EQ(TestHome::readLog().count(" vesk limits failed\n"), 1);
}

// Without the engine the window says what is missing and what to do, not "see the log".
TEST(UsageModel, WithoutAnEngineRootItIsDoneBeforeLoadReturns)
{
    qunsetenv("VESK_ROOT");
    UsageModel model;
    model.load();
    EXPECT_FALSE(model.loading());
    EXPECT_EQ(model.error(), "Tromble's engine is missing: VESK_ROOT is not set. Install the engine, set VESK_ROOT to its "
                             "folder (the one that holds bin/vesk) and start Tromble again.");
    model.checkLimits();
    EXPECT_FALSE(model.loading());
    EXPECT_FALSE(model.checking());
    EXPECT_FALSE(TestHome::readLog().contains("vesk"));
}

TEST(UsageModel, AnEngineThatCannotStartIsNotLogged)
{
    const QString root = TestHome::path() + "/empty-root";
    QDir().mkpath(root);
    qputenv("VESK_ROOT", QFile::encodeName(root));
    UsageModel model;
    model.checkLimits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading() && !model.checking(); }, 60000));
    EXPECT_EQ(model.error(), "Tromble's engine is missing: there is no " + root + "/bin/vesk. Install the engine there, "
                             "or set VESK_ROOT to the folder that holds bin/vesk and start Tromble again.");
    EXPECT_FALSE(TestHome::readLog().contains("vesk usage") || TestHome::readLog().contains("vesk limits"));
    // Said in the log once, whatever asks.
    EXPECT_EQ(TestHome::readLog().count(" engine: missing: " + root + "/bin/vesk is not there"), 1);
}

TEST(UsageModel, ACheckRunsUsageAndLimitsThenUsageAgain)
{
    EngineRoot engine;
    engine.script("usage", QJsonArray{QJsonObject{{"stdout", text(usage(1))}}, QJsonObject{{"stdout", text(usage(2))}}});
    UsageModel model;
    QSignalSpy checking(&model, &UsageModel::checkingChanged);
    model.checkLimits();
    EXPECT_TRUE(model.checking());
    EXPECT_TRUE(model.loading());
    waitIdle(model, engine, 3);
    EXPECT_EQ(checking.count(), 2);
    const QList<QStringList> calls = engine.callArgs();
    ASSERT_EQ(calls.size(), 3);
    // The first two start together, in either order; the last one follows "limits".
    EXPECT_TRUE((calls.mid(0, 2) == QList<QStringList>{{"usage", "7"}, {"limits"}})
                || (calls.mid(0, 2) == QList<QStringList>{{"limits"}, {"usage", "7"}}));
    EXPECT_EQ(calls.at(2), (QStringList{"usage", "7"}));
    EXPECT_FALSE(engine.calls().value(1).value("env").toObject().contains("VESK_CLAUDE"));
}

TEST(UsageModel, AFirstLoadThatAnswersLastNeitherEndsTheLoadingNorReplacesTheNewerReport)
{
    EngineRoot engine;
    const QString gate = TestHome::path() + "/first-usage.go";
    engine.script("usage", QJsonArray{QJsonObject{{"stdout", text(usage(1))}, {"gate", gate}},
                                      QJsonObject{{"stdout", text(usage(2))}}});
    // The stand-in answers calls in the order they reach it: "limits" waits until the
    // first load has reached it, so on a busy machine the second load cannot overtake it.
    const QString limitsGate = TestHome::path() + "/limits.go";
    engine.script("limits", QJsonObject{{"gate", limitsGate}});
    UsageModel model;
    model.checkLimits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 2; }, 60000));
    ASSERT_TRUE(Files::writeAtomic(limitsGate, ""));
    // "limits" and the second load are done while the first load still waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return engine.calls().size() == 3 && days(model) == 2; }, 60000));
    EXPECT_FALSE(model.checking());
    EXPECT_TRUE(model.loading());
    ASSERT_TRUE(Files::writeAtomic(gate, ""));
    waitIdle(model, engine, 3);
    EXPECT_EQ(days(model), 2);
}

TEST(UsageModel, TheTickerChecksOnlyWhenVisibleAndIdle)
{
    EngineRoot engine;
    engine.script("usage", QJsonObject{{"stdout", text(usage(3))}});
    UsageModel model;
    model.startTicking();
    const QTimer* ticker = model.ticker();
    ASSERT_TRUE(ticker);
    EXPECT_TRUE(ticker->isActive());
    EXPECT_EQ(ticker->interval(), 60000);
    model.startTicking();
    EXPECT_EQ(model.ticker(), ticker);  // one timer only
    EXPECT_EQ(model.findChildren<QTimer*>().size(), 1);

    auto tick = [&] { QMetaObject::invokeMethod(const_cast<QTimer*>(ticker), "timeout"); };
    tick();  // hidden
    EXPECT_FALSE(model.checking());
    EXPECT_TRUE(engine.calls().isEmpty());

    bool visible = true;
    model.setVisible([&] { return visible; });
    model.load();  // busy loading
    tick();
    EXPECT_FALSE(model.checking());
    waitIdle(model, engine);
    EXPECT_EQ(engine.calls().size(), 1);

    tick();
    EXPECT_TRUE(model.checking());
    tick();  // busy checking: skipped
    waitIdle(model, engine, 4);
    EXPECT_EQ(engine.calls().size(), 4);

    visible = false;
    tick();
    EXPECT_FALSE(model.checking());
    EXPECT_EQ(engine.calls().size(), 4);
}

TEST(UsageModel, ARunPastItsTimeLimitFailsAndTheTickerGoesOn)
{
    EngineRoot engine;
    StatsEngine::setTimeoutForTesting(300, "limits");
    engine.script("limits", QJsonObject{{"delay", 60}});
    engine.script("usage", QJsonObject{{"stdout", text(usage(4))}});
    UsageModel model;
    model.setVisible([] { return true; });
    model.checkLimits();
    // On a loaded machine "limits" can be ended before it records its call: count the loads.
    auto loads = [&] { return engine.callArgs().count(QStringList{"usage", "7"}); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return loads() == 2 && !model.loading() && !model.checking(); }, 60000));
    ASSERT_TRUE(engine.waitUntilDone());
    EXPECT_EQ(days(model), 4);
    EXPECT_EQ(TestHome::readLog().count(" vesk limits failed\n"), 1);
    StatsEngine::setTimeoutForTesting(0, {});
    engine.script("limits", QJsonObject{});
    const int before = engine.calls().size();
    model.onTick();
    EXPECT_TRUE(model.checking());
    waitIdle(model, engine, before + 3);
}
