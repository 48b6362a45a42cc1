/*
 * Checks the way of a mission from JSON to a Mission record and back. Reading has to fill gaps
 * with defaults, refuse wrong types with a reason and hold on to keys it does not know. Writing
 * has to put those keys back, sort all keys and leave out fields that are absent. The reading
 * cases are mostly rows of one table run by MissionDecode, and expected objects are built with
 * parse, so they are compared by content and not by layout.
 */
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "base/Json.h"
#include "support/QtPrinting.h"

#include <QJsonDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Text that does not parse becomes an empty object, so a typing mistake in an expected value shows
// up as a comparison with {}.
QJsonObject parse(const char* json)
{
    return Json::parseObject(QByteArray(json)).value_or(QJsonObject());
}

// The top-level keys of the written bytes in the order they appear.
QStringList keyOrder(const QByteArray& bytes)
{
    QStringList keys;
    // Depends on an indent of four spaces per level: a deeper line has a space where the quote is
    // looked for and is skipped. In a line that starts with four spaces and "brief", the name
    // begins at 5 and the closing quote is at 10, so mid(5, 5) gives brief.
    for (const QByteArray& line : bytes.split('\n'))
        if (line.startsWith("    \"")) keys << QString::fromUtf8(line.mid(5, line.indexOf('"', 5) - 5));
    return keys;
}

}  // namespace

TEST(Mission, TitleOnlyFileReadsWithDefaultsAndWritesTheAlwaysKeys)
{
    const auto m = Mission::decode(QByteArray(R"({"title":"Morning News"})"));
    ASSERT_TRUE(m);
    // A default record with just the title set, so a default that decode fills in differently
    // fails the comparison.
    Mission expected;
    expected.title = QStringLiteral("Morning News");
    EXPECT_EQ(*m, expected);
    EXPECT_TRUE(m->sources.reddit.isEmpty() && m->sources.web.isEmpty());
    EXPECT_FALSE(m->sources.hn || m->sources.mine || m->sources.track);
    // These are absent, which is not the same as empty: the lists in sources above exist and have
    // no entries.
    EXPECT_FALSE(m->satellites || m->schedule || m->watch || m->kind || m->model || m->tags);

    // brief, title and both source lists are written even when empty. Absent optional fields get
    // no key at all.
    EXPECT_EQ(m->toJson(), parse(R"({"brief":"","sources":{"reddit":[],"web":[]},"title":"Morning News"})"));
}

struct DecodeCase {
    // Becomes part of the test's name, so it may hold only letters, digits and underscores and has
    // to be unique in the table.
    const char* name;
    const char* json;
    std::function<void(const Mission&)> check;  // empty: the file must fail
};

// Without this GoogleTest would print a failing row as raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MissionDecode : public testing::TestWithParam<DecodeCase> {};

TEST_P(MissionDecode, Reads)
{
    const DecodeCase& c = GetParam();
    QString why;
    const auto m = Mission::decode(QByteArray(c.json), &why);
    // An empty std::function tests as false, which is how a row says that its file must be
    // refused.
    if (!c.check) {
        EXPECT_FALSE(m) << "should fail: " << c.json;
        EXPECT_FALSE(why.isEmpty());
        return;
    }
    ASSERT_TRUE(m) << why.toStdString();
    c.check(*m);
}

