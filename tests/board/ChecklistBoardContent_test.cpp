// The board window's plain texts: the caption, "Add", the "Repo" entries, the
// table's columns and cells, a card's footer and the state colours.
#include "BoardFixtures.h"
#include "board/ChecklistBoardContent.h"
#include "support/QtPrinting.h"

using namespace ChecklistBoardContent;

namespace {

// Two cards in Now, four in the backlog and one done. Card 4 belongs to web and card 6 to api; the
// other five have no repository. The captions below depend on these numbers.
QJsonArray sevenCards()
{
    return {card(1, "now", {{"started", "2026-03-02T09:30:00Z"}}), card(2, "now"), card(3, "backlog"),
            card(4, "backlog", {{"repo", "web"}}), card(5, "backlog"), card(6, "backlog", {{"repo", "api"}}),
            card(7, "done")};
}

// The result is dereferenced without a check, so pass only cards that decode, such as those built
// with card().
ChecklistItem item(const QJsonObject& o)
{
    return *ChecklistItem::decode(o);
}

}  // namespace

TEST(ChecklistBoardContent, TheCaptionCountsTheFilteredRows)
{
    EngineRoot engine;
    ChecklistModel board;
    loadBoard(board, engine, boardReply(sevenCards()));
    EXPECT_EQ(caption(board), "7 items = 2 now + 0 detours + 4 backlog + 1 done + 0 dropped");
    board.setFilter(QString());  // "No repo yet"
    // An empty string is a filter of its own, not the absence of one. Cards 4 and 6 drop out, so
    // the backlog falls from 4 to 2 and the total from 7 to 5.
    EXPECT_EQ(caption(board), "5 items = 2 now + 0 detours + 2 backlog + 1 done + 0 dropped");
    board.setFilter(QStringLiteral("web"));
    // The word "items" does not change for a single card.
    EXPECT_EQ(caption(board), "1 items = 0 now + 0 detours + 1 backlog + 0 done + 0 dropped");
}

TEST(ChecklistBoardContent, AddNeedsMoreThanBlanks)
{
    for (const auto& [idea, ok] : std::initializer_list<std::pair<const char*, bool>>{
             {"", false}, {"   ", false}, {" \t ", false}, {" a ", true}, {"Cache it", true}})
        EXPECT_EQ(canAdd(QString::fromUtf8(idea)), ok) << idea;
}

TEST(ChecklistBoardContent, TheRepoPickerIsForWorkspaceBoardsOnly)
{
    EngineRoot engine;
    ChecklistModel plain;
    // Repositories alone are not enough; without a workspace there is nothing to pick.
    loadBoard(plain, engine, boardReply(sevenCards(), {{"repos", QJsonArray{"web", "api"}}}));
    EXPECT_TRUE(repoEntries(plain).isEmpty());
    EXPECT_FALSE(showsGiveTo(plain));

    ChecklistModel workspace;
    loadBoard(workspace, engine, boardReply(sevenCards(), {{"workspace", "main"}, {"repos", QJsonArray{"web", "api"}}}));
    // The repositories keep the order of the engine's reply, web before api, and are not sorted.
    // The row with the flag set is the separator. It has no filter value, just like "Every repo",
    // so only the flag and the title tell them apart.
    EXPECT_EQ(repoEntries(workspace), (QList<RepoEntry>{{"Every repo", std::nullopt, false},
                                                         {"", std::nullopt, true},
                                                         {"web", QString("web"), false},
                                                         {"api", QString("api"), false},
                                                         {"No repo yet", QString(""), false}}));
    EXPECT_TRUE(showsGiveTo(workspace));

    ChecklistModel bare;
    // A workspace that lists no repositories has nowhere to give a card to.
    loadBoard(bare, engine, boardReply(sevenCards(), {{"workspace", "main"}}));
    EXPECT_FALSE(showsGiveTo(bare));

    EXPECT_FALSE(showsBulkBar(bare));
    // One selected card is not enough for the bulk bar; it takes two.
    bare.setSelection({3});
    EXPECT_FALSE(showsBulkBar(bare));
    bare.setSelection({3, 4});
    EXPECT_TRUE(showsBulkBar(bare));
}

