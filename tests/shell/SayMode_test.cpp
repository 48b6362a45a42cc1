/*
 * Runs the real program with "--say" and compares everything it prints: the text as shown, the
 * text as spoken, and the list of names to listen for. Entries and people are written to disk
 * before the program starts, as the child process shares no memory with the test. Only the quoting
 * is called directly.
 */
#include "shell/SayMode.h"
#include "base/Files.h"
#include "base/Proc.h"
#include "voice/Pronounce.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

// Blocks until the program ends, while QCoro keeps the event loop turning.
ProcResult say(const QStringList& arguments)
{
    ProcOptions options;
    options.env.insert("QT_QPA_PLATFORM", "offscreen");
    return QCoro::waitFor(Proc::run(VESK_APP_PATH, arguments, options));
}

}  // namespace

TEST(SayMode, PrintsScreenVoiceAndListenLinesWithoutEntries)
{
    const ProcResult r = say({"--say", "Ask {Dava|ee-VAHN} now"});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    EXPECT_EQ(r.out, "screen: Ask Dava now\n"
                     "voice:  Ask ee-VAHN now\n"
                     "listen: []\n");
}

TEST(SayMode, PrintsTheSwapsOfTheUsersListAndPeople)
{
    DataFolder data(TestHome::dataFolder());
    data.person("agent-0001", DataFolder::personObject("agent-0001", "Kit \"K\" O", {{"sayAs", "kitt oh"}}));
    ASSERT_TRUE(Files::writeAtomic(Pronounce::url(), Pronounce::encode({{"Dava", "ee-VAHN"}, {"Bo\\b", "bob"}})));
    // "DAVA" finds the entry "Dava" whatever its case and keeps its "'s", while "Ivanov" has no
    // entry and stays. The inline {Mo|moe} is swapped but not listed under "listen".
    const ProcResult r = say({"--say", "DAVA's plan, not Ivanov's; {Mo|moe} and Kit \"K\" O"});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    EXPECT_EQ(r.out, "screen: DAVA's plan, not Ivanov's; Mo and Kit \"K\" O\n"
                     "voice:  ee-VAHN's plan, not Ivanov's; moe and kitt oh\n"
                     "listen: [\"Bo\\\\b\", \"Dava\", \"Kit \\\"K\\\" O\"]\n");
}

TEST(SayMode, WithoutItsTextTheModeIsSkipped)
{
    // "--adopt" runs instead, and prints nothing with no missions to adopt.
    const ProcResult r = say({"--adopt", "--say"});
    ASSERT_TRUE(r.ok()) << r.err.toStdString();
    EXPECT_EQ(r.out, "");
}

TEST(SayMode, QuotesNamesAsTextLiterals)
{
    EXPECT_EQ(SayMode::quoted("plain"), "\"plain\"");
    // The control character 0x01 has no short escape, so it comes out as its hex code in braces.
    EXPECT_EQ(SayMode::quoted("a\"b\\c\nd\te\x01"), "\"a\\\"b\\\\c\\nd\\te\\u{1}\"");
}
