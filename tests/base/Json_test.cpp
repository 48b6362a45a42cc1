/*
 * Checks the JSON helpers from merging and typed reading to parsing, writing and loading files. A
 * Json::Reader carries its error from call to call, so a case that expects a second, separate
 * failure starts a new reader. File reads tell a missing file from an unreadable one, and the
 * unreadable kind carries a reason.
 */
#include "base/Json.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>

TEST(Json, KeepsUnknownKeysAndDropsRemovedKnownOnes)
{
    const QJsonObject original{{"title", "Old"}, {"brief", "gone"}, {"extra", 7}};
    const QJsonObject encoded{{"title", "New"}};
    // "brief" is in the known list but not in the new encoding, so it goes; "extra" is not in the
    // list, so its 7 stays.
    const QJsonObject out = Json::keepUnknown(original, encoded, {"title", "brief"});
    EXPECT_EQ(out, (QJsonObject{{"title", "New"}, {"extra", 7}}));
}

TEST(Json, StrictReaderFailsOnWrongTypeAndTreatsNullAsAbsent)
{
    const QJsonObject o{{"title", "T"}, {"brief", QJsonValue::Null}, {"count", 2.5}, {"tags", QJsonArray{"a", 1}}};
    Json::Reader r(o);
    EXPECT_EQ(r.requiredText("title"), QString("T"));
    EXPECT_FALSE(r.text("brief").has_value());
    // Asked before the 2.5 is read as an integer, since that failure turns ok() false for this
    // reader.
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
    // "zeta" is listed first above, so the order here comes from the keys and not from insertion.
    EXPECT_LT(out.indexOf("alpha"), out.indexOf("zeta"));
    EXPECT_TRUE(out.contains("\n    \"alpha\": true"));
    EXPECT_FALSE(Json::parseObject("[1]").has_value());
    EXPECT_FALSE(Json::parseObject("{").has_value());
}

TEST(Json, ObjectFileSaysWhyItCannotReadAFile)
{
    const QString home = QDir::homePath();
    ASSERT_TRUE(Files::writeAtomic(home + "/object.json", "{\"a\": 1}"));
    ASSERT_TRUE(Files::writeAtomic(home + "/list.json", "[1]"));
    ASSERT_TRUE(Files::writeAtomic(home + "/broken.json", "{\"a\": "));
    ASSERT_TRUE(Files::writeAtomic(home + "/empty.json", ""));
    // A plain blocking open of a pipe with no writer would wait for ever, so this entry also shows
    // that the read returns.
    ASSERT_EQ(::mkfifo(QFile::encodeName(home + "/pipe.json").constData(), 0600), 0);

    EXPECT_EQ(Json::objectFile(home + "/object.json").optional(), (QJsonObject{{"a", 1}}));
    EXPECT_TRUE(Json::objectFile(home + "/absent.json").isMissing());
    struct Case { const char* name; const char* reason; } unreadable[] = {
        {"list.json", "not a JSON object"},
        {"broken.json", "not JSON: "},
        {"empty.json", "not JSON: "},
        {"pipe.json", "not a regular file"},
    };
    for (const auto& c : unreadable) {
        const auto read = Json::objectFile(home + "/" + c.name);
        EXPECT_TRUE(read.isUnreadable()) << c.name;
        EXPECT_TRUE(read.reason().startsWith(c.reason)) << c.name << ": " << read.reason().toStdString();
        EXPECT_FALSE(Json::readObject(home + "/" + c.name)) << c.name;
    }
}

TEST(Json, WholeNumbers)
{
    // Doubles hold each whole number up to 2^53, about 9.007e15, so 9.0e15 passes and 1.0e16 does
    // not. Text and booleans are not converted.
    struct Case { QJsonValue value; std::optional<qint64> whole; } cases[] = {
        {3, 3},
        {-7.0, -7},
        {0.0, 0},
        {9.0e15, qint64(9000000000000000)},
        {2.5, std::nullopt},
        {-0.1, std::nullopt},
        {1.0e16, std::nullopt},  // past what a double holds exactly
        {std::numeric_limits<double>::infinity(), std::nullopt},
        {"3", std::nullopt},
        {true, std::nullopt},
        {QJsonValue::Null, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Json::wholeNumberOf(c.value), c.whole) << QJsonDocument(QJsonArray{c.value}).toJson().constData();

    // 4.0 counts as whole because the value decides, not how it was written.
    Json::Reader r(QJsonObject{{"n", 4.0}, {"f", 4.5}});
    EXPECT_EQ(r.integer("n"), 4);
    EXPECT_TRUE(r.ok());
    EXPECT_FALSE(r.integer("f"));
    EXPECT_EQ(r.error(), "f: not a whole number");
}
