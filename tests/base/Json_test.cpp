#include "base/Json.h"

#include <gtest/gtest.h>

TEST(Json, KeepsUnknownKeysAndDropsRemovedKnownOnes)
{
    const QJsonObject original{{"title", "Old"}, {"brief", "gone"}, {"extra", 7}};
    const QJsonObject encoded{{"title", "New"}};
    const QJsonObject out = Json::keepUnknown(original, encoded, {"title", "brief"});
    EXPECT_EQ(out, (QJsonObject{{"title", "New"}, {"extra", 7}}));
}
