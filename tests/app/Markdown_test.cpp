/*
 * Pins down both halves of Markdown reading: splitting a text into blocks, and turning the inside
 * of a block into styled runs. Block cases sit in one table that a parameterised test feeds to the
 * parser, comparing whole lists of blocks. Inline tests join the runs to check the visible text,
 * then look up a run by a piece of its text to check its format. PrintTo stands in the namespace
 * of Block because GoogleTest finds it through argument-dependent lookup.
 */
#include "app/Markdown.h"

#include <gtest/gtest.h>
#include <ostream>

namespace Markdown {
// Readable failures.
void PrintTo(const Block& b, std::ostream* os)
{
    // Indexed by the numeric value of the kind, so the order here must follow the declaration of
    // Block::Kind; a kind added there needs a name here too.
    static const char* names[] = {"heading", "paragraph", "bullets", "table", "code"};
    *os << names[int(b.kind)] << "(";
    switch (b.kind) {
    case Block::Kind::heading: *os << b.level << ", \"" << b.text.toStdString() << "\""; break;
    case Block::Kind::paragraph:
    case Block::Kind::code: *os << "\"" << b.text.toStdString() << "\""; break;
    case Block::Kind::bullets: *os << "[" << b.items.join("|").toStdString() << "]"; break;
    case Block::Kind::table:
        for (const QStringList& row : b.rows) *os << "[" << row.join("|").toStdString() << "]";
        break;
    }
    *os << ")";
}
}  // namespace Markdown

using Markdown::Block;

namespace {

struct BlockCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    QString text;
    QList<Block> blocks;
};

// Lets GoogleTest print a case by its name instead of dumping the struct's bytes.
std::ostream& operator<<(std::ostream& os, const BlockCase& c) { return os << c.name; }

class MarkdownBlocks : public ::testing::TestWithParam<BlockCase> {};

TEST_P(MarkdownBlocks, Parse)
{
    // Lists are compared whole, so a missing, extra or reordered block fails just as wrong text
    // does.
    EXPECT_EQ(Markdown::blocks(GetParam().text), GetParam().blocks);
}

// Expected from three sources: with an alignment row, without one, and with CRLF line ends. The
// alignment row therefore leaves no trace in the result.
const QList<QStringList> kAgeTable{{"Name", "Age"}, {"Ada", "36"}, {"Alan", "41"}};

