// Cards and the board reply: strict decoding, and what a reply does to a board.
#include "BoardFixtures.h"
#include "board/ChecklistReply.h"
#include "support/QtPrinting.h"

#include <QSet>

namespace {

// Wraps the cards in a minimal reply, so they take the same path as engine output. An empty
// optional means the list did not read, which is not the same as a list with no cards.
std::optional<QList<ChecklistItem>> itemsOf(const QJsonArray& items)
{
    return ChecklistReply::read(QJsonDocument(QJsonObject{{"items", items}}).toJson()).items;
}

}  // namespace

TEST(ChecklistItem, DecodesEveryFieldByItsKey)
{
    // The optional texts all differ, so a decoder that mixed up two keys would fail below. The
    // extra keys "mood" in the note and "unknown" on the card must be passed over without failing
    // the card.
    const QJsonObject full = card(12, "done", {{"about", "Why it matters"}, {"repo", "api"}, {"estimate", 90},
                                               {"proof", "CI green"}, {"why", "late"}, {"quote", "ship it"},
                                               {"accepted", "2026-03-02T10:00:00Z"}, {"started", "2026-03-02T10:30:00+01:00"},
                                               {"finished", "not a date"}, {"words", QJsonArray{"First", "Second"}},
                                               {"notes", QJsonArray{QJsonObject{{"at", "2026-03-03T08:00:00Z"}, {"by", "me"}, {"text", "Halfway"}, {"mood", 1}}}},
                                               {"unknown", true}});
    const auto item = ChecklistItem::decode(full);
    // Stops the test here if decoding failed, since the lines below dereference the optional.
    ASSERT_TRUE(item);
    EXPECT_EQ(item->id, 12);
    EXPECT_EQ(item->text, "Card 12");
    EXPECT_EQ(item->about, QStringLiteral("Why it matters"));
    EXPECT_EQ(item->repo, QStringLiteral("api"));
    EXPECT_EQ(item->list, "done");
    EXPECT_EQ(item->added, "2026-03-02T09:00:00Z");
    EXPECT_EQ(item->by, "vuxel");
    EXPECT_EQ(item->estimate, 90);
    EXPECT_EQ(item->proof, QStringLiteral("CI green"));
    EXPECT_EQ(item->why, QStringLiteral("late"));
    EXPECT_EQ(item->quote, QStringLiteral("ship it"));
    EXPECT_EQ(item->accepted, QStringLiteral("2026-03-02T10:00:00Z"));
    // The offset stays as it was sent; nothing is converted to UTC while decoding.
    EXPECT_EQ(item->started, QStringLiteral("2026-03-02T10:30:00+01:00"));
    EXPECT_EQ(item->finished, QStringLiteral("not a date"));  // stamps stay texts
    EXPECT_EQ(item->words, (QStringList{"First", "Second"}));
    ASSERT_EQ(item->notes.size(), 1);
    EXPECT_EQ(item->notes.first(), (ChecklistItem::Note{"2026-03-03T08:00:00Z", "me", "Halfway"}));
    EXPECT_EQ(ChecklistItem::order(), (QStringList{"now", "detours", "backlog", "done", "dropped"}));
}

