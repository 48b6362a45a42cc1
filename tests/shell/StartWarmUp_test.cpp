// The start's warm-up: the font database is filled on a thread of its own, and once
// waited for, the main thread finds every family there without filling it again.
#include "shell/StartWarmUp.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(StartWarmUp, FillsTheFontDatabaseBesideTheStartAndIsDoneOnceWaitedFor)
{
    StartWarmUp warmUp;
    warmUp.wait();
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty()) << "no fonts: scripts/setup installs fonts-dejavu-core";
    EXPECT_EQ(warmUp.fontFamilies(), families.size());
}