TEST(ChecklistBoardContent, TheTableColumnsAndCells)
{
    QStringList titles;
    for (const ColumnSpec& c : tableColumns(false)) titles << c.title;
    EXPECT_EQ(titles, (QStringList{"#", "Repo", "Title", "Description", "State", "Estimate", "Took", "Proof / why"}));
    // Without repositories to show, the Repo column stays in the list at width 0, so the columns
    // after it keep their positions.
    EXPECT_EQ(tableColumns(false)[1].width, 0);
    EXPECT_EQ(tableColumns(true)[1].width, 72);
    // Width and minimum alternate, two numbers per column: 170 and 110 belong to Title, and a
    // minimum of 0 follows the columns that set none.
    QList<int> widths;
    for (const ColumnSpec& c : tableColumns(true)) widths << c.width << c.minimum;
    EXPECT_EQ(widths, (QList<int>{30, 0, 72, 0, 170, 110, 190, 110, 70, 0, 58, 0, 48, 0, 90, 60}));

    // The estimate is in minutes, so 90 reads "1h30m". From 09:00 to 10:05 is 65 minutes, shown as
    // "1h05m" with the minutes padded. The card has both a proof and a reason, and the proof is
    // the one shown.
    const ChecklistItem done = item(card(12, "done", {{"text", "Cache"}, {"about", "Big boards"}, {"repo", "web"},
                                                      {"estimate", 90}, {"started", "2026-03-02T09:00:00Z"},
                                                      {"finished", "2026-03-02T10:05:00Z"}, {"why", "w"}, {"proof", "green"}}));
    const ChecklistItem dropped = item(card(13, "dropped", {{"why", "Not needed"}}));
    // "soon" is not a time, so the span is unknown and shows "?". The dropped card has no times at
    // all and shows nothing.
    const ChecklistItem unknownSpan = item(card(14, "done", {{"started", "soon"}, {"finished", "2026-03-02T10:05:00Z"}}));
    // The rows hold references, so the cards have to be named variables that outlive the table.
    const struct {
        const ChecklistItem& item;
        Column column;
        const char* text;
    } cells[] = {
        {done, Column::number, "12"},          {done, Column::repo, "web"},        {dropped, Column::repo, "–"},
        {done, Column::title, "Cache"},        {done, Column::description, "Big boards"},
        {dropped, Column::description, ""},    {done, Column::state, "Done"},      {dropped, Column::state, "Dropped"},
        {done, Column::estimate, "1h30m"},     {dropped, Column::estimate, ""},    {done, Column::took, "1h05m"},
        {unknownSpan, Column::took, "?"},      {dropped, Column::took, ""},        {done, Column::proof, "green"},
        {dropped, Column::proof, "Not needed"},
    };
    for (const auto& c : cells) EXPECT_EQ(cell(c.item, c.column), QString::fromUtf8(c.text)) << c.text;
    EXPECT_TRUE(struckThrough(dropped));
    EXPECT_FALSE(struckThrough(done));

    // The parts are number, state, estimate and time taken. A part with nothing to say is an empty
    // optional, as the state is for a done card.
    EXPECT_EQ(footer(done), (Footer{"#12", std::nullopt, QString("est 1h30m"), QString("took 1h05m")}));
    EXPECT_EQ(footer(unknownSpan).took, "took ?");
    EXPECT_EQ(footer(item(card(2, "now", {{"started", "2026-03-02T09:00:00Z"}}))).state, "Doing");
    EXPECT_EQ(footer(item(card(3, "detours"))), (Footer{"#3", std::nullopt, std::nullopt, std::nullopt}));
}

TEST(ChecklistBoardContent, StateColours)
{
    EXPECT_EQ(tone("Doing"), Tone::blue);
    EXPECT_EQ(tone("To do"), Tone::primary);
    EXPECT_EQ(tone("Detour"), Tone::purple);
    EXPECT_EQ(tone("Done"), Tone::green);
    EXPECT_EQ(tone("Backlog"), Tone::secondary);
    EXPECT_EQ(tone("Dropped"), Tone::secondary);
    // Dropped cards have no column on the board, although the caption counts them.
    QStringList heads;
    for (const auto& [key, title] : boardColumns()) heads << key + "=" + title;
    EXPECT_EQ(heads, (QStringList{"now=Now", "detours=Detours", "backlog=Backlog", "done=Done"}));
}