TEST(ChecklistItem, OneCardThatDoesNotReadFailsTheList)
{
    const QJsonObject noteWithoutBy{{"at", "2026-03-03T08:00:00Z"}, {"text", "x"}};
    QJsonObject noWords = card(2, "now");
    // The key has to be taken out of a finished card, since the fixture's cards read well without
    // any extras.
    noWords.remove("words");
    // An optional key may be null, but a required key such as "by" may not. One bad card costs the
    // whole list: in "second lacks words" the good first card is not returned either. Numbers must
    // be whole and of number type, so "90" and 1.5 both fail as an estimate.
    const struct {
        const char* why;
        QJsonArray items;
        qsizetype count;  // -1: the list does not read
    } table[] = {
        {"empty", {}, 0},
        {"well formed", {card(1, "now"), card(2, "backlog")}, 2},
        {"null optionals", {card(1, "now", {{"about", QJsonValue::Null}, {"repo", QJsonValue::Null}})}, 1},
        {"second lacks words", {card(1, "now"), noWords}, -1},
        {"estimate as text", {card(1, "now", {{"estimate", "90"}})}, -1},
        {"estimate with a fraction", {card(1, "now", {{"estimate", 1.5}})}, -1},
        {"id as text", {card(1, "now", {{"id", "1"}})}, -1},
        {"null in a required key", {card(1, "now", {{"by", QJsonValue::Null}})}, -1},
        {"a text where a list is due", {card(1, "now", {{"words", "old"}})}, -1},
        {"a note without by", {card(1, "now", {{"notes", QJsonArray{noteWithoutBy}}})}, -1},
        {"a card that is no object", {card(1, "now"), 7}, -1},
    };
    for (const auto& row : table) {
        const auto items = itemsOf(row.items);
        EXPECT_EQ(items.has_value(), row.count >= 0) << row.why;
        // A list that did not read has no size to compare; the check above has already covered
        // that case.
        if (items) {
            EXPECT_EQ(items->size(), row.count) << row.why;
        }
    }
    // Null decodes to an absent value, not to an empty text, and gives the same result as the
    // missing estimate key.
    const auto nulls = itemsOf({card(1, "now", {{"about", QJsonValue::Null}, {"repo", QJsonValue::Null}})});
    EXPECT_EQ(nulls->first().about, std::nullopt);
    EXPECT_EQ(nulls->first().repo, std::nullopt);
    EXPECT_EQ(nulls->first().estimate, std::nullopt);
}

TEST(ChecklistItem, EqualityAndHashingCoverEveryField)
{
    // The base has a note so that a variant can differ from it deep inside the list, in one note's
    // text.
    const QJsonObject base = card(5, "now", {{"notes", QJsonArray{QJsonObject{{"at", "a"}, {"by", "b"}, {"text", "one"}}}}});
    const ChecklistItem a = *ChecklistItem::decode(base);
    const ChecklistItem same = *ChecklistItem::decode(base);
    EXPECT_EQ(a, same);
    // Equal cards must hash alike, or a set would keep the same card twice.
    EXPECT_EQ(qHash(a), qHash(same));

    // Each variant changes one thing: the note's text, the notes as a whole, about, words, the id
    // or the finish. Those that change something other than the notes carry the base's notes
    // along, so that a missing note cannot be what makes them unequal.
    const QJsonObject variants[] = {
        card(5, "now", {{"notes", QJsonArray{QJsonObject{{"at", "a"}, {"by", "b"}, {"text", "two"}}}}}),
        card(5, "now"),
        card(5, "now", {{"about", ""}, {"notes", base["notes"]}}),   // present but empty is not absent
        card(5, "now", {{"words", QJsonArray{"x"}}, {"notes", base["notes"]}}),
        card(6, "now", {{"notes", base["notes"]}}),
        card(5, "now", {{"finished", "f"}, {"notes", base["notes"]}}),
    };
    QSet<ChecklistItem> set{a};
    for (const QJsonObject& v : variants) {
        const ChecklistItem other = *ChecklistItem::decode(v);
        EXPECT_NE(a, other);
        set.insert(other);
    }
    // Six variants and the base make 7 entries, which also proves that the variants differ from
    // one another. A chance hash collision would not lower the number, since the set compares with
    // equality as well.
    EXPECT_EQ(set.size(), 1 + qsizetype(std::size(variants)));
}

