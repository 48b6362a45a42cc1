/*
 * Checks text handling in units a reader would count, not in UTF-16 units: counting, cutting from
 * either end, capitalizing, trimming and making slugs. Each test passes literal input straight to
 * a function and compares the whole result, so the tests share no state and can run in any order.
 * Non-ASCII input is decoded from UTF-8 first where its exact bytes matter.
 */
#include "base/Text.h"

#include <gtest/gtest.h>

TEST(Text, CountsAndCutsWhatTheUserSees)
{
    // Three emoji and two joiners: five code points, but eight UTF-16 units. With the accent's two
    // and the "x", the text below has size 11 and still counts as 3.
    const QString family = QString::fromUtf8("👨‍👩‍👧");      // one character, several code points
    const QString accent = QString::fromUtf8("e\u0301");     // e + combining acute
    EXPECT_EQ(Text::graphemeCount(family + accent + "x"), 3);
    EXPECT_EQ(Text::graphemeCut(family + accent + "x", 2), family + accent);
    EXPECT_EQ(Text::graphemeCut("abc", 10), "abc");
    EXPECT_EQ(Text::graphemeCut("abc", 0), "");
    EXPECT_EQ(Text::firstCharacter(family + "a"), family);
    EXPECT_EQ(Text::firstCharacter(""), "");
    EXPECT_EQ(Text::graphemeCount(""), 0);
}

TEST(Text, CapitalizesWords)
{
    EXPECT_EQ(Text::capitalizeWords("morning news  digest"), "Morning News  Digest");
    EXPECT_EQ(Text::capitalizeWords("élan vital"), QString::fromUtf8("Élan Vital"));
    // Only the first letter of a word changes; the capital P inside stays.
    EXPECT_EQ(Text::capitalizeWords("iPhone notes"), "IPhone Notes");
}

TEST(Text, TailsAreWhatTheUserSees)
{
    const QString family = QString::fromUtf8("👨‍👩‍👧");
    const QString accent = QString::fromUtf8("e\u0301");
    // A count past the start gives the whole text, and a negative one acts like zero.
    const struct { QString text; int count; QString tail; } cases[] = {
        {"x" + family + accent, 2, family + accent},
        {"abc", 10, "abc"},
        {"abc", 3, "abc"},
        {"abc", 1, "c"},
        {"abc", 0, ""},
        {"abc", -1, ""},
        {"", 5, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text::graphemeTail(c.text, c.count), c.tail) << c.text.toStdString() << " " << c.count;
}

TEST(Text, TrimsSpacesAndTabsButNotLineBreaks)
{
    // Trimming stops at the first line break: " \r\n x \t" loses its first space but keeps the one
    // after the break. The no-break space literal is split because the hex escape would otherwise
    // swallow the "Ad" that follows.
    const struct { const char* text; const char* trimmed; } cases[] = {
        {" \tAda  ", "Ada"},
        {"   \t ", ""},
        {"", ""},
        {"\xC2\xA0" "Ada Lee\xE2\x80\x83", "Ada Lee"},  // a no-break space and an em space are spaces too
        {"\nAda\n", "\nAda\n"},
        {" \r\n x \t", "\r\n x"},
        {"a  b", "a  b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Text::trimBlanks(QString::fromUtf8(c.text)), QString::fromUtf8(c.trimmed)) << c.text;
    EXPECT_TRUE(Text::isBlank(QLatin1Char('\t')));
    EXPECT_FALSE(Text::isBlank(QLatin1Char('\n')));
}

TEST(Text, SlugKeepsLettersDigitsAndMarksInLowerCaseRuns)
{
    const struct { const char* text; const char* slug; } cases[] = {
        {"Café News!", "café-news"},
        {"  Weekly -- AI  digest 2 ", "weekly-ai-digest-2"},
        {"e\xCC\x81t\xC3\xA9", "e\xCC\x81t\xC3\xA9"},    // a combining accent stays with its letter
        {"\xF0\x9D\x94\x98x", "\xF0\x9D\x94\x98x"},      // a letter outside the basic plane is whole
        {"\xF0\x9F\x98\x80 ok", "ok"},                   // an emoji is not a letter
        {"!!!", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Text::slug(QString::fromUtf8(c.text)), QString::fromUtf8(c.slug)) << c.text;
}
