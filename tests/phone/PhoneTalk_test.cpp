// The end-of-call marker and the echo test shared by every kind of call.
#include "phone/PhoneTalk.h"

#include <gtest/gtest.h>

// Pins down two text rules of PhoneTalk: the exact end marker, and when heard words count as an
// echo of what was said. Both are checked by plain calls with no call running.
TEST(PhoneTalk, TheEndMarkIsTheBracketedWord)
{
    EXPECT_EQ(PhoneTalk::endMark(), "[[END_CALL]]");
}

TEST(PhoneTalk, HeardWordsMostlyAmongTheSaidOnesAreAnEcho)
{
    const struct {
        const char* heard;
        const char* said;
        bool echo;
    } cases[] = {
        {"the weather today", "The weather today is sunny and warm.", true},
        {"Weather, TODAY!", "the weather today", true},
        {"sunny and cold outside", "the weather today is sunny and warm", false},  // 2 of 4
        {"sunny and warm here too", "the weather today is sunny and warm", true},  // 3 of 5 is 60 %
        {"sunny sunny sunny rain rain", "sunny", true},                           // repeats count
        {"sunny rain rain", "sunny", false},
        {"stop please", "the weather today", false},
        {"", "the weather today", false},
        {"the weather", "", false},
        {"?!", "?!", false},
        {"route 66", "take route 66 north", true},
    };
    // The share is taken over the heard words: "sunny sunny sunny rain rain" has 3 of 5 in "sunny"
    // and passes, "sunny rain rain" has 1 of 3 and does not. Text without words on either side is
    // no echo.
    for (const auto& c : cases)
        EXPECT_EQ(PhoneTalk::isEcho(QString::fromUtf8(c.heard), QString::fromUtf8(c.said)), c.echo) << c.heard << " / " << c.said;
}
