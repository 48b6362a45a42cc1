// The board's derived values and its static formats.
#include "BoardFixtures.h"
#include "support/QtPrinting.h"

namespace {

// Keeps the order of the cards, so the comparisons below test sorting as well as filtering.
QList<qint64> ids(const QList<ChecklistItem>& items)
{
    QList<qint64> out;
    for (const ChecklistItem& c : items) out << c.id;
    return out;
}

// Builds a card straight from its three stamps without decoding a reply; the other fields keep
// their defaults.
ChecklistItem timed(std::optional<QString> accepted, std::optional<QString> started, std::optional<QString> finished)
{
    ChecklistItem c;
    c.accepted = std::move(accepted);
    c.started = std::move(started);
    c.finished = std::move(finished);
    return c;
}

}  // namespace

TEST(ChecklistModel, ScopeAndKey)
{
    EngineRoot engine;
    ChecklistModel board;
    // Before the first load the scope is a repository with an empty path, and a load without
    // arguments has nothing to read.
    EXPECT_EQ(board.scope(), (QStringList{"--repo", ""}));
    EXPECT_EQ(board.scopeKey(), "repo:");
    board.load();  // unscoped: nothing runs
    EXPECT_EQ(board.runsPending(), 0);

    // Runs on one board are not ordered against each other: each is let end first.
    board.load(QStringLiteral("/src/api"), QStringLiteral("m7"));  // the mission wins
    EXPECT_EQ(board.scope(), (QStringList{"--mission", "m7"}));
    EXPECT_EQ(board.scopeKey(), "mission:m7");
    ASSERT_TRUE(settle(board));
    // Had the old mission stayed, it would win over the path given here and the board would read
    // the wrong scope.
    board.load(QStringLiteral("/src/api"));  // a repository load clears the mission
    EXPECT_EQ(board.mission(), std::nullopt);
    EXPECT_EQ(board.scopeKey(), "repo:/src/api");
    ASSERT_TRUE(settle(board));
    board.load();  // reads the same scope again
    ASSERT_TRUE(settle(board));
    // Three calls for four loads: the unscoped one sent nothing. The scope option stands before
    // the double dash and the verb after it.
    EXPECT_EQ(engine.callArgs(), (QList<QStringList>{
        {"checklist", "--by", "vuxel", "--json", "--mission", "m7", "--", "show"},
        {"checklist", "--by", "vuxel", "--json", "--repo", "/src/api", "--", "show"},
        {"checklist", "--by", "vuxel", "--json", "--repo", "/src/api", "--", "show"},
    }));
}

TEST(ChecklistModel, FilterCountsOrderAndPick)
{
    EngineRoot engine;
    ChecklistModel board;
    // Must come before the first reply. Otherwise the tag "api" in that reply would become the
    // filter, and the check for no filter would fail.
    board.setShowAll(true);
    loadBoard(board, engine, boardReply({
        card(5, "now", {{"started", "x"}, {"repo", "api"}}), card(2, "now", {{"repo", "web"}}), card(3, "now", {{"started", ""}}),
        card(1, "detours", {{"repo", ""}}), card(4, "backlog", {{"repo", "api"}}), card(6, "done"), card(7, "dropped"),
        card(0, "someday"), card(8, "later", {{"started", "y"}}), card(9, "backlog", {{"repo", "api"}}),
    }, {{"repo", "api"}}));
    EXPECT_EQ(board.filter(), std::nullopt);  // every repository was asked for
    // The lists follow the board's fixed order, with lists it does not know at the end. Within
    // "now", started cards come before card 2. Any start stamp counts as started, even the empty
    // one of card 3, and 3 goes before 5 although the reply has them the other way round.
    EXPECT_EQ(ids(board.ordered()), (QList<qint64>{3, 5, 2, 1, 4, 9, 6, 7, 8, 0}));

    // The filtered items keep the order of the reply, unlike the sorted view above. Counts follow
    // the filter as well: the backlog holds cards 4 and 9, both tagged "api", so filtering by
    // "web" gives 0.
    const struct {
        std::optional<QString> filter;
        QList<qint64> items;
        int backlog;
    } table[] = {
        {std::nullopt, {5, 2, 3, 1, 4, 6, 7, 0, 8, 9}, 2},
        {QStringLiteral("api"), {5, 4, 9}, 2},
        {QStringLiteral("web"), {2}, 0},
        {QStringLiteral(""), {3, 1, 6, 7, 0, 8}, 0},  // no tag and the empty tag alike
        {QStringLiteral("none"), {}, 0},
    };
    for (const auto& row : table) {
        board.setFilter(row.filter);
        EXPECT_EQ(ids(board.items()), row.items) << row.filter.value_or("none").toStdString();
        EXPECT_EQ(board.count("backlog"), row.backlog);
    }

    board.setFilter(std::nullopt);
    board.setSelection({4});
    EXPECT_EQ(board.picked(), 4);
    EXPECT_EQ(board.item()->id, 4);
    // A pick needs exactly one selected card; selecting a second one clears it, and so does
    // emptying the selection.
    board.setSelection({4, 5});
    EXPECT_EQ(board.picked(), std::nullopt);
    board.setSelection({6});
    board.setSelection({});
    EXPECT_EQ(board.picked(), std::nullopt);
    board.setPicked(2);
    board.setFilter(QStringLiteral("api"));  // the picked card is filtered out
    EXPECT_EQ(board.picked(), 2);
    // The pick and the card are separate answers. Card 2 is tagged "web", so under the "api"
    // filter its id is still picked while no card is given back.
    EXPECT_EQ(board.item(), std::nullopt);
}

