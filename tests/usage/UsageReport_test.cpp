/*
 * Feeds JSON text to the decoders of the usage and activity reports and checks that a document
 * yields either a complete report or none at all. The fixtures supply a valid base object; with
 * and without change one member of it, bytes turns it into text, and plus adds raw text that a
 * QJsonObject could not hold, such as a key written twice or broken syntax. Tables pair these
 * inputs with the expected verdict, and the checks around them read decoded values one by one. The
 * tests share no state, as each builds its own objects.
 */
#include "usage/ActivityReport.h"
#include "usage/UsageReport.h"
#include "UsageFixtures.h"

#include <gtest/gtest.h>
#include <functional>

using namespace UsageFixtures;

namespace {

// toJson() without an argument writes the indented form, which closes with a line break, the last
// brace and another line break. The "cut short" case relies on that ending: chopped(3) takes off
// just those three characters and leaves the object unclosed.
QByteArray bytes(const QJsonObject& object)
{
    return QJsonDocument(object).toJson();
}

// The document with one more member written as raw JSON, after the others.
QByteArray plus(const QByteArray& document, const QByteArray& member)
{
    // The last closing brace is the outermost one, since only white space follows it in what
    // bytes() gives. The new member goes in front of it behind a comma, so the document must
    // already hold a member: {"a": 1} with "b": 2 becomes {"a": 1, "b": 2}. An empty member leaves
    // a bare comma, which one case below uses.
    const qsizetype end = document.lastIndexOf('}');
    return document.left(end) + ", " + member + document.mid(end);
}

// Takes a QJsonValue rather than a number, so that a case can pass 12.5 or the text "12" where a
// whole number belongs. resetsAt is optional and left out; cases that want it add it.
QJsonObject window(const QJsonValue& pct = 12)
{
    return {{"name", "Current session"}, {"pct", pct}, {"resets", "3pm"}};
}

// The half second shows that a reading's time may be fractional, unlike pct. notes is optional and
// left out.
QJsonObject limits(const QJsonArray& windows)
{
    return {{"at", 1765540800.5}, {"windows", windows}};
}

}  // namespace

TEST(UsageReport, ReadsEveryMember)
{
    // period, days, from, total, by_project and ties_out are checked below but not inserted here:
    // they come from usageFor.
    QJsonObject full = usageFor("7", 7);
    // One window has resetsAt and the other has not, so a single reading shows both outcomes of
    // the optional member.
    full.insert("limits", QJsonObject{{"at", 1765540800.25},
                                      {"windows", QJsonArray{with(window(42), "resetsAt", 1765558800),
                                                             window(7)}},
                                      {"notes", QJsonArray{"Last 24h · 12 requests"}}});
    full.insert("requests_24h", 12);
    full.insert("requests_7d", 80);
    full.insert("period_requests", 80);
    // QJsonObject keeps its keys sorted, capitals before small letters, so "at" is written last
    // although it is listed first here. The check of the reading's keys expects that order.
    full.insert("history", QJsonArray{QJsonObject{{"at", 1765540000}, {"Current session", 40}, {"Weekly", 12.5}}});
    // A member the report does not know must be passed over without failing the decode.
    full.insert("unknown", QJsonObject{{"anything", QJsonArray{1, "x"}}});
    const auto r = UsageReport::decode(bytes(full));
    // ASSERT leaves the test when nothing was decoded, so the dereferences below never meet an
    // empty result.
    ASSERT_TRUE(r);
    EXPECT_EQ(r->days, 7);
    EXPECT_EQ(r->from, "2026-12-05");
    EXPECT_EQ(r->total, (UsageReport::Tokens{10, 20, 30, 40}));
    // 10 + 20 + 30 + 40: the sum takes in all four counts, the cache ones too.
    EXPECT_EQ(r->total.total(), 100);
    EXPECT_EQ(r->by_project.keys(), QStringList{"-home-jo-repos-app"});
    EXPECT_TRUE(r->ties_out);
    ASSERT_TRUE(r->limits);
    EXPECT_DOUBLE_EQ(r->limits->at, 1765540800.25);
    ASSERT_EQ(r->limits->windows.size(), 2);
    // resetsAt went in as a whole number and is compared as a floating-point one; both spellings
    // are the same time.
    EXPECT_EQ(r->limits->windows[0], (UsageReport::Window{"Current session", 42, "3pm", 1765558800.0}));
    EXPECT_EQ(r->limits->windows[1].resetsAt, std::nullopt);
    EXPECT_EQ(r->limits->notes, QStringList{"Last 24h · 12 requests"});
    EXPECT_EQ(r->requests_24h, 12);
    EXPECT_EQ(r->requests_7d, 80);
    EXPECT_EQ(r->period, "7");
    EXPECT_EQ(r->period_requests, 80);
    ASSERT_TRUE(r->history);
    ASSERT_EQ(r->history->size(), 1);
    const UsageReport::Reading& reading = r->history->at(0);
    EXPECT_EQ(reading.keys(), (QStringList{"Current session", "Weekly", "at"}));  // in the document's order
    EXPECT_EQ(reading.value("at"), 1765540000.0);
    EXPECT_EQ(reading.value("Weekly"), 12.5);
    // A name the reading lacks gives nullopt, not 0, so it can be told from a window at zero
    // percent.
    EXPECT_EQ(reading.value("Monthly"), std::nullopt);
}

