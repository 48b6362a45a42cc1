#include "base/Text.h"

#include <gtest/gtest.h>

TEST(Text, CountsAndCutsWhatTheUserSees)
{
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
    EXPECT_EQ(Text::capitalizeWords("iPhone notes"), "IPhone Notes");
}
