/*
 * Checks how @names in styled text are found and restyled, and which names count as the user's
 * own. The table cases wrap a text in one italic run, pass it through Mentions::styled and check
 * the visible text, the restyled names and the format of what remains. Further tests cover texts
 * of several runs, the mention format itself and the names derived from the account's full name.
 */
#include "app/Mentions.h"
#include "support/FakeUserAccount.h"

#include <QGuiApplication>
#include <QPalette>
#include <QSet>
#include <gtest/gtest.h>

namespace {

struct MentionCase {
    const char* name;
    Mentions::Names names;
    QString text;
    QString shown;             // the text as shown
    QStringList mentioned;     // the restyled names, in order
};

std::ostream& operator<<(std::ostream& os, const MentionCase& c) { return os << c.name; }

// Recognises mentions by format alone, so the text around them must carry a different one.
QStringList mentionedIn(const StyledText& runs)
{
    QStringList out;
    for (const StyledRun& run : runs)
        if (run.format == Mentions::format()) out << run.text;
    return out;
}

class MentionsStyled : public ::testing::TestWithParam<MentionCase> {};

TEST_P(MentionsStyled, Restyles)
{
    const MentionCase& c = GetParam();
    // Marks the surrounding text, so that any run the restyling shouldn't have touched can be
    // checked for its original format.
    QTextCharFormat italic;
    italic.setFontItalic(true);
    const StyledText out = Mentions::styled(Styled::of(c.text, italic), c.names);
    EXPECT_EQ(Styled::plain(out), c.shown);
    EXPECT_EQ(mentionedIn(out), c.mentioned);
    for (const StyledRun& run : out) {
        if (run.format != Mentions::format()) { EXPECT_EQ(run.format, italic) << run.text.toStdString(); }
    }
}

const Mentions::Names kAda{{"Ada Lovelace"}, {}};

// A match drops the "@" but keeps the typed case. Letters or digits directly before the "@" or
// after the name prevent it, accented letters included. The first word alone works for "Ada" but
// not for the two-letter "Al". Longer names win over shorter ones, and a name's punctuation is
// matched literally, so the dot in "Dr." doesn't accept the x of "@Drx".
INSTANTIATE_TEST_SUITE_P(
    Cases, MentionsStyled,
    ::testing::Values(
        MentionCase{"FullName", kAda, "ping @ada lovelace now", "ping ada lovelace now", {"ada lovelace"}},
        MentionCase{"FirstWord", kAda, "@Ada", "Ada", {"Ada"}},
        MentionCase{"NameRunsOnIntoLetter", kAda, "@Adam", "@Adam", {}},
        MentionCase{"NameRunsOnIntoDigit", kAda, "hi @Ada2", "hi @Ada2", {}},
        MentionCase{"AtAfterLetter", kAda, "x@Ada", "x@Ada", {}},
        MentionCase{"MailAddress", kAda, "write to lovelace@ada.org", "write to lovelace@ada.org", {}},
        MentionCase{"Punctuation", kAda, "(@Ada), @ADA LOVELACE!", "(Ada), ADA LOVELACE!", {"Ada", "ADA LOVELACE"}},
        MentionCase{"ShortFirstWord", {{"Al Li"}, {}}, "@Al and @Al Li", "@Al and Al Li", {"Al Li"}},
        MentionCase{"LongestWins", {{"Ann", "Ann Lee"}, {}}, "@Ann Lee and @Ann", "Ann Lee and Ann", {"Ann Lee", "Ann"}},
        MentionCase{"RegexCharacters", {{"Dr. Who?"}, {}}, "@Dr. Who? and @Drx Who", "Dr. Who? and @Drx Who", {"Dr. Who?"}},
        MentionCase{"UnicodeLetters", {{"Zoë"}, {}}, "@ZOË, @zoëy, ö@Zoë", "ZOË, @zoëy, ö@Zoë", {"ZOË"}},
        MentionCase{"MeToo", {{"Mirel"}, {"Grace Hopper", "Grace"}}, "@mirel ask @grace", "mirel ask grace", {"mirel", "grace"}},
        MentionCase{"NamesTrimmed", {{"  Ada\t"}, {}}, "@Ada", "Ada", {"Ada"}},
        MentionCase{"BlankNamesIgnored", {{" ", "\t", ""}, {}}, "@ @Ada", "@ @Ada", {}},
        MentionCase{"NoNames", {}, "@Ada", "@Ada", {}}),
    [](const ::testing::TestParamInfo<MentionCase>& info) { return std::string(info.param.name); });

TEST(Mentions, TextWithoutAtKeepsItsRuns)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    const StyledText text{{"Ada ", bold}, {"Lovelace", {}}};
    EXPECT_EQ(Mentions::styled(text, kAda), text);
}

// Matching works across run borders: "@Ada Lo" and "velace" come from a bold run and a link, yet
// give one mention. The "!" left over from the second run keeps its link.
TEST(Mentions, MentionDropsTheRunsAttributesAndSplitsAroundIt)
{
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat link;
    link.setAnchor(true);
    link.setAnchorHref("https://x.org");
    const StyledText text{{"see @Ada Lo", bold}, {"velace!", link}, {" ok", {}}};
    const StyledText expected{{"see ", bold}, {"Ada Lovelace", Mentions::format()}, {"!", link}, {" ok", {}}};
    EXPECT_EQ(Mentions::styled(text, kAda), expected);
}

TEST(Mentions, FormatIsAccentAndSemiboldOnly)
{
    const QTextCharFormat f = Mentions::format();
    EXPECT_EQ(f.foreground().color(), QGuiApplication::palette().color(QPalette::Highlight));
    EXPECT_EQ(f.fontWeight(), QFont::DemiBold);
    // Counting the properties ensures that nothing besides colour and weight is set.
    EXPECT_EQ(f.properties().size(), 2);
}

TEST(Mentions, YoursFromFullName)
{
    // Compared as sets because the order of the names doesn't matter here.
    auto set = [](const QStringList& l) { return QSet<QString>(l.begin(), l.end()); };
    EXPECT_TRUE(Mentions::yours(QString()).isEmpty());
    EXPECT_TRUE(Mentions::yours(" \t ").isEmpty());
    EXPECT_EQ(set(Mentions::yours("Grace Hopper")), (QSet<QString>{"Grace Hopper", "Grace"}));
    // Compared as a list: with a single word, full name and first word coincide and must appear
    // once.
    EXPECT_EQ(Mentions::yours("\tAda  "), QStringList{"Ada"});
    // Only the outer blanks are trimmed; the double space inside the full name stays.
    EXPECT_EQ(set(Mentions::yours(" Jean  Luc Picard")), (QSet<QString>{"Jean  Luc Picard", "Jean"}));
}

// Without an argument, the names come from the account's full name, which the fake supplies here.
TEST(Mentions, YoursFollowsTheAccountsFullName)
{
    auto set = [](const QStringList& l) { return QSet<QString>(l.begin(), l.end()); };
    FakeUserAccount account("Grace Hopper");
    EXPECT_EQ(Mentions::fullUserName(), "Grace Hopper");
    EXPECT_EQ(set(Mentions::yours()), (QSet<QString>{"Grace Hopper", "Grace"}));
}

}  // namespace