// Some results are easy to break. A list item loses its marker and one space, so "-   wide" keeps
// two. Pipes at a row's edges are stripped as a run, so "||x|" has the single cell "x", while "| |
// y |" keeps its blank first cell. A row of nothing but dashes, colons and blanks is dropped, even
// if no table is left. Heading levels don't stop at six, and no space is needed after the hashes.
// CRLF is one break, but two lone carriage returns make a blank line and split the paragraph.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkdownBlocks,
    ::testing::Values(
        BlockCase{"Empty", "", {}},
        BlockCase{"OnlyBlankLines", " \n\t\n", {}},
        BlockCase{"ParagraphLinesJoin", "Intro line\nsecond line", {Block::paragraph("Intro line second line")}},
        BlockCase{"ParagraphLinesTrimmed", "  Intro  \n\tsecond\u00A0", {Block::paragraph("Intro second")}},
        BlockCase{"BlankLineSplitsParagraphs", "one\n\ntwo", {Block::paragraph("one"), Block::paragraph("two")}},
        BlockCase{"ParagraphListParagraph",
                  "Intro\n- a\n- b\nafter",
                  {Block::paragraph("Intro"), Block::bullets({"a", "b"}), Block::paragraph("after")}},
        BlockCase{"NumberedItemsLoseNumbers", "1. first\n2. second", {Block::bullets({"first", "second"})}},
        BlockCase{"OtherScriptDigits", "\u0661\u0662. arabic\n\u0968. devanagari", {Block::bullets({"arabic", "devanagari"})}},
        BlockCase{"AllMarkersOneFlatList",
                  "- dash\n* star\n+ plus\n    - nested\n10. ten",
                  {Block::bullets({"dash", "star", "plus", "nested", "ten"})}},
        BlockCase{"ItemKeepsFurtherSpaces", "-   wide", {Block::bullets({"  wide"})}},
        BlockCase{"NotListItems",
                  "-item\n1.item\n1) item\n*\n1.5. x\na. b",
                  {Block::paragraph("-item 1.item 1) item * 1.5. x a. b")}},
        BlockCase{"BlankLineSplitsLists", "- a\n\n- b", {Block::bullets({"a"}), Block::bullets({"b"})}},
        BlockCase{"TableWithAlignmentRow",
                  "| Name | Age |\n|:---|---:|\n| Ada | 36 |\n| Alan | 41 |",
                  {Block::table(kAgeTable)}},
        BlockCase{"TableWithoutAlignmentRow", "| Name | Age |\n| Ada | 36 |\n| Alan | 41 |", {Block::table(kAgeTable)}},
        BlockCase{"TableRaggedRowsAndEmptyCells",
                  "|a|b|c|\n||x|\n| | y |",
                  {Block::table({{"a", "b", "c"}, {"x"}, {"", "y"}})}},
        BlockCase{"TableBreaksParagraphAndList",
                  "text\n| h |\n- item\n| h2 |",
                  {Block::paragraph("text"), Block::table({{"h"}}), Block::bullets({"item"}), Block::table({{"h2"}})}},
        BlockCase{"ParagraphAfterTable", "| h |\nplain", {Block::table({{"h"}}), Block::paragraph("plain")}},
        BlockCase{"OnlyAlignmentRowsGiveNoTable", "|---|:-:|\n| |", {}},
        BlockCase{"EscapedPipeNotSpecial", "| a \\| b |", {Block::table({{"a \\", "b"}})}},
        BlockCase{"Headings",
                  "# One\n## Two\n####### Seven\n#\n#   \n#1 priority",
                  {Block::heading(1, "One"), Block::heading(2, "Two"), Block::heading(7, "Seven"), Block::heading(1, ""),
                   Block::heading(1, ""), Block::heading(1, "1 priority")}},
        BlockCase{"HashtagIsHeading", "see below\n#launch\nmore", {Block::paragraph("see below"), Block::heading(1, "launch"), Block::paragraph("more")}},
        BlockCase{"FenceKeepsLinesAsTheyAre",
                  "before\n```swift\n  # not a heading\n- not an item\n\n| not | a table |\n```\nafter",
                  {Block::paragraph("before"), Block::code("  # not a heading\n- not an item\n\n| not | a table |"),
                   Block::paragraph("after")}},
        BlockCase{"IndentedFenceLines", "  ```\n\tcode\n  ```", {Block::code("\tcode")}},
        BlockCase{"UnclosedFenceRunsToEnd", "```\nline 1\nline 2", {Block::code("line 1\nline 2")}},
        BlockCase{"LoneFenceOnLastLine", "text\n```", {Block::paragraph("text"), Block::code("")}},
        BlockCase{"EmptyFence", "```\n```", {Block::code("")}},
        BlockCase{"CRLFAsLineFeeds",
                  "Intro line\r\nsecond line\r\n\r\n| Name | Age |\r\n|---|---|\r\n| Ada | 36 |\r\n| Alan | 41 |\r\n```\r\ncode\r\n  more\r\n```\r\n- a\r\n- b",
                  {Block::paragraph("Intro line second line"), Block::table(kAgeTable), Block::code("code\n  more"),
                   Block::bullets({"a", "b"})}},
        BlockCase{"OtherLineBreaks",
                  "a\rb\u2028c\u2029d\u0085e\ff\vg",
                  {Block::paragraph("a b c d e f g")}},
        BlockCase{"LoneCarriageReturnsSplitOnce", "one\r\rtwo", {Block::paragraph("one"), Block::paragraph("two")}}),
    [](const ::testing::TestParamInfo<BlockCase>& info) { return std::string(info.param.name); });

// The result is an optional: the item's text after the marker and exactly one space, or nullopt
// when the line is no item.
TEST(MarkdownBullet, Items)
{
    EXPECT_EQ(Markdown::bullet("- a"), "a");
    EXPECT_EQ(Markdown::bullet("* a"), "a");
    EXPECT_EQ(Markdown::bullet("+ a"), "a");
    EXPECT_EQ(Markdown::bullet("12. twelve"), "twelve");
    EXPECT_EQ(Markdown::bullet("1.  two spaces"), " two spaces");
    EXPECT_EQ(Markdown::bullet("\u00BD. half"), "half");  // a numeric character that is no digit
    // Each of these breaks one part of the rule: no space after the marker, a bracket for the dot,
    // no number before the dot, or something else mixed in with the number.
    for (const char* no : {"-a", "1.a", "1) a", "*", "-", "1.", ". x", "x1. y", "1 . y"})
        EXPECT_EQ(Markdown::bullet(QString::fromUtf8(no)), std::nullopt) << no;
}

// The last block decides: a paragraph or a list counts as text, while a heading, a table, code or
// no block at all doesn't. An unclosed fence counts as code.
TEST(MarkdownEndsInText, ByLastBlock)
{
    EXPECT_FALSE(Markdown::endsInText(""));
    EXPECT_FALSE(Markdown::endsInText("\n\n"));
    EXPECT_TRUE(Markdown::endsInText("Just words."));
    EXPECT_TRUE(Markdown::endsInText("# Title\n- a\n- b"));
    EXPECT_FALSE(Markdown::endsInText("Words\n# Title"));
    EXPECT_FALSE(Markdown::endsInText("Words\n| a | b |"));
    EXPECT_FALSE(Markdown::endsInText("Words\n```\ncode"));
    EXPECT_TRUE(Markdown::endsInText("```\ncode\n```\nafter"));
}

// ---- inline -----------------------------------------------------------------

