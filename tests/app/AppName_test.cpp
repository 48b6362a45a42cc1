#include "app/AppName.h"
#include "platform/AppInfo.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

// The name is fixed on first use, so each case is its own test (its own process).

TEST(AppName, BundleNameElseEditionName)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    AppInfo::setForTesting(QJsonObject{{"CFBundleName", 7}});  // not text: skipped
    EXPECT_EQ(AppName::shown(), "Tavlin");
}

TEST(AppName, BundleNameWhenText)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tavlin");
    AppInfo::setForTesting(QJsonObject{{"CFBundleName", "Tavlin Nightly"}});
    EXPECT_EQ(AppName::shown(), "Tavlin Nightly");
}