TEST(ChecklistReply, TakesTheBoardKeys)
{
    // A path in "name" is cut to its last part even with a slash at the end, while a lone "/"
    // stays as it is. A key of the wrong type counts as missing without spoiling the others. One
    // entry that is not a text empties "repos" altogether: ["a",3] gives no repositories, not one.
    const struct {
        const char* out;
        QString name;
        std::optional<QString> workspace, repoTag;
        QStringList repos;
        bool items;
    } table[] = {
        {R"({"name":"/home/me/src/vesk/","workspace":"main","repo":"vesk","repos":["vesk","api"],"items":[]})",
         "vesk", QStringLiteral("main"), QStringLiteral("vesk"), {"vesk", "api"}, true},
        {R"({"name":"plain name","repos":["a",3]})", "plain name", std::nullopt, std::nullopt, {}, false},
        {R"({"name":7,"workspace":1,"repo":null,"repos":"a"})", "", std::nullopt, std::nullopt, {}, false},
        {R"({"name":"/"})", "/", std::nullopt, std::nullopt, {}, false},
        {"", "", std::nullopt, std::nullopt, {}, false},
        {"[1,2]", "", std::nullopt, std::nullopt, {}, false},
        {R"({"items":"soon"})", "", std::nullopt, std::nullopt, {}, false},  // no board: the cards stay
        {R"({"items":{"id":1}})", "", std::nullopt, std::nullopt, {}, false},
        {R"({"items":[]})", "", std::nullopt, std::nullopt, {}, true},
    };
    for (const auto& row : table) {
        const ChecklistReply r = ChecklistReply::read(row.out);
        EXPECT_EQ(r.name, row.name) << row.out;
        EXPECT_EQ(r.workspace, row.workspace) << row.out;
        EXPECT_EQ(r.repoTag, row.repoTag) << row.out;
        EXPECT_EQ(r.repos, row.repos) << row.out;
        EXPECT_EQ(r.items.has_value(), row.items) << row.out;
        // An "items" that reads is an empty list in this table, so emptiness is checked just where
        // there is a list.
        if (r.items) {
            EXPECT_TRUE(r.items->isEmpty()) << row.out;
        }
    }
}

TEST(ChecklistReply, ABoardTakesRepliesInOrderAndKeepsCardsWithoutReadableItems)
{
    EngineRoot engine;
    ChecklistModel board;
    QStringList seen;
    // Records the signals by the enum's key names, so that a failed comparison prints words in
    // place of numbers.
    QObject::connect(&board, &ChecklistModel::changed, [&](ChecklistModel::Field f) {
        seen << QString::fromLatin1(QMetaEnum::fromType<ChecklistModel::Field>().valueToKey(int(f)));
    });
    loadBoard(board, engine, boardReply({card(1, "now"), card(2, "backlog")}, {{"workspace", "main"}, {"repo", "api"}, {"repos", QJsonArray{"api", "web"}}}));
    // The order is part of the contract: board-level values are announced first, then the filter
    // taken from the repo tag, and the cards last. A listener that reacts to the new cards
    // therefore already finds the filter set.
    EXPECT_EQ(seen, (QStringList{"name", "workspace", "repoTag", "repos", "filter", "everything"}));
    EXPECT_EQ(board.name(), "vesk");
    EXPECT_EQ(board.filter(), QStringLiteral("api"));  // the one-time filter
    EXPECT_EQ(board.everything().size(), 2);

    // No "items": the board-level keys change, the cards stay.
    loadBoard(board, engine, R"({"name":"other"})");
    EXPECT_EQ(board.name(), "other");
    // Keys missing from a reply are cleared, not kept from the reply before. The cards are the
    // exception, as the count below shows.
    EXPECT_EQ(board.workspace(), std::nullopt);
    EXPECT_TRUE(board.repos().isEmpty());
    EXPECT_EQ(board.everything().size(), 2);
    EXPECT_EQ(board.filter(), QStringLiteral("api"));  // set once only

    // Not JSON: the same, and no message.
    loadBoard(board, engine, "oops");
    // Output that is no JSON reads as a reply without any keys, so the name is emptied while both
    // cards remain.
    EXPECT_EQ(board.name(), "");
    EXPECT_EQ(board.everything().size(), 2);

    // A malformed card leaves the cards shown before; an empty list empties the board.
    loadBoard(board, engine, boardReply({card(7, "now"), card(8, "now", {{"estimate", "1h"}})}));
    EXPECT_EQ(board.everything().size(), 2);
    // Card 7 reads well but came with card 8, whose estimate is a text, so neither is taken and
    // card 1 is still first.
    EXPECT_EQ(board.everything().first().id, 1);
    loadBoard(board, engine, boardReply({}));
    EXPECT_TRUE(board.everything().isEmpty());
}
