#include "shell/CommandLine.h"

#include "base/Files.h"
#include "paste/ClaudeAppSettings.h"
#include "platform/ModifierFlags.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "support/TestPaths.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
        {{"--mission", "--odd-name"}, Verdict::start, 0},
        {{"--settings", "chats", "--fleet", "radial"}, Verdict::start, 0},
        {{"--fleet", "--usage"}, Verdict::start, 0},   // the layout is "--usage", which opens usage too
        {{"--fleet", "--nope"}, Verdict::error, 2},    // an optional value is no flag
        {{"--fleet", "bogus"}, Verdict::error, 2},     // a layout that is none
        {{"--fleet", "Radial"}, Verdict::error, 2},
        // The scheme is read without case, as a URL's is.
        {{"TROMBLE://chat/mirel", "Tromble://chat/mission/news"}, Verdict::start, 0},
        // The edition's name is checked before the help and the version answer.
        {{"--edition=tavlin", "--team-chat"}, Verdict::start, 0},
        {{"--edition=bogus", "--version"}, Verdict::error, 2},
        {{"--help", "--edition=Tavlin"}, Verdict::error, 2},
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
    for (const char* flag : {"--team-chat", "--mission <name>", "--fleet [layout]", "--history", "--usage", "--settings [pane]",
                             "--mirel", "--lenses", "--dock-open", "--edition=<name>", "--render <scene> <file.png>",
                             "--version", "tromble://chat/mission/<name>"})
        EXPECT_TRUE(help.contains(flag)) << flag << "\n" << help.toStdString();
    // The task board is in no edition: its flag is neither listed nor taken.
    EXPECT_FALSE(help.contains("--checklist")) << help.toStdString();
    EXPECT_TRUE(CommandLine::check({"--version"}).text.startsWith("Vesk "));
    EXPECT_EQ(CommandLine::check({"--bogus"}).text, "Vesk: unknown flag --bogus\nTry 'Vesk --help' for the flags.\n");
}

// Each mistake run through the real program: its message on standard error, nothing on
// standard output, status 2, the same words in the log, and nothing started.
TEST(CommandLine, EachMistakeIsSaidOnStandardErrorAndInTheLogWithStatus2)
{
    struct Case { QStringList arguments; QString message; } cases[] = {
        {{"--mission"}, "--mission needs a value: a mission's name or title, or shelf"},
        {{"--team-chat", "--mission"}, "--mission needs a value: a mission's name or title, or shelf"},
        {{"--checklist", "/tmp/repo"}, "--checklist is not part of Tromble"},
        {{"foo"}, "“foo” is neither a flag nor a tromble:// link"},
        {{"tromble://chat/mission/AI news"}, "“tromble://chat/mission/AI news” is not a link: a space in a link is written %20"},
        {{"quindle://chat/mirel"}, "“quindle://chat/mirel” is a link of Ostrilla, not of Tromble (Vesk --edition=ostrilla opens it)"},
        {{"https://example.com/chat/mirel"}, "“https://example.com/chat/mirel” is not a tromble:// link"},
        {{"tromble://chat/meeting/m-1"},
         "“tromble://chat/meeting/m-1” leads nowhere: links open tromble://chat/mirel, tromble://chat/mission/<name>, "
         "tromble://chat/dm/<id> or tromble://agent/<person>"},
        {{"--edition=bogus", "--version"}, "there is no edition “bogus”: --edition=tromble, ostrilla or tavlin"},
        {{"--edition", "tavlin"}, "--edition takes its edition after an equals sign: --edition=tromble, ostrilla or tavlin"},
        {{"--render"}, "--render needs <scene> <file.png>"},
        {{"--render", "marks"}, "--render needs <scene> <file.png>"},
        {{"--bogus"}, "unknown flag --bogus"},
    };
    // All at once, each with no display to be had: a program that started would fail
    // there, not wait.
    std::vector<std::unique_ptr<QProcess>> runs;
    for (const auto& c : cases) {
        auto run = std::make_unique<QProcess>();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("DISPLAY", ":65000");
        run->setProcessEnvironment(env);
        run->start(VESK_APP_PATH, c.arguments);
        runs.push_back(std::move(run));
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        QProcess& run = *runs[i];
        const std::string given = cases[i].arguments.join(' ').toStdString();
        ASSERT_TRUE(run.waitForFinished(120000)) << given;
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << given;
        EXPECT_EQ(run.exitCode(), 2) << given;
        EXPECT_EQ(QString::fromUtf8(run.readAllStandardError()),
                  "Vesk: " + cases[i].message + "\nTry 'Vesk --help' for the flags.\n")
            << given;
        EXPECT_EQ(run.readAllStandardOutput(), "") << given;
    }
    const QString log = TestHome::readLog();
    for (const auto& c : cases) EXPECT_TRUE(log.contains(" command line: " + c.message + "\n")) << c.message.toStdString();
    EXPECT_FALSE(log.contains("app: started")) << log.toStdString();
}

