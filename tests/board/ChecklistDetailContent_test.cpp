// The detail pane's texts, from the board's picked card.
#include "BoardFixtures.h"
#include "board/ChecklistDetailContent.h"
#include "support/QtPrinting.h"

namespace {

// Both wordings of the pane without a card end in this text. The single-repo wording joins it to
// its own sentence as one paragraph, while the workspace wording keeps it as a second paragraph.
const QString boardText = QStringLiteral(
    "Ideas go in the Backlog; what you accept moves to Now or Detours, and its words stay as they were. Only fixed "
    "actions change it: start, done, move, note, drop. Claude reads and writes the same board, and needs your words "
    "to accept anything.");

// Keeps the order of the facts, so comparing with a list checks both which facts appear and in
// what order.
QStringList labels(const ChecklistDetailContent& c)
{
    QStringList out;
    for (const auto& f : c.facts) out << f.label;
    return out;
}

// Gives the first fact with that label. The marker for a missing fact differs from an empty text,
// so a Proof that is shown empty can be told from one that is left out.
QString value(const ChecklistDetailContent& c, const QString& label)
{
    for (const auto& f : c.facts)
        if (f.label == label) return f.value;
    return QStringLiteral("<none>");
}

// Goes through the board's own pick, so the content comes from board state as it does for a user.
// The pick stays set on the board after the call.
ChecklistDetailContent picked(ChecklistModel& board, qint64 id)
{
    board.setPicked(id);
    return ChecklistDetailContent::of(board);
}

}  // namespace

TEST(ChecklistDetailContent, AboutTheBoardWhenNoCardIsPicked)
{
    EngineRoot engine;
    ChecklistModel board;
    loadBoard(board, engine, boardReply({card(1, "now")}));
    ChecklistDetailContent c = ChecklistDetailContent::of(board);
    EXPECT_FALSE(c.item);
    EXPECT_EQ(c.headline, "The vesk checklist");
    EXPECT_EQ(c.paragraphs, QStringList{"One board for this repo, the same for every session. " + boardText});

    loadBoard(board, engine, boardReply({card(1, "now")}, {{"name", "tools"}, {"workspace", "main"}}));
    // With two ids selected there is no single picked card, so the pane goes on describing the
    // board instead of a card.
    board.setSelection({1, 2});
    c = ChecklistDetailContent::of(board);
    EXPECT_EQ(c.headline, "The tools checklist");
    EXPECT_EQ(c.paragraphs, (QStringList{
        "One board for the whole workspace. Each row names the repo that should do it; a session in a repo sees that "
        "repo's rows, and the main session sees them all. Tick several rows to accept them together.", boardText}));
}