TEST(ChecklistModel, TheFirstReplyNarrowsTheFilterOnce)
{
    EngineRoot engine;
    ChecklistModel board;
    // The tag narrows the filter even when the reply brings no cards.
    loadBoard(board, engine, R"({"repo":"api"})");
    EXPECT_TRUE(board.filterSet());
    EXPECT_EQ(board.filter(), QStringLiteral("api"));
    board.setFilter(std::nullopt);
    loadBoard(board, engine, R"({"repo":"web"})");
    // Going back to all repositories is the user's choice, and a later reply with another tag must
    // not undo it.
    EXPECT_EQ(board.filter(), std::nullopt);

    ChecklistModel bare;  // a first reply without a tag sets no filter, and still counts
    loadBoard(bare, engine, "not json");
    EXPECT_TRUE(bare.filterSet());
    loadBoard(bare, engine, R"({"repo":"api"})");
    EXPECT_EQ(bare.filter(), std::nullopt);
}

TEST(ChecklistModel, Minutes)
{
    // Minutes get two digits when they follow hours, so 65 is 1h05m, and are left out at full
    // hours, so 600 is 10h. Below an hour there is no padding, and a negative value keeps its
    // sign.
    const struct {
        std::optional<qint64> minutes;
        const char* text;
    } table[] = {{std::nullopt, "?"}, {0, "0m"}, {45, "45m"}, {-5, "-5m"}, {60, "1h"}, {61, "1h01m"},
                 {65, "1h05m"}, {150, "2h30m"}, {600, "10h"}};
    for (const auto& row : table) EXPECT_EQ(ChecklistModel::mins(row.minutes), row.text) << row.text;
}

TEST(ChecklistModel, DatesToTheSecond)
{
    // The readable stamps name this one moment: 11:30:05 less two hours, and 04:00:05 plus five
    // and a half, are both 09:30:05 UTC. The offset is needed; a stamp without one does not read.
    const QDateTime utc(QDate(2026, 3, 2), QTime(9, 30, 5), Qt::UTC);
    const struct {
        std::optional<QString> stamp;
        std::optional<QDateTime> moment;
    } table[] = {
        {std::nullopt, std::nullopt},
        {QStringLiteral("2026-03-02T09:30:05Z"), utc},
        {QStringLiteral("2026-03-02T11:30:05+02:00"), utc},
        {QStringLiteral("2026-03-02T04:00:05-05:30"), utc},
        {QStringLiteral("2026-03-02T09:30:05.250Z"), std::nullopt},  // fractions do not read
        {QStringLiteral("2026-03-02 09:30:05Z"), std::nullopt},
        {QStringLiteral("2026-03-02T09:30:05"), std::nullopt},
        {QStringLiteral("2026-02-30T09:30:05Z"), std::nullopt},
        {QStringLiteral(""), std::nullopt},
    };
    for (const auto& row : table) EXPECT_EQ(ChecklistModel::date(row.stamp), row.moment) << row.stamp.value_or("none").toStdString();
}

TEST(ChecklistModel, TookFromStartOrAcceptanceToTheFinish)
{
    const QString nine = QStringLiteral("2026-03-02T09:00:00Z");
    // Whole minutes remain after the cut: 09:00:00 to 09:45:59 is 2759 seconds, so 45 and not 46.
    // An end 30 seconds before the start gives 0, and one 60 seconds before gives -1. A start that
    // is present but does not read gives no result, even with a good acceptance beside it.
    const struct {
        ChecklistItem item;
        std::optional<qint64> minutes;
    } table[] = {
        {timed(nine, std::nullopt, QStringLiteral("2026-03-02T10:30:00Z")), 90},
        {timed(QStringLiteral("2026-03-02T08:00:00Z"), nine, QStringLiteral("2026-03-02T09:45:59Z")), 45},  // started wins, cut down
        {timed(nine, QStringLiteral("soon"), QStringLiteral("2026-03-02T10:30:00Z")), std::nullopt},  // accepted not tried then
        {timed(nine, std::nullopt, std::nullopt), std::nullopt},
        {timed(std::nullopt, std::nullopt, nine), std::nullopt},
        {timed(nine, std::nullopt, QStringLiteral("2026-03-02T08:59:00Z")), -1},  // an end before the start
        {timed(nine, std::nullopt, QStringLiteral("2026-03-02T08:59:30Z")), 0},   // cut toward zero
    };
    for (const auto& row : table) EXPECT_EQ(ChecklistModel::took(row.item), row.minutes);
}
