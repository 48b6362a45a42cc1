// The texts of the turns column and the detail, and how their selections read
// and write the model.
#include "HistoryFixtures.h"
#include "history/HistoryLook.h"
#include "history/HistoryModel.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

// Below 1000 the number is printed as it is, from 1000 in rounded thousands, from a million with
// one decimal. The unit is chosen before rounding, so 999500 becomes "1000k" and not "1.0M".
TEST(HistoryLook, ShortTokenCountsAtTheirBounds)
{
    const struct {
        qint64 n;
        const char* text;
    } table[] = {{-5, "-5"}, {0, "0"}, {999, "999"}, {1000, "1k"}, {1499, "1k"}, {12345, "12k"}, {999499, "999k"},
                 {999500, "1000k"}, {999999, "1000k"}, {1000000, "1.0M"}, {1234567, "1.2M"}};
    for (const auto& row : table) EXPECT_EQ(HistoryLook::k(row.n), QString(row.text)) << row.n;
}

TEST(HistoryLook, TheTokenLineAddsInputAndBothCaches)
{
    QJsonObject o = sessionJson("s");
    o.insert("requests", 42);
    // Input is 1200 + 30000 + 500000 = 531200, shown as "531k". Output stands alone: 34567 rounds
    // up to "35k".
    o.insert("tokens", QJsonObject{{"in", 1200}, {"out", 34567}, {"cache_write", 30000}, {"cache_read", 500000}});
    const auto line = HistoryLook::tokenLine(*HistorySession::decode(Json::compact(o)));
    EXPECT_EQ(line.requests, "42 requests");
    EXPECT_EQ(line.out, "35k out");
    EXPECT_EQ(line.in, "531k in");
    EXPECT_EQ(line.tooltip, "Tokens this session used, from Claude Code's own transcript. Input includes cache reads "
                            "(500k) and writes (30k), which is most of it.");
}

TEST(HistoryLook, TimesOnlyForStampsWithFractions)
{
    // Paris is two hours ahead of UTC in May, so 10:00Z reads as 12:00 PM. The fraction is
    // required for a time to show, but it is not printed.
    EXPECT_EQ(HistoryLook::rowTime(QString("2025-05-01T10:00:00.123Z")), QString("May 1, 2025 at 12:00 PM"));
    EXPECT_EQ(HistoryLook::detailTime(QString("2025-05-01T10:00:00.123Z")), QString("Thursday, May 1, 2025 at 12:00 PM"));
    for (const std::optional<QString>& at : {std::optional<QString>("2025-05-01T10:00:00Z"), std::optional<QString>("soon"),
                                             std::optional<QString>()}) {
        // A valid stamp without a fraction is treated like the free text "soon" and like no stamp:
        // the result is empty, not an error.
        EXPECT_EQ(HistoryLook::rowTime(at), std::nullopt);
        EXPECT_EQ(HistoryLook::detailTime(at), std::nullopt);
    }
}

TEST(HistoryLook, TurnRowsAndAnswerFacts)
{
    QJsonObject claude = turnJson("Fix the build");
    claude.insert("byClaude", true);
    EXPECT_EQ(HistoryLook::turnRowText(*HistoryTurn::decode(Json::compact(claude))), "Started by Claude: Fix the build");
    // An empty prompt is taken for a turn made of an image, even though the images list in this
    // JSON is empty.
    EXPECT_EQ(HistoryLook::turnRowText(*HistoryTurn::decode(Json::compact(turnJson("")))), "(an image)");
    QJsonObject busy = turnJson("p");
    busy.insert("tools", 7);
    busy.insert("out", 12345);
    busy.insert("in", 999);
    // Both token counts use the short form, but only from 1000 on, so 12345 is cut to "12k" while
    // 999 stays whole.
    EXPECT_EQ(HistoryLook::answerFacts(*HistoryTurn::decode(Json::compact(busy))), "7 tool calls · 12k tokens out · 999 in");
}