QString plain(const StyledText& runs) { return Styled::plain(runs); }

// The run holding `piece` (the first one whose text contains it).
QTextCharFormat formatOf(const StyledText& runs, const QString& piece)
{
    // A piece must lie within a single run; one that spans a change of style is not found.
    for (const StyledRun& run : runs)
        if (run.text.contains(piece)) return run.format;
    // FAIL and the ASSERT macros need a function returning void, so this records the failure and
    // goes on with an empty format.
    ADD_FAILURE() << "no run holds " << piece.toStdString();
    return {};
}

TEST(MarkdownInline, Styles)
{
    const StyledText runs = Markdown::inlineText("plain *it* **bold** `x = 1` ~~gone~~ [site](https://example.org/a?b=1)");
    EXPECT_EQ(plain(runs), "plain it bold x = 1 gone site");
    EXPECT_FALSE(formatOf(runs, "plain").fontItalic());
    EXPECT_TRUE(formatOf(runs, "it").fontItalic());
    EXPECT_EQ(formatOf(runs, "bold").fontWeight(), QFont::Bold);
    EXPECT_TRUE(formatOf(runs, "x = 1").fontFixedPitch());
    EXPECT_TRUE(formatOf(runs, "gone").fontStrikeOut());
    const QTextCharFormat link = formatOf(runs, "site");
    EXPECT_TRUE(link.isAnchor());
    EXPECT_EQ(link.anchorHref(), "https://example.org/a?b=1");
}

// An underscore opens or closes emphasis only at a word's edge, so snake_case_name stays whole. An
// autolink loses its angle brackets and uses its own text as the target.
TEST(MarkdownInline, UnderscoresAtEdgesAndAutolinks)
{
    const StyledText runs = Markdown::inlineText("_start_ and snake_case_name and _end_ <https://x.org>");
    EXPECT_EQ(plain(runs), "start and snake_case_name and end https://x.org");
    EXPECT_TRUE(formatOf(runs, "start").fontItalic());
    EXPECT_FALSE(formatOf(runs, "snake_case_name").fontItalic());
    EXPECT_TRUE(formatOf(runs, "end").fontItalic());
    EXPECT_EQ(formatOf(runs, "https://x.org").anchorHref(), "https://x.org");
}

// Inline parsing must not interpret block markers: a paragraph or cell that happens to start with
// one has to show it as typed, indentation included.
TEST(MarkdownInline, BlockSyntaxStaysLiteral)
{
    for (const char* text : {"# not a heading", "> not a quote", "1) not a list", "- not a list", "[ref]: /not-a-definition",
                             "--- not a rule", "***", "    four spaces stay", "<div>no html</div>", "~~~"})
        EXPECT_EQ(plain(Markdown::inlineText(QString::fromUtf8(text))), QString::fromUtf8(text)) << text;
}

// Runs of spaces, tabs and the trailing space survive, unlike in ordinary Markdown rendering.
// Entities are decoded by name, decimal or hex (&#x41; is A), an unknown name stays as written,
// and 128512 lies beyond 16 bits, so it needs a surrogate pair.
TEST(MarkdownInline, KeepsWhitespaceAndDecodesEntities)
{
    EXPECT_EQ(plain(Markdown::inlineText("a  b\t c ")), "a  b\t c ");
    EXPECT_EQ(plain(Markdown::inlineText("&amp; &copy; &#128512; &#x41; &nosuchentity; \\*not\\*")), "& © 😀 A &nosuchentity; *not*");
    EXPECT_EQ(plain(Markdown::inlineText("")), "");
}

// Emphasis is laid over the base format and doesn't replace it: the italic word keeps the 20
// points.
TEST(MarkdownInline, BaseFormatUnderRuns)
{
    QTextCharFormat base;
    base.setFontPointSize(20);
    const StyledText runs = Markdown::inlineText("title *word*", {}, base);
    EXPECT_EQ(formatOf(runs, "title").fontPointSize(), 20);
    EXPECT_EQ(formatOf(runs, "word").fontPointSize(), 20);
    EXPECT_TRUE(formatOf(runs, "word").fontItalic());
}

// "@Ada" matches by the first word of the name, "@ada lovelace" by the full name in any case, and
// both show the letters as typed. Whole formats are compared, so any leftover bold or link
// property would fail.
TEST(MarkdownInline, MentionsInsideMarkdown)
{
    const Mentions::Names names{{"Ada Lovelace"}, {}};
    const StyledText runs = Markdown::inlineText("ask **@Ada** about [@ada lovelace](https://x.org)", names);
    EXPECT_EQ(plain(runs), "ask Ada about ada lovelace");
    const QTextCharFormat first = formatOf(runs, "Ada");
    EXPECT_EQ(first, Mentions::format());  // the bold is dropped
    const QTextCharFormat second = formatOf(runs, "ada lovelace");
    EXPECT_EQ(second, Mentions::format());  // so is the link
    EXPECT_FALSE(second.isAnchor());
}

}  // namespace