// The rows that end in {} must fail. The title may not be missing, null or a number, though null
// is accepted for brief and the optional fields. One value of the wrong type refuses the whole
// file, however deep it sits: a text in place of a list, a 2.5 among the weekdays, or a number
// among the tags.
INSTANTIATE_TEST_SUITE_P(
    Table, MissionDecode,
    testing::Values(
        DecodeCase{"NullBriefIsEmpty", R"({"title":"T","brief":null})",
                   [](const Mission& m) { EXPECT_EQ(m.brief, QString()); }},
        DecodeCase{"NullOptionalIsAbsent", R"({"title":"T","model":null,"satellites":null,"schedule":null})",
                   [](const Mission& m) { EXPECT_FALSE(m.model || m.satellites || m.schedule); }},
        DecodeCase{"EmptySatelliteIsAgentWithEmptySources", R"({"title":"T","satellites":[{}]})",
                   [](const Mission& m) {
                       // ASSERT leaves just this lambda, which is enough to keep at(0) from being
                       // reached on a missing or empty list.
                       ASSERT_TRUE(m.satellites);
                       ASSERT_EQ(m.satellites->size(), 1);
                       EXPECT_EQ(m.satellites->at(0), Mission::Satellite());
                       EXPECT_EQ(m.satellites->at(0).name, QStringLiteral("agent"));
                   }},
        DecodeCase{"NullSatelliteNameIsAgent", R"({"title":"T","satellites":[{"name":null,"model":"m"}]})",
                   [](const Mission& m) {
                       // A null name counts as a missing one, and the other fields of the
                       // satellite are still read.
                       EXPECT_EQ(m.satellites->at(0).name, QStringLiteral("agent"));
                       EXPECT_EQ(m.satellites->at(0).model, QStringLiteral("m"));
                   }},
        DecodeCase{"EmptyWatchHasEmptyUntil", R"({"title":"T","watch":{}})",
                   [](const Mission& m) {
                       // An empty object makes a watch that exists with an empty until, while a
                       // missing key makes no watch.
                       ASSERT_TRUE(m.watch);
                       EXPECT_EQ(m.watch->until, QString());
                   }},
        DecodeCase{"EmptyScheduleHasNoField", R"({"title":"T","schedule":{}})",
                   [](const Mission& m) { EXPECT_EQ(m.schedule, Mission::Schedule()); }},
        DecodeCase{"FullFile",
                   R"({"title":"T","brief":"B","icon":"sun.max","kind":"watch","lead":"ann-1a2b",
                       "sources":{"reddit":["qt"],"hn":"kde","web":["a.org"],"mine":true,"track":["9400"]},
                       "satellites":[{"name":"scout","sources":{"web":["b.org"]},"model":"m1","effort":"high","person":"bo-0f0f"}],
                       "schedule":{"everyHours":4,"dailyAt":"08:00","everyMinutes":15,"weekdays":[2,3],
                                   "startAt":1759999999.5,"endAt":1800000000,"onceAt":1760000000,"everyDays":2},
                       "watch":{"until":"it ships"},"model":"m0","effort":"low","tags":["a","b"],"role":"Editor",
                       "circle":"News","objective":"Know","plugins":["maps"]})",
                   [](const Mission& m) {
                       EXPECT_EQ(m.brief, QStringLiteral("B"));
                       EXPECT_EQ(m.kind, QStringLiteral("watch"));
                       EXPECT_EQ(m.lead, QStringLiteral("ann-1a2b"));
                       EXPECT_EQ(m.sources.reddit, QStringList{QStringLiteral("qt")});
                       EXPECT_EQ(m.sources.hn, QStringLiteral("kde"));
                       EXPECT_EQ(m.sources.mine, true);
                       EXPECT_EQ(m.sources.track, QStringList{QStringLiteral("9400")});
                       EXPECT_EQ(m.satellites->at(0).person, QStringLiteral("bo-0f0f"));
                       EXPECT_EQ(m.satellites->at(0).sources.web, QStringList{QStringLiteral("b.org")});
                       EXPECT_EQ(m.schedule->everyHours, 4);
                       EXPECT_EQ(m.schedule->weekdays, (QList<qint64>{2, 3}));
                       // A time keeps its fraction, unlike everyHours, where the row with 1.5 is
                       // refused.
                       EXPECT_EQ(m.schedule->startAt, 1759999999.5);
                       EXPECT_EQ(m.schedule->everyDays, 2);
                       EXPECT_EQ(m.watch->until, QStringLiteral("it ships"));
                       EXPECT_EQ(m.tags, (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
                       EXPECT_EQ(m.plugins, QStringList{QStringLiteral("maps")});
                       // Each key in the file above has a field of its own. One that decode did
                       // not know would be left over here.
                       EXPECT_TRUE(m.unknown.isEmpty());
                   }},
        DecodeCase{"NoTitle", R"({"brief":"B"})", {}},
        DecodeCase{"NullTitle", R"({"title":null})", {}},
        DecodeCase{"NumberTitle", R"({"title":3})", {}},
        DecodeCase{"NumberBrief", R"({"title":"T","brief":3})", {}},
        DecodeCase{"TextWeekdays", R"({"title":"T","schedule":{"weekdays":"2"}})", {}},
        DecodeCase{"FractionWeekday", R"({"title":"T","schedule":{"weekdays":[2.5]}})", {}},
        DecodeCase{"FractionHours", R"({"title":"T","schedule":{"everyHours":1.5}})", {}},
        DecodeCase{"ObjectTags", R"({"title":"T","tags":{}})", {}},
        DecodeCase{"NumberInTags", R"({"title":"T","tags":["a",1]})", {}},
        DecodeCase{"TextMine", R"({"title":"T","sources":{"mine":"yes"}})", {}},
        DecodeCase{"SatelliteNotObject", R"({"title":"T","satellites":["scout"]})", {}},
        DecodeCase{"SatelliteBadSources", R"({"title":"T","satellites":[{"sources":[]}]})", {}},
        DecodeCase{"WatchUntilNumber", R"({"title":"T","watch":{"until":1}})", {}},
        DecodeCase{"TopLevelArray", R"([{"title":"T"}])", {}},
        DecodeCase{"NotJson", R"({"title":)", {}}),
    [](const testing::TestParamInfo<DecodeCase>& info) { return std::string(info.param.name); });