namespace {

// The flags a list names, as the help writes them: "--mission", "--edition=".
QStringList flagsIn(const QStringList& lines, const QRegularExpression& flag)
{
    QStringList out;
    for (const QString& line : lines)
        if (const QRegularExpressionMatch m = flag.match(line); m.hasMatch()) out << m.captured(1).replace("\\-", "-");
    return out;
}

QStringList helpFlagLines(const QString& help)
{
    QStringList out;
    for (const QString& line : help.section("Flags:\n", 1).section("\n\n", 0, 0).split('\n'))
        if (line.startsWith("  --")) out << line;
    return out;
}

}  // namespace

// The help, the manual page and the README list the same flags, and every flag listed
// is taken by the edition that lists it.
TEST(CommandLine, TheHelpTheManualAndTheReadmeListTheSameFlags)
{
    const QRegularExpression helpFlag("^  (--[a-z-]+=?)");
    const QString man = QString::fromUtf8(Files::read(VESK_SOURCE_DIR + "/share/man/Vesk.1").value_or(QByteArray()));
    const QString options = man.section(".SH OPTIONS\n", 1).section("\n.SH ", 0, 0);
    ASSERT_FALSE(options.isEmpty()) << man.toStdString();
    const QStringList inManual =
        flagsIn(options.split('\n'), QRegularExpression(R"(^\.B[IR]? ((?:\\-){2}[a-z\\-]+=?))"));
    const QString readme = QString::fromUtf8(Files::read(VESK_SOURCE_DIR + "/README.md").value_or(QByteArray()));
    const QStringList inReadme = readme.section("The flags, as `Vesk --help` lists them in every edition:\n\n```\n", 1)
                                     .section("```\n", 0, 0)
                                     .split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(inReadme.isEmpty()) << "the README lists the flags";

    for (const char* edition : {"tromble", "ostrilla", "tavlin"}) {
        TestHome::resetProcessState();
        qputenv("VESK_FLAVOR", edition);
        const QStringList lines = helpFlagLines(CommandLine::check({"--help"}).text);
        const QStringList inHelp = flagsIn(lines, helpFlag);
        EXPECT_EQ(inHelp, CommandLine::listedFlags()) << edition;
        EXPECT_EQ(inManual, inHelp) << edition;
        // The README's list is the help's, line for line.
        EXPECT_EQ(inReadme, lines) << edition;
        // Each window flag listed is taken, with a value where it needs one.
        for (const QString& flag : inHelp) {
            if (!QStringList{"--team-chat", "--mission", "--fleet", "--history", "--usage", "--settings", "--mirel",
                             "--lenses", "--dock-open"}
                     .contains(flag))
                continue;
            const QStringList arguments = flag == "--mission" ? QStringList{flag, "Trips"} : QStringList{flag};
            EXPECT_EQ(CommandLine::mistakes(arguments), QStringList()) << edition << " " << flag.toStdString();
        }
    }
}

// Where the README describes captures it names the keys that take them.
TEST(CommandLine, TheReadmeNamesTheCaptureKeys)
{
    const QString readme = QString::fromUtf8(Files::read(VESK_SOURCE_DIR + "/README.md").value_or(QByteArray()));
    const QString captures = readme.section("### Captures\n", 1).section("\n### ", 0, 0);
    ASSERT_FALSE(captures.isEmpty()) << "the README has a section on captures";
    const QString keys = ModifierFlags::shown(quint64(ClaudeAppSettings::highlightKeys.fallback));
    EXPECT_EQ(keys, "Super+Alt");
    EXPECT_TRUE(captures.contains("Hold **" + keys + "**")) << captures.toStdString();
}