TEST(ChecklistDetailContent, StatesAndFacts)
{
    EngineRoot engine;
    ChecklistModel board;
    // One stamp serves as the start of cards 2 and 4, an hour after their acceptance, so the two
    // times cannot be mistaken for each other.
    const QString at9 = QStringLiteral("2026-03-02T09:00:00Z");
    loadBoard(board, engine, boardReply({
        card(1, "now"),
        card(2, "now", {{"started", at9}, {"accepted", "2026-03-02T08:00:00Z"}}),
        card(3, "detours"),
        card(4, "done", {{"accepted", "2026-03-02T08:00:00Z"}, {"quote", "Ship it"}, {"estimate", 90}, {"started", at9},
                         {"finished", "2026-03-02T10:30:00Z"}, {"proof", ""}, {"why", "because"}}),
        card(5, "dropped", {{"finished", "2026-03-02T10:30:00Z"}, {"why", "stale"}}),
        card(6, "done", {{"finished", "2026-03-02T10:30:00Z"}}),
        card(7, "some day"),
        card(8, "BACKLOG", {{"accepted", "yesterday"}}),
    }));
    // The labels depend on what the card holds and on its list. A finish stamp is labelled Done or
    // Dropped after the list, and a dropped card gets no Took. A list name outside the known ones
    // is shown with capitals, as in Some Day, and BACKLOG in capitals still reads as Backlog.
    const struct {
        qint64 id;
        const char* state;
        QStringList labels;
    } table[] = {
        {1, "To do", {"State", "Added"}},
        {2, "Doing", {"State", "Added", "Accepted", "Started"}},
        {3, "Detour", {"State", "Added"}},
        {4, "Done", {"State", "Added", "Accepted", "Estimate", "Started", "Done", "Took", "Proof", "Why"}},
        {5, "Dropped", {"State", "Added", "Dropped", "Why"}},
        {6, "Done", {"State", "Added", "Done", "Took"}},
        {7, "Some Day", {"State", "Added"}},
        {8, "Backlog", {"State", "Added", "Accepted"}},
    };
    for (const auto& row : table) {
        const auto c = picked(board, row.id);
        EXPECT_EQ(value(c, "State"), row.state) << row.id;
        EXPECT_EQ(labels(c), row.labels) << row.id;
    }
    const auto done = picked(board, 4);
    EXPECT_EQ(done.number, "#4");
    EXPECT_EQ(value(done, "Added"), "Mar 2, 2026, 10:00 AM by vuxel");  // the local zone is Paris
    EXPECT_EQ(value(done, "Accepted"), "Mar 2, 2026, 9:00 AM · “Ship it”");
    EXPECT_EQ(value(done, "Estimate"), "1h30m");
    // Counted from the start at 09:00 to the finish at 10:30, which is 90 minutes. Counting from
    // the acceptance at 08:00 would give 2h30m.
    EXPECT_EQ(value(done, "Took"), "1h30m");
    EXPECT_EQ(value(done, "Proof"), "");  // present though empty
    // Without a quote the stamp stands alone, with no dot or quotation marks after it.
    EXPECT_EQ(value(picked(board, 2), "Accepted"), "Mar 2, 2026, 9:00 AM");
    // Card 6 has a finish but neither a start nor an acceptance to count from; the row stays and
    // shows a question mark.
    EXPECT_EQ(value(picked(board, 6), "Took"), "?");
    EXPECT_EQ(value(picked(board, 8), "Accepted"), "yesterday");  // a stamp that does not read, as stored
}

TEST(ChecklistDetailContent, TitleWordingsAndNotes)
{
    EngineRoot engine;
    ChecklistModel board;
    loadBoard(board, engine, boardReply({
        card(12, "now", {{"about", ""}, {"words", QJsonArray{"First try", "Second try"}},
                         {"notes", QJsonArray{QJsonObject{{"at", "2026-03-02T09:00:00Z"}, {"by", "me"}, {"text", "Started on it"}},
                                              QJsonObject{{"at", "2026-03-02 soon"}, {"by", "claude"}, {"text", "<b>Done</b>"}}}}}),
        card(13, "now", {{"about", "The why"}}),
    }));
    const auto c = picked(board, 12);
    EXPECT_EQ(c.title, "Card 12");
    EXPECT_EQ(c.about, "");
    EXPECT_EQ(c.words, (QStringList{"First try", "Second try"}));
    // A note's stamp is formatted when it reads, 09:00 UTC becoming 10:00 in Paris, and is shown
    // as stored when it does not. Markup in a note's text comes through unchanged.
    EXPECT_EQ(c.notes, (QList<ChecklistDetailContent::NoteLine>{{"Started on it", "me · Mar 2, 2026, 10:00 AM"},
                                                                {"<b>Done</b>", "claude · 2026-03-02 soon"}}));
    EXPECT_EQ(picked(board, 13).about, "The why");
    EXPECT_TRUE(picked(board, 13).words.isEmpty());
    board.setFilter(QStringLiteral("elsewhere"));  // the picked card left the filtered list
    EXPECT_FALSE(ChecklistDetailContent::of(board).item);
}
