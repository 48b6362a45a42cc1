#include "base/Json.h"

#include <gtest/gtest.h>

TEST(Json, KeepsUnknownKeysAndDropsRemovedKnownOnes)
{
    const QJsonObject original{{"title", "Old"}, {"brief", "gone"}, {"extra", 7}};
    const QJsonObject encoded{{"title", "New"}};
    const QJsonObject out = Json::keepUnknown(original, encoded, {"title", "brief"});
    EXPECT_EQ(out, (QJsonObject{{"title", "New"}, {"extra", 7}}));
}

TEST(Json, StrictReaderFailsOnWrongTypeAndTreatsNullAsAbsent)
{
    const QJsonObject o{{"title", "T"}, {"brief", QJsonValue::Null}, {"count", 2.5}, {"tags", QJsonArray{"a", 1}}};
    Json::Reader r(o);
    EXPECT_EQ(r.requiredText("title"), QString("T"));
    EXPECT_FALSE(r.text("brief").has_value());
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.integer("count").has_value());
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.error().startsWith("count"));

    Json::Reader lists(o);
    EXPECT_FALSE(lists.textList("tags").has_value());
    EXPECT_FALSE(lists.ok());

    Json::Reader missing(QJsonObject{});
    EXPECT_FALSE(missing.requiredText("title").has_value());
    EXPECT_EQ(missing.error(), "title: missing");
}

TEST(Json, WritesIndentedWithSortedKeys)
{
    const QByteArray out = Json::write(QJsonObject{{"zeta", 1}, {"alpha", true}});
    EXPECT_LT(out.indexOf("alpha"), out.indexOf("zeta"));
    EXPECT_TRUE(out.contains("\n    \"alpha\": true"));
    EXPECT_FALSE(Json::parseObject("[1]").has_value());
    EXPECT_FALSE(Json::parseObject("{").has_value());
}