TEST(UsageReport, AcceptsOrRejectsWhole)
{
    const QJsonObject base = usage();
    // Holds bytes rather than an object, because many inputs are not valid JSON or could not be
    // built as a QJsonObject.
    struct Case {
        const char* name;
        QByteArray bytes;
        bool decodes;
    };
    // Null counts as absent for limits and requests_24h but fails the required days. A wrong kind
    // in an optional member fails the whole report instead of dropping that member. Whole numbers
    // are judged by value: 2e3 and -0 pass, 1.5 does not. 9223372036854775808 is 2^63, one more
    // than a signed 64-bit integer holds, and 1e400 is beyond a double, so both fail, the latter
    // even in an unknown member. When a key comes twice, both values must be of the right kind.
    const std::vector<Case> cases{
        {"only the required keys", bytes(base), true},
        {"white space around", "\n  " + bytes(base) + "  \n\t", true},
        {"empty maps", bytes(with(with(with(with(base, "by_day", QJsonObject()), "by_source", QJsonObject()),
                                       "by_model", QJsonObject()), "by_project", QJsonObject())), true},
        {"limits null", bytes(with(base, "limits", QJsonValue::Null)), true},
        {"requests_24h null", bytes(with(base, "requests_24h", QJsonValue::Null)), true},
        {"an empty reading", bytes(with(base, "limits", limits({}))), true},
        {"whole at", bytes(with(base, "limits", with(limits({window()}), "at", 1765540800))), true},
        {"history entry without at", bytes(with(base, "history", QJsonArray{QJsonObject{{"Weekly", 3}}})), true},
        {"history empty", bytes(with(base, "history", QJsonArray())), true},
        {"pct 12.5", bytes(with(base, "limits", limits({window(12.5)}))), false},
        {"pct as text", bytes(with(base, "limits", limits({window("12")}))), false},
        {"limits without windows", bytes(with(base, "limits", QJsonObject{{"at", 1}})), false},
        {"a window without resets", bytes(with(base, "limits", limits({without(window(), "resets")}))), false},
        {"a window with resets null", bytes(with(base, "limits", limits({with(window(), "resets", QJsonValue::Null)}))), false},
        {"resetsAt as text", bytes(with(base, "limits", limits({with(window(), "resetsAt", "soon")}))), false},
        {"notes not texts", bytes(with(base, "limits", with(limits({window()}), "notes", QJsonArray{"a", 3}))), false},
        {"notes as text", bytes(with(base, "limits", with(limits({window()}), "notes", "a"))), false},
        {"a line of text before", "Reading transcripts...\n" + bytes(base), false},
        {"a line of text after", bytes(base) + "done\n", false},
        {"two objects", bytes(base) + bytes(base), false},
        {"an array", "[" + bytes(base) + "]", false},
        {"empty", "", false},
        {"days missing", bytes(without(base, "days")), false},
        {"days null", bytes(with(base, "days", QJsonValue::Null)), false},
        {"days 7.5", bytes(with(base, "days", 7.5)), false},
        {"days as text", bytes(with(base, "days", "7")), false},
        {"ties_out missing", bytes(without(base, "ties_out")), false},
        {"ties_out as number", bytes(with(base, "ties_out", 1)), false},
        {"total missing a count", bytes(with(base, "total", without(tokens(1), "cache_read"))), false},
        {"a day with 1.5 tokens", bytes(with(base, "by_day", QJsonObject{{"d", tokens(1, 2, 3)}, {"e", with(tokens(1), "input", 1.5)}})), false},
        {"by_model as an array", bytes(with(base, "by_model", QJsonArray())), false},
        {"requests_24h as text", bytes(with(base, "requests_24h", "12")), false},
        {"requests_7d fractional", bytes(with(base, "requests_7d", 1.5)), false},
        {"period as number", bytes(with(base, "period", 7)), false},
        {"limits as text", bytes(with(base, "limits", "none")), false},
        {"history as object", bytes(with(base, "history", QJsonObject())), false},
        {"history with a text value", bytes(with(base, "history", QJsonArray{QJsonObject{{"at", 1}, {"Weekly", "3"}}})), false},
        {"history with a non-object", bytes(with(base, "history", QJsonArray{3})), false},
        // Faults anywhere fail the report, in values never read too.
        {"cut short", bytes(base).chopped(3), false},
        {"a comma after the last member", plus(bytes(base), ""), false},
        {"an unknown member of bad syntax", plus(bytes(base), R"("extra": [1, tru])"), false},
        {"an unknown member out of range", plus(bytes(base), R"("extra": {"far": 1e400})"), false},
        {"an unknown text with a bad escape", plus(bytes(base), R"("extra": "\q")"), false},
        {"invalid UTF-8 in an unknown text", plus(bytes(base), "\"extra\": \"\xC3\x28\""), false},
        {"invalid UTF-8 in an unknown key", plus(bytes(base), "\"e\xFF\": 1"), false},
        {"an unknown member nested deep", plus(bytes(base), "\"extra\": " + QByteArray(200, '[') + QByteArray(200, ']')), true},
        {"a known key written with escapes", bytes(base).replace("\"days\"", "\"\\u0064ays\""), true},
        {"a key twice, both of their kind", plus(bytes(base), R"("days": 9)"), true},
        {"a key twice, the second of the wrong kind", plus(bytes(base), R"("days": "9")"), false},
        {"a key twice, the first of the wrong kind", plus(bytes(without(base, "days")), R"("days": "9", "days": 9)"), false},
        {"days 9223372036854775808", plus(bytes(without(base, "days")), R"("days": 9223372036854775808)"), false},
        {"requests_24h -0", plus(bytes(base), R"("requests_24h": -0)"), true},
        {"requests_24h 1e400", plus(bytes(base), R"("requests_24h": 1e400)"), false},
        {"requests_24h 2e3", plus(bytes(base), R"("requests_24h": 2e3)"), true},
        {"a period with half a surrogate pair", plus(bytes(base), R"("period": "7\ud800")"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares two booleans, so a document wrongly accepted fails just as one wrongly rejected
        // does. EXPECT lets the remaining cases run.
        EXPECT_EQ(UsageReport::decode(c.bytes).has_value(), c.decodes);
    }
    // The base has its own days, and plus writes the 9 behind it, so keeping the first value would
    // show the base's number here.
    EXPECT_EQ(UsageReport::decode(plus(bytes(base), R"("days": 9)"))->days, 9);  // the last counts
    EXPECT_EQ(UsageReport::decode(plus(bytes(base), R"("requests_24h": 2e3)"))->requests_24h, 2000);
    EXPECT_EQ(UsageReport::decode(plus(bytes(base), R"("period": "7\ud800 \ud83d\ude00")"))->period,
              QString("7\uFFFD \U0001F600"));
    const auto bare = UsageReport::decode(bytes(base));
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->limits || bare->requests_24h || bare->requests_7d || bare->period || bare->period_requests
                 || bare->history);
}

TEST(UsageReport, IntegersUpToSixtyFourBits)
{
    // 9007199254740993 is 2^53 + 1, which a double cannot hold: read through one it would come out
    // as 9007199254740992. The negative count and the empty "from" pass too, as the decoder asks
    // for the right kind and not for a sensible value.
    EXPECT_EQ(UsageReport::decode(R"({"days": 9007199254740993, "from": "", "total": {"input": -5, "output": 0,
        "cache_write": 0, "cache_read": 0}, "by_day": {}, "by_source": {}, "by_model": {}, "by_project": {},
        "ties_out": false})")->days, 9007199254740993LL);
    // 1e30 is a whole number but far above the 64-bit limit of about 9.22e18, so the report is
    // refused rather than the value clamped.
    EXPECT_FALSE(UsageReport::decode(R"({"days": 1e30, "from": "", "total": {"input": 1, "output": 0,
        "cache_write": 0, "cache_read": 0}, "by_day": {}, "by_source": {}, "by_model": {}, "by_project": {},
        "ties_out": false})"));
}

