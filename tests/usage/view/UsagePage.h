#pragma once
// A usage model showing a report from its cache file, with nothing under way.
#include "UsageScene.h"
#include "base/Files.h"
#include "support/TestHome.h"
#include "usage/UsageModel.h"

#include <QTest>
#include <gtest/gtest.h>

namespace UsagePage {

inline void cache(const QJsonObject& report, const QString& word = "7")
{
    ASSERT_TRUE(Files::writeAtomic(TestHome::dataFolder() + "/usage/last-" + word + ".json", QJsonDocument(report).toJson()));
}

// Loads and waits for the engine's answer (none without an engine root: the cache stays).
inline void load(UsageModel& model)
{
    model.load();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.loading() && !model.checking(); }, 60000));
    QCoreApplication::processEvents();
}

}  // namespace UsagePage
