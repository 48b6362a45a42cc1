// The start's warm-up: fontconfig loads and the font database is filled on threads of
// their own, and once waited for, the main thread finds every family there.
#include "shell/StartWarmUp.h"

#include <QFontDatabase>
#include <gtest/gtest.h>

TEST(StartWarmUp, FillsTheFontDatabaseBesideTheStartAndIsDoneOnceWaitedFor)
{
    StartWarmUp::Early early;
    StartWarmUp warmUp(early);
    warmUp.wait();
    const QStringList families = QFontDatabase::families();
    ASSERT_FALSE(families.isEmpty()) << "no fonts: scripts/setup installs fonts-dejavu-core";
    EXPECT_EQ(warmUp.fontFamilies(), families.size());
}
