#include "shell/CommandLine.h"

#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

using CommandLine::Verdict;

TEST(CommandLine, HelpVersionAndUnknownFlagsAnswerBeforeAnythingStarts)
{
    TestHome::resetProcessState();
    qputenv("VESK_FLAVOR", "tromble");
    struct Case { QStringList arguments; Verdict verdict; int status; } cases[] = {
        {{}, Verdict::start, 0},
        {{"--help"}, Verdict::help, 0},
        {{"-h"}, Verdict::help, 0},
        {{"--team-chat", "--help"}, Verdict::help, 0},
        {{"--version"}, Verdict::version, 0},
        {{"--bogus"}, Verdict::error, 2},
        {{"--team-chat", "-x"}, Verdict::error, 2},
        {{"--Usage"}, Verdict::error, 2},
        {{"--usage=1"}, Verdict::error, 2},
        // Links, every window flag, and each flag's value whatever it is.
        {{"tromble://chat/mission/news", "--team-chat", "--usage", "--history", "--lenses", "--mirel", "--dock-open"},
         Verdict::start, 0},
        {{"--mission", "--odd-name", "--checklist", "-repo"}, Verdict::start, 0},
        {{"--settings", "chats", "--fleet", "radial"}, Verdict::start, 0},
        {{"--fleet", "--usage"}, Verdict::start, 0},   // the layout is "--usage", which opens usage too
        {{"--fleet", "--nope"}, Verdict::error, 2},    // an optional value is no flag
        // What Qt takes itself, with one dash or two.
        {{"-platform", "offscreen", "--style", "Fusion", "-reverse", "-display", ":1", "-qwindowgeometry=10x10"},
         Verdict::start, 0},
        // A developer mode and the fleet renderer take everything after their flag.
        {{"--render", "marks", "out.png", "--whatever"}, Verdict::start, 0},
        {{"--transcribe", "--help"}, Verdict::start, 0},
        {{"--fleet-shots", "/tmp/x", "--anything"}, Verdict::start, 0},
        {{"--fleet-shots"}, Verdict::start, 0},  // with no folder after it the program starts
    };
    for (const auto& c : cases) {
        const CommandLine::Checked checked = CommandLine::check(c.arguments);
        EXPECT_EQ(int(checked.verdict), int(c.verdict)) << c.arguments.join(' ').toStdString();
        EXPECT_EQ(checked.status, c.status) << c.arguments.join(' ').toStdString();
    }

    const QString help = CommandLine::check({"--help"}).text;
    for (const char* flag : {"--team-chat", "--mission <value>", "--fleet [value]", "--history", "--usage",
                             "--settings [value]", "--mirel", "--lenses", "--checklist <value>", "--dock-open", "--version",
                             "tromble://chat/mission/<name>"})
        EXPECT_TRUE(help.contains(flag)) << flag << "\n" << help.toStdString();
    EXPECT_TRUE(CommandLine::check({"--version"}).text.startsWith("Vesk "));
    EXPECT_EQ(CommandLine::check({"--bogus"}).text, "Vesk: unknown flag --bogus\nTry 'Vesk --help' for the flags.\n");
}
