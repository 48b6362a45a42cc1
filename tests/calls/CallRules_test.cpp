// The plain rules of a call: turn ends, room levels, the heard part of an
// answer, greetings, group voices, passes and hand-offs.
#include "calls/CallRules.h"
#include "phone/PhoneTalk.h"
#include "support/QtPrinting.h"
#include "voice/Kokoro.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace CallRules;

// Fixed inputs are run through the call's rule functions, which need no engine, microphone or
// clock, so exact results can be checked. Most tests walk a table of cases and print the failing
// input. Only the level tests carry state: hear() changes the Levels it is given, so there the
// order of readings matters.
TEST(CallRules, ThePauseThatEndsATurnFollowsTheLastWords)
{
    const struct {
        const char* text;
        double pause;
        bool mid;
    } cases[] = {
        {"I want to go to the park and", 2.0, true},
        {"What time is it?", 0.6, false},
        {"Hello there", 0.9, false},
        {"Wait...", 2.0, true},
        {"Wait\u2026", 2.0, true},
        {"So, um,", 2.0, true},
        {"Well I'm", 2.0, true},
        {"Stop!", 0.6, false},
        {"Book it for the team.", 0.6, false},
        {"the long-", 2.0, true},
        {"  Hello there  \n", 0.9, false},
        {"Tell me THE", 2.0, true},
        {"I'm", 2.0, true},
        {"Im", 0.9, false},
        {"", 0.9, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(pause(QString::fromUtf8(c.text)), c.pause) << c.text;
        // midThought is handed trimmed text, while pause gets the raw words.
        EXPECT_EQ(midThought(QString::fromUtf8(c.text).trimmed()), c.mid) << c.text;
    }
    // Pins the size of the list, so adding or removing an open word means changing this number as
    // well.
    EXPECT_EQ(openWords().size(), 24);
}

TEST(CallRules, WordsAreCountedBetweenSpaces)
{
    // A run of spaces is one gap, and spaces at the ends add no empty words.
    EXPECT_EQ(wordCount("two  words"), 2);
    EXPECT_EQ(wordCount(" one "), 1);
    EXPECT_EQ(wordCount(""), 0);
}

TEST(CallRules, TheRoomFloorFollowsQuietAndRisesSlowly)
{
    // The floor moves before the level is compared with three times its value, so a loud reading
    // raises its own threshold a little. The peak stays 0 because only sound counts towards it.
    Levels l;
    EXPECT_FALSE(hear(l, 0.05f));
    EXPECT_FLOAT_EQ(l.floor, 0.02015f);  // 3 x 0.02015 = 0.06045 is above 0.05: no sound
    EXPECT_FLOAT_EQ(l.peak, 0);

    Levels quiet;
    // Downwards there is no slow step: one quiet reading takes the floor straight to 0.004, and
    // the threshold to about 0.012.
    EXPECT_FALSE(hear(quiet, 0.004f));
    EXPECT_FLOAT_EQ(quiet.floor, 0.004f);
    EXPECT_FALSE(hear(quiet, 0.011f));  // still under 0.012
    Levels again = quiet;
    // Undoes the slight rise from the 0.011 reading, so that 0.0125 is judged against 0.004 again.
    again.floor = 0.004f;
    EXPECT_TRUE(hear(again, 0.0125f));
    EXPECT_FLOAT_EQ(again.peak, 0.0125f);

    Levels silent;
    // Three times this floor is only 0.0003, so the fixed minimum of 0.006 decides: 0.005 is below
    // it, 0.0065 above.
    silent.floor = 0.0001f;
    EXPECT_FALSE(hear(silent, 0.005f));  // never below 0.006
    EXPECT_TRUE(hear(silent, 0.0065f));
}

TEST(CallRules, YourLevelIsSmoothedAndNeverPastOne)
{
    Levels l;
    hear(l, 0.04f);
    EXPECT_FLOAT_EQ(l.yourLevel, 0.2f);
    // Far too loud on purpose. Fifty readings let the smoothing settle, so it must come close to 1
    // without passing it.
    for (int i = 0; i < 50; ++i) hear(l, 5.0f);
    EXPECT_LE(l.yourLevel, 1.0f);
    EXPECT_GT(l.yourLevel, 0.99f);
    Levels full;
    // From a fresh state one reading gives five times the level: 0.08 becomes 0.4, as 0.04 became
    // 0.2.
    hear(full, 0.08f);
    EXPECT_FLOAT_EQ(full.yourLevel, 0.4f);
}

TEST(CallRules, TheHeardPartEndsAtAWordBoundary)
{
    const QString weather = "The weather today is sunny and warm.";
    // The fractions below rest on this length: half of 36 is 18 characters, "The weather today "
    // with its space, which is then dropped.
    ASSERT_EQ(weather.size(), 36);
    const struct {
        QString text;
        double fraction;
        const char* heard;
    } cases[] = {
        {weather, 0.5, "The weather today"},
        {"Sure, I can help.", 0.3, "Sure"},
        {weather, 0.999, "The weather today is sunny and warm."},
        {weather, 1.0, "The weather today is sunny and warm."},
        {weather, 0.0, ""},
        {weather, -2.0, ""},
        {weather, std::nan(""), ""},
        {"Supercalifragilistic", 0.5, "Supercalif"},  // no space: the partial word stays
        {"", 0.5, ""},
        {"", 1.0, ""},
        {"  Hello there.  ", 0.999, "Hello there."},
    };
    // A cut at 0.3 of 17 characters leaves "Sure,", and the comma goes too. At 0.999 the whole
    // text counts as heard, final full stop included, while zero, negative and NaN fractions give
    // nothing.
    for (const auto& c : cases) EXPECT_EQ(trim(c.text, c.fraction), c.heard) << c.text.toStdString() << " " << c.fraction;
}

TEST(CallRules, TheOpeningQuestionFollowsTheHour)
{
    // Both edges of each span are tried: 0 to 4, 5 to 11, 12 to 17 and 18 to 23.
    const struct {
        int hour;
        const char* question;
    } cases[] = {
        {0, "you're up late. What's going on?"},  {4, "you're up late. What's going on?"},
        {5, "good morning. What's up?"},          {11, "good morning. What's up?"},
        {12, "how's your afternoon?"},            {17, "how's your afternoon?"},
        {18, "how was your day?"},                {23, "how was your day?"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PhoneTalk::hourQuestion(c.hour), c.question) << c.hour;
        EXPECT_EQ(openingQuestions(c.hour).size(), 5);
        // The question tied to the hour is the last of the five choices.
        EXPECT_EQ(openingQuestions(c.hour).last(), c.question);
    }
}

TEST(CallRules, GreetingsNameTheUserAndWhoIsOnTheLine)
{
    // Only the first name is used. A blank name, even one made of spaces, leaves just the opening
    // word, with no stray gap before the comma.
    EXPECT_EQ(greeting(salutation(false, "Ada Lovelace"), "", "what's up?"), "Hi Ada, what's up?");
    EXPECT_EQ(greeting(salutation(true, ""), "", "what's up?"), "Hey, what's up?");
    EXPECT_EQ(greeting(salutation(true, "  "), "", "how's it going?"), "Hey, how's it going?");
    EXPECT_EQ(greeting(salutation(false, "Ada"), introduction("Bo Berg"), "what's on your mind?"),
              "Hi Ada, Bo here, what's on your mind?");
    const struct {
        QStringList others;
        const char* greeting;
    } groups[] = {
        {{"Bo"}, "Hi Ada, Mirel here, with Bo. what's up?"},
        {{"Bo", "Cy"}, "Hi Ada, Mirel here, with Bo and Cy. what's up?"},
        {{"Bo", "Cy", "Di"}, "Hi Ada, Mirel here, with Bo, Cy and Di. what's up?"},
        {{}, "Hi Ada, Mirel here, with . what's up?"},
    };
    for (const auto& g : groups)
        EXPECT_EQ(greeting(salutation(false, "Ada"), groupIntroduction("Mirel", g.others), "what's up?"), g.greeting);
}

TEST(CallRules, GroupMembersGetVoicesByPlaceAvoidingTheOneInUse)
{
    QStringList voices;
    for (const auto& [id, label] : Kokoro::keep()) voices << id;
    ASSERT_EQ(voices.size(), 10);
    EXPECT_EQ(rotatedVoice(voices, "af_heart", 1), "af_bella");
    EXPECT_EQ(rotatedVoice(voices, "af_heart", 2), "am_michael");
    EXPECT_EQ(rotatedVoice(voices, "af_aoede", 0), "af_heart");
    EXPECT_EQ(rotatedVoice(voices, "af_aoede", 1), "af_bella");
    EXPECT_EQ(rotatedVoice(voices, "af_aoede", 2), "am_michael");
    // Ten voices less the one in use leave nine, so place 9 wraps to 9 % 9 = 0, the first
    // candidate. With af_aoede in use, place 0 is af_heart instead.
    EXPECT_EQ(rotatedVoice(voices, "af_heart", 9), "af_aoede");  // nine candidates: the place wraps
}

TEST(CallRules, APassIsSeenInAnyCaseWithoutLosingThePhrasesCase)
{
    // The mark must open the reply, after optional white space; text behind it does not matter.
    EXPECT_TRUE(passes("[pass]"));
    EXPECT_TRUE(passes("  \n[PASS] nothing to add"));
    EXPECT_TRUE(passes("\t[Pass]"));
    EXPECT_FALSE(passes("I'll pass on that"));
    EXPECT_FALSE(passes("x [pass]"));

    QString goodbye = "Talk soon, Ada! [[END_CALL]]";
    // takeEndMark cuts the marker out of the string it is given and reports whether it was there.
    // Unlike the pass, the marker must match in case.
    EXPECT_TRUE(takeEndMark(goodbye));
    EXPECT_EQ(goodbye, "Talk soon, Ada!");  // case kept, no space before the marker
    QString only = " [[END_CALL]] ";
    EXPECT_TRUE(takeEndMark(only));
    EXPECT_EQ(only, "");
    QString plain = "See you";
    EXPECT_FALSE(takeEndMark(plain));
    QString lowered = "bye [[end_call]]";
    EXPECT_FALSE(takeEndMark(lowered));
    // Only spaces and tabs go, so trimming from the end stops at the line break and keeps it.
    EXPECT_EQ(trimHorizontal(" \tline\n "), "line\n");
}

TEST(CallRules, AnAtNameCountsOnlyWhenTheNameEndsThere)
{
    // A letter or digit right after the name means another name, so "@al2" is not "al"; the search
    // then goes on and finds the later "@al". An empty name matches nothing, or any "@" would
    // address it.
    const struct {
        const char* reply;
        const char* name;
        bool addressed;
    } cases[] = {
        {"what do you think, @al?", "al", true},
        {"@alice, your turn", "al", false},
        {"@alice, your turn", "alice", true},
        {"ask @al2 and @al", "al", true},
        {"ask @al2", "al", false},
        {"@al", "al", true},
        {"al, your turn", "al", false},
        {"@dadu ride, over to you", "dadu ride", true},
        {"@bo", "", false},
    };
    for (const auto& c : cases) EXPECT_EQ(addresses(c.reply, c.name), c.addressed) << c.reply << " / " << c.name;
}