TEST(HistoryLook, FindCountsAndWhatEachColumnShows)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", text(QJsonArray{sessionJson("a"), sessionJson("b")})}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{
        turnJson("plan one", "ok", "2025-05-01T10:00:00.100Z"), turnJson("other"),
        turnJson("plan two", "ok", "2025-05-01T10:01:00.100Z"), turnJson("x", "the PLAN")})}});
    HistoryModel m;
    // Before the load no session is selected, so both columns ask for a pick. The load then
    // selects a session and a turn by itself, without a further call here.
    EXPECT_EQ(HistoryLook::middle(m), HistoryLook::Middle::pickSession);
    EXPECT_EQ(HistoryLook::detail(m), HistoryLook::Detail::pickPlaceholder);
    m.load();
    settle(m);
    EXPECT_EQ(HistoryLook::middle(m), HistoryLook::Middle::session);
    EXPECT_EQ(HistoryLook::detail(m), HistoryLook::Detail::turn);

    m.setFind("zzz");
    EXPECT_EQ(HistoryLook::findCount(m), "None");
    m.setFind("plan");
    // Three of the four turns match, one of them by its answer alone. The count shown is the index
    // plus one, so index 0 reads as "1 of 3".
    EXPECT_EQ(HistoryLook::findCount(m), "1 of 3");
    // The first step back wraps from index 0 to 2, the second goes on to 1, which reads as "2 of
    // 3".
    m.nextMatch(-1);
    m.nextMatch(-1);
    EXPECT_EQ(HistoryLook::findCount(m), "2 of 3");
    // Matches that came while the index stayed at none count from 1.
    m.setFindIndex(-1);
    EXPECT_EQ(HistoryLook::findCount(m), "1 of 3");

    // The pinned answers: the placeholder until one is picked, even with a turn selected.
    m.togglePin(m.turns()[1]);
    m.setShowPinnedTurns(true);
    EXPECT_EQ(HistoryLook::middle(m), HistoryLook::Middle::pinnedAnswers);
    EXPECT_EQ(HistoryLook::detail(m), HistoryLook::Detail::pinPlaceholder);
    // The pick is made by the pin's id and kept apart from the selected turn. That is why the
    // detail showed a placeholder a moment ago although a turn was selected.
    HistoryLook::selectPin(m, m.pinnedTurns().first().id());
    EXPECT_EQ(HistoryLook::detail(m), HistoryLook::Detail::pinnedAnswer);
    EXPECT_EQ(HistoryLook::pinSelection(m), m.pinnedTurns().first().id());
    // An id that matches no pin clears the pick instead of keeping the one before.
    HistoryLook::selectPin(m, QString("no such pin"));
    EXPECT_EQ(m.pinnedPick(), std::nullopt);
}

TEST(HistoryLook, TurnSelectionWithPinTags)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", text(QJsonArray{sessionJson("a")})}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("older"), turnJson("newer")})}});
    HistoryModel m;
    m.load();
    settle(m);
    // The engine prints the oldest turn first and the model holds the newest first, so index 1 is
    // "older".
    const HistoryTurn older = m.turns()[1];
    // A turn can stand in two rows, its own and a pinned one whose value has "pin:" before the id.
    // Both select the same turn, and the tag remembers which row was meant. A value that matches
    // no turn is still kept as the tag, but the turn becomes empty and the selection then reads as
    // none.
    const struct {
        std::optional<QString> value;
        std::optional<QString> tag;
        std::optional<QString> turn;  // the prompt
        std::optional<QString> reads;
    } table[] = {
        {older.id(), older.id(), QString("older"), older.id()},
        {"pin:" + older.id(), "pin:" + older.id(), QString("older"), "pin:" + older.id()},
        {QString("no such turn"), QString("no such turn"), std::nullopt, std::nullopt},
        {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : table) {
        HistoryLook::selectTurn(m, row.value);
        EXPECT_EQ(m.turnTag(), row.tag);
        EXPECT_EQ(m.turn() ? std::optional(m.turn()->prompt) : std::nullopt, row.turn);
        EXPECT_EQ(HistoryLook::turnSelection(m), row.reads);
    }
    // A find moving to the turn reads as its main row, not its pinned one.
    m.setTurn(older);
    // The last row of the table left no selection, so turn and tag are both set here, in the way a
    // find sets them: the tag is the bare id.
    m.setTurnTag(older.id());
    EXPECT_EQ(HistoryLook::turnSelection(m), older.id());
}
