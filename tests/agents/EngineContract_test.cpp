/*
 * Pins the text interface between the program and the engine's command line, without starting a
 * process. One direction is the argument lists that the builders make, plus the environment and
 * the executable's path; the other is the run id read back from what the engine prints.
 * handedFiles sits between them: it reads a finished argument list to find the files that were
 * passed along. Most checks are tables of input and exact expected result, so a changed flag,
 * order or separator shows up as one named row.
 */
#include "agents/EngineContract.h"
#include "agents/Vesk.h"

#include <gtest/gtest.h>

namespace {
struct ArgsCase {
    const char* name;
    // Holds the builder chain's result as a plain list, so a row compares the finished arguments
    // and not the builder.
    QStringList built;
    QStringList expected;
};
}  // namespace

// Options come out in the order they are chained: person, model, image, context in the follow-up
// row gives the flags in that same order. A value that is absent adds neither flag nor value:
// model(std::nullopt) and model of an empty string both leave the list as it was, and board drops
// an absent team, an empty invitee list and an empty agenda. Invitees are joined with a comma into
// one argument, so "Ana" and "Bo" become "Ana,Bo".
TEST(EngineContract, BuildersGiveTheExactArgumentLists)
{
    using namespace EngineContract;
    // These paths are only text here; no file is made or read.
    const QString shot = QStringLiteral("/tmp/vesk-shot-1.png");
    const QString ctx = QStringLiteral("/tmp/vesk-context-1.md");
    const QList<ArgsCase> cases = {
        {"ask without a model", run("chat", "Hello"), {"run", "chat", "Hello"}},
        {"ask with a screenshot and a model", run("chat", "Look").image(shot).model(QStringLiteral("opus")),
         {"run", "chat", "Look", "--image", shot, "--model", "opus"}},
        {"chat about a mission", run("mission-news", "Any news?").kind(QStringLiteral("chat")).context(ctx).model(QStringLiteral("sonnet")),
         {"run", "mission-news", "Any news?", "--kind", "chat", "--context", ctx, "--model", "sonnet"}},
        {"ask about a capture", run("chat", "What is this?").image(shot), {"run", "chat", "What is this?", "--image", shot}},
        {"follow-up", follow("20261003-081822", "And then?").image(shot).model(QStringLiteral("opus")),
         {"follow", "20261003-081822", "And then?", "--image", shot, "--model", "opus"}},
        {"direct chat follow-up", follow("20261003-081822", "Hi").person(QStringLiteral("ana-1f2e")).model(QStringLiteral("opus")).image(shot).context(ctx),
         {"follow", "20261003-081822", "Hi", "--person", "ana-1f2e", "--model", "opus", "--image", shot, "--context", ctx}},
        {"new mission conversation", run("mission-news", "Hi").person(QStringLiteral("bo-0a0b")).model(std::nullopt).kind(QStringLiteral("chat")).context(ctx),
         {"run", "mission-news", "Hi", "--person", "bo-0a0b", "--kind", "chat", "--context", ctx}},
        {"group round", follow("20261003-081822", "Your turn").person(QStringLiteral("ana-1f2e")).round(QStringLiteral("r-7")).model(QStringLiteral("opus")),
         {"follow", "20261003-081822", "Your turn", "--person", "ana-1f2e", "--round", "r-7", "--model", "opus"}},
        {"an empty model adds nothing", run("chat", "Hi").model(QString()), {"run", "chat", "Hi"}},
        {"store model arguments", pull("mission-news").add({"--model", "opus"}), {"pull", "mission-news", "--model", "opus"}},
        {"pull", pull("mission-news"), {"pull", "mission-news"}},
        {"stop", stop("chat"), {"stop", "chat"}},
        {"mission-init", missionInit("mission-news"), {"mission-init", "mission-news"}},
        {"meeting with nothing", board(std::nullopt, {}, QString()).model(QStringLiteral("opus")), {"board", "--model", "opus"}},
        {"meeting with a team, invitees and agenda", board(QStringLiteral("Ops"), {"Ana", "Bo"}, QStringLiteral("Plan Q3")),
         {"board", "Ops", "--with", "Ana,Bo", "--agenda", "Plan Q3"}},
        {"decide", decide("20261003-081822", "Go with plan B"), {"decide", "20261003-081822", "Go with plan B"}},
        {"draft-mission", draftMission("Watch the news").model(QStringLiteral("opus")), {"draft-mission", "Watch the news", "--model", "opus"}},
        {"plugins", plugins(), {"plugins"}},
        {"limits", limits(), {"limits"}},
        {"usage today", usageToday(), {"usage", "today"}},
        {"live with everything", live("chat", ctx, "voice").person(QStringLiteral("ana-1f2e")).model(QStringLiteral("claude-x")).effort(QStringLiteral("low")).resume(QStringLiteral("s-1")),
         {"live", "chat", "--context", ctx, "--kind", "voice", "--person", "ana-1f2e", "--model", "claude-x", "--effort", "low", "--resume", "s-1"}},
        {"warm", warm("enhance"), {"warm", "enhance"}},
        {"warm resuming", warm("guide").resume(QStringLiteral("s-2")), {"warm", "guide", "--resume", "s-2"}},
        // Texts stay one argument each, whatever they hold.
        {"text beginning with --", run("chat", "--kind voice"), {"run", "chat", "--kind voice"}},
        {"text that is a flag", follow("20261003-081822", "--image"), {"follow", "20261003-081822", "--image"}},
        {"text with lines", run("chat", "line one\nline two\n"), {"run", "chat", "line one\nline two\n"}},
        {"text with unicode", run("chat", QStringLiteral("héllo 👋🏽 世界")), {"run", "chat", QStringLiteral("héllo 👋🏽 世界")}},
        {"goal with spaces", draftMission("  two  spaces "), {"draft-mission", "  two  spaces "}},
    };
    for (const ArgsCase& c : cases) {
        // Names the row in a failure message, since the lists alone may not tell which case broke.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.built, c.expected);
    }
}

