/*
 * Checks that a switch starts off, stays silent when set to its present value, and signals a real
 * change with the new value.
 */
#include "app/Flag.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

TEST(Flag, StartsOffAndAnnouncesOnlyRealChanges)
{
    Flag flag;
    EXPECT_FALSE(flag.on());
    QSignalSpy spy(&flag, &Flag::onChanged);
    flag.setOn(false);
    EXPECT_EQ(spy.count(), 0);
    flag.setOn(true);
    flag.setOn(true);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    flag.toggle();
    EXPECT_FALSE(flag.on());
    EXPECT_EQ(spy.count(), 2);
}