TEST(Mission, WritesSortedKeysAndNoNulls)
{
    Mission m;
    m.title = QStringLiteral("T");
    m.icon = QStringLiteral("sun.max");
    m.kind = QStringLiteral("orbit");
    m.lead = QStringLiteral("ann-1a2b");
    // Filled by position: the name, then empty sources, then the model. The object expected below
    // shows the same three.
    m.satellites = QList<Mission::Satellite>{Mission::Satellite{QStringLiteral("scout"), {}, QStringLiteral("m1"), {}, {}, {}}};
    m.schedule = Mission::Schedule{};
    m.schedule->dailyAt = QStringLiteral("08:00");
    m.schedule->weekdays = QList<qint64>{2, 3, 4, 5, 6};
    m.watch = Mission::Watch{};
    m.model = QStringLiteral("m0");
    m.effort = QStringLiteral("low");
    // Set but empty, so it has to be written as [], where an absent list would get no key.
    m.tags = QStringList{};
    m.role = QStringLiteral("Editor");
    m.circle = QStringLiteral("News");
    m.objective = QStringLiteral("Know");
    m.plugins = QStringList{QStringLiteral("maps")};

    const QByteArray bytes = m.encode();
    // Searching the raw bytes is enough because none of the values set above contains this word.
    EXPECT_FALSE(bytes.contains("null"));
    // brief and sources were not set above and still appear, as they are among the keys that are
    // written in any case.
    EXPECT_EQ(keyOrder(bytes),
              (QStringList{"brief", "circle", "effort", "icon", "kind", "lead", "model", "objective", "plugins",
                           "role", "satellites", "schedule", "sources", "tags", "title", "watch"}));
    const QJsonObject written = Json::parseObject(bytes).value();
    EXPECT_EQ(written.value("satellites").toArray().at(0).toObject(),
              parse(R"({"model":"m1","name":"scout","sources":{"reddit":[],"web":[]}})"));
    EXPECT_EQ(written.value("schedule").toObject(), parse(R"({"dailyAt":"08:00","weekdays":[2,3,4,5,6]})"));
    EXPECT_EQ(written.value("watch").toObject(), parse(R"({"until":""})"));
    EXPECT_EQ(written.value("tags").toArray(), QJsonArray());

    // What is written reads back as the same record.
    EXPECT_EQ(Mission::decode(bytes), m);
}

TEST(Mission, KeepsUnknownKeysWhenRewritten)
{
    // Puts one unknown key on each level: engineNote, rss, color, jitter and since. Each has to
    // come back in its own place.
    const QByteArray file = R"({"title":"T","engineNote":{"x":1},
        "sources":{"web":["a.org"],"rss":["feed"]},
        "satellites":[{"name":"scout","color":"red"}],
        "schedule":{"dailyAt":"08:00","jitter":5},
        "watch":{"until":"done","since":"2026"}})";
    auto m = Mission::decode(file);
    ASSERT_TRUE(m);
    // Holds the unknown keys of the top level alone. Those inside sources, satellites, schedule
    // and watch are not listed here but still come back in the output below.
    EXPECT_EQ(m->unknown, parse(R"({"engineNote":{"x":1}})"));

    m->title = QStringLiteral("Renamed");
    const QJsonObject out = m->toJson();
    EXPECT_EQ(out.value("title").toString(), QStringLiteral("Renamed"));
    EXPECT_EQ(out.value("engineNote").toObject(), parse(R"({"x":1})"));
    EXPECT_EQ(out.value("sources").toObject().value("rss").toArray(), QJsonArray{"feed"});
    EXPECT_EQ(out.value("satellites").toArray().at(0).toObject().value("color").toString(), QStringLiteral("red"));
    EXPECT_EQ(out.value("schedule").toObject().value("jitter").toInt(), 5);
    EXPECT_EQ(out.value("watch").toObject().value("since").toString(), QStringLiteral("2026"));

    // A key the engine added to the file since the record was read survives too,
    // and a removed optional field stays removed.
    m->watch.reset();
    // Stands for the file as it is at the time of writing. toJson takes over what it does not know
    // from it, here addedLater, but the record decides about the known keys: watch is in the file,
    // absent in the record, and so it goes.
    QJsonObject onDisk = Json::parseObject(file).value();
    onDisk.insert("addedLater", true);
    const QJsonObject merged = m->toJson(onDisk);
    EXPECT_TRUE(merged.value("addedLater").toBool());
    EXPECT_FALSE(merged.contains("watch"));
}

TEST(Mission, KindLabels)
{
    // The match is exact, so "task" gives Task but "Task" falls back to Routine, like a missing or
    // unknown kind.
    const std::pair<std::optional<QString>, QString> table[] = {
        {std::nullopt, "Routine"}, {"orbit", "Routine"}, {"Orbit", "Routine"}, {"watch", "Watch"},
        {"heartbeat", "Heartbeat"}, {"task", "Task"}, {"Task", "Routine"}, {"anything", "Routine"}};
    for (const auto& [kind, label] : table) {
        Mission m;
        m.kind = kind;
        EXPECT_EQ(m.kindLabel(), label) << kind.value_or("(none)").toStdString();
    }
}