// The id is found in two steps. Leading spaces are skipped and the text is cut at the next space
// or line break; then the last piece of that word between slashes is taken, a trailing slash
// ignored. "/ working" gives the word "/", which has no piece, so there is no id. A bare id
// without a slash is its own last piece.
TEST(EngineContract, RunIdIsTheLastPieceOfTheFirstWord)
{
    // The last folder name is the id that the rows built on this path expect.
    const QString path = QStringLiteral("/home/u/.vesk/agents/chat/runs/20261003-081822");
    const QList<std::pair<QString, std::optional<QString>>> cases = {
        {path, "20261003-081822"},
        {path + " working", "20261003-081822"},
        {path + "/", "20261003-081822"},
        {"20261003-081822", "20261003-081822"},
        {"20261003-081822-2", "20261003-081822-2"},
        {"   " + path + "   more words", "20261003-081822"},
        {"a b c", "a"},
        {"abc working", "abc"},
        {"", std::nullopt},
        {"    ", std::nullopt},
        {"/", std::nullopt},
        {"/ working", std::nullopt},
        {"///", std::nullopt},
        // A line break ends the word too: no run folder's name holds one.
        {path + "\n", "20261003-081822"},
        {path + "\r\n", "20261003-081822"},
        {path + "\nDone in 3 s.\n", "20261003-081822"},
        {"\n", std::nullopt},
        // Other white space does not separate.
        {"a\tb c", "a\tb"},
        // A piece that would name the folder above is no run id.
        {"/data/agents/chat/runs/..", std::nullopt},
        {".", std::nullopt},
    };
    for (const auto& [output, expected] : cases) {
        SCOPED_TRACE(output.toStdString());
        EXPECT_EQ(EngineContract::runId(output), expected);
    }
}

// The search starts behind the fixed arguments, which for run and follow are the subcommand, the
// agent or run id, and the text. In the row with "--context" twice, the first one stands in the
// agent's place and "x" is the text, so only the second counts as an option and gives "/tmp/c.md".
// A flag at the very end has no value and adds nothing. The image comes before the context in the
// result, whatever their order in the arguments.
TEST(EngineContract, HandedFilesAreTheOptionValuesNotTheTexts)
{
    const QList<std::pair<QStringList, QStringList>> cases = {
        {{"run", "chat", "hi", "--image", "/tmp/a.png", "--context", "/tmp/c.md"}, {"/tmp/a.png", "/tmp/c.md"}},
        {{"run", "chat", "hi", "--context", "/tmp/c.md", "--image", "/tmp/a.png"}, {"/tmp/a.png", "/tmp/c.md"}},
        {{"run", "chat", "hi", "--image"}, {}},
        {{"run", "chat", "hi", "--model", "opus"}, {}},
        // A message text that reads like the flag is text, not a file to delete.
        {{"run", "chat", "--image", "--image", "/tmp/a.png"}, {"/tmp/a.png"}},
        {{"follow", "20261003-081822", "--context", "--model", "opus"}, {}},
        {{"run", "--context", "x", "--context", "/tmp/c.md"}, {"/tmp/c.md"}},
        // Subcommands of other subsystems: looked for after the subcommand.
        {{"session", "--image", "/tmp/b.png"}, {"/tmp/b.png"}},
        {{}, {}},
    };
    // EngineLauncher deletes files passed this way, so a text mistaken for an option could cost
    // the user a file.
    for (const auto& [args, expected] : cases) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(EngineContract::handedFiles(args), expected);
    }
}

// With no known path, VESK_CLAUDE must be left out altogether, not set to an empty value; PATH is
// there in both cases.
TEST(EngineContract, EnvironmentAddsPathAndClaudeWhenKnown)
{
    EXPECT_EQ(EngineContract::environment(std::nullopt), (QMap<QString, QString>{{"PATH", Vesk::path()}}));
    EXPECT_EQ(EngineContract::environment(QStringLiteral("/usr/local/bin/claude")),
              (QMap<QString, QString>{{"PATH", Vesk::path()}, {"VESK_CLAUDE", "/usr/local/bin/claude"}}));
}

// A root with a trailing slash must give the same path, without a doubled slash.
TEST(EngineContract, ExecutableLiesInBinUnderTheRoot)
{
    EXPECT_EQ(EngineContract::executable(QStringLiteral("/opt/engine")), QStringLiteral("/opt/engine/bin/vesk"));
    EXPECT_EQ(EngineContract::executable(QStringLiteral("/opt/engine/")), QStringLiteral("/opt/engine/bin/vesk"));
}