TEST(ActivityReport, AcceptsOrRejectsWhole)
{
    const QJsonObject base = activity();
    // An object is enough here, since these cases are well-formed JSON and differ in their members
    // alone.
    struct Case {
        const char* name;
        QJsonObject object;
        bool decodes;
    };
    // 1e19 is whole but above the signed 64-bit limit, so it fails as 2.5 does. A fault deep
    // inside, such as half a token for one model on one day, still fails the whole report.
    const std::vector<Case> cases{
        {"only the required keys", base, true},
        {"empty maps", with(with(base, "models", QJsonObject()), "days", QJsonObject()), true},
        {"optional nulls", with(with(with(base, "checks", QJsonValue::Null), "favorite", QJsonValue::Null),
                                "saved_until", QJsonValue::Null), true},
        {"ties_out missing", without(base, "ties_out"), false},
        {"days missing", without(base, "days"), false},
        {"sessions null", with(base, "sessions", QJsonValue::Null), false},
        {"sessions 2.5", with(base, "sessions", 2.5), false},
        {"sessions too large", with(base, "sessions", 1e19), false},
        {"peak_hour as text", with(base, "peak_hour", "9"), false},
        {"favorite as number", with(base, "favorite", 4), false},
        {"a model without claude", with(base, "models", QJsonObject{{"m", QJsonObject{{"input", 1}, {"output", 2}}}}), false},
        {"a day without tokens", with(base, "days", QJsonObject{{"2026-12-01", QJsonObject{{"messages", 1}}}}), false},
        {"a day's tokens fractional",
         with(base, "days", QJsonObject{{"2026-12-01", QJsonObject{{"messages", 1}, {"tokens", QJsonObject{{"m", 0.5}}}}}}), false},
        {"period as number", with(base, "period", 30), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ActivityReport::decode(bytes(c.object)).has_value(), c.decodes);
    }
    EXPECT_FALSE(ActivityReport::decode("stats: reading\n" + bytes(base)));

    // Starts from the required members and adds the optional ones; period, sessions and the token
    // figures checked below are the fixture's.
    QJsonObject full = base;
    full.insert("saved_until", "2026-11-30");
    full.insert("checks", 4);
    full.insert("check_messages", 8);
    full.insert("peak_hour", 14);
    full.insert("favorite", "claude-haiku-4-5");
    const auto r = ActivityReport::decode(bytes(full));
    ASSERT_TRUE(r);
    EXPECT_EQ(r->period, "all");
    EXPECT_EQ(r->saved_until, "2026-11-30");
    EXPECT_EQ(r->sessions, 3);
    EXPECT_EQ(r->messages, 120);
    EXPECT_EQ(r->active_days, 2);
    EXPECT_EQ(r->checks, 4);
    EXPECT_EQ(r->check_messages, 8);
    EXPECT_EQ(r->peak_hour, 14);
    EXPECT_EQ(r->tokens_once, 5000);
    EXPECT_EQ(r->tokens_claude, 9000);
    EXPECT_EQ(r->favorite, "claude-haiku-4-5");
    // The figures agree with one another: 1000 and 4000 make the 5000 of tokens_once and of the
    // day, and 9000 is tokens_claude.
    EXPECT_EQ(r->models.value("claude-haiku-4-5"), (ActivityReport::Model{1000, 4000, 9000}));
    EXPECT_EQ(r->days.value("2026-12-11").messages, 120);
    EXPECT_EQ(r->days.value("2026-12-11").tokens.value("claude-haiku-4-5"), 5000);
    const auto bare = ActivityReport::decode(bytes(base));
    EXPECT_FALSE(bare->checks || bare->check_messages || bare->peak_hour || bare->saved_until || bare->favorite);
}
