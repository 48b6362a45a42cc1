/*
 * Runs EngineRead::run against a scripted engine and checks how its Answer tells the outcomes
 * apart: a run that finished with some exit code, one that did not start, one that timed out, and
 * one that was ended for too much output. `read` turns the callback into a return value and is the
 * way into the code for all but the last test, which hands bytes to EngineRead::notJson directly.
 * Some tests set or clear VESK_ROOT, which belongs to the whole process, and do so before they
 * call `read`.
 */
#include "agents/EngineRead.h"
#include "support/EngineRoot.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

EngineRead::Answer read(const QStringList& args, const EngineRead::Options& options = {})
{
    EngineRead::Answer answer;
    bool called = false;
    int calls = 0;
    EngineRead::run(args, [&](const EngineRead::Answer& a) {
        answer = a;
        called = true;
        ++calls;
    }, options);
    EXPECT_TRUE(QTest::qWaitFor([&] { return called; }, 60000));
    // The answer has been delivered here; one more round of the event loop gives a wrongly queued
    // second callback the chance to run before the count is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(calls, 1);
    return answer;
}

}  // namespace

TEST(EngineRead, HandsBackTheWholeOutputAsBytesWithPathSet)
{
    EngineRoot engine;
    // Not UTF-8 on purpose: the caller gets the bytes as printed.
    engine.script(QStringLiteral("history"), QJsonObject{{"stdoutBase64", QString::fromLatin1(QByteArray("[1,\xff]").toBase64())},
                                                          {"stderr", "noise"}, {"exit", 3}});
    const auto answer = read({QStringLiteral("history"), QStringLiteral("150")});
    // `ran` means that the engine ran to its end, not that it succeeded: exit code 3 still counts
    // as a run.
    EXPECT_TRUE(answer.ran);
    EXPECT_EQ(answer.exitCode, 3);
    EXPECT_EQ(answer.out, QByteArray("[1,\xff]"));
    EXPECT_EQ(answer.err, QString());  // dropped unless asked for
    ASSERT_EQ(engine.calls().size(), 1);
    EXPECT_EQ(engine.callArgs().first(), (QStringList{"history", "150"}));
    EXPECT_TRUE(engine.calls().first().value("env").toObject().value("PATH").toString().contains("/.local/bin"));

    // A single scripted object answers repeated calls, so the same "noise" is printed again and
    // just the option differs.
    const auto kept = read({QStringLiteral("history"), QStringLiteral("40")}, {.keepErr = true});
    EXPECT_EQ(kept.err, QStringLiteral("noise"));
}

TEST(EngineRead, FailuresReachTheCallerAndTheLog)
{
    {
        // No engine root: nothing runs, not even a bin/vesk in the working folder.
        qunsetenv("VESK_ROOT");
        const QString cwd = TestHome::path() + "/cwd";
        QDir().mkpath(cwd + "/bin");
        QDir::setCurrent(cwd);
        // Puts an engine that records its calls into the working folder, so the empty call list
        // below shows it was passed over.
        EngineRoot here(cwd);
        const auto answer = read({QStringLiteral("app-sidebar")});
        EXPECT_FALSE(answer.ran);
        EXPECT_EQ(answer.failure, QStringLiteral("no engine root"));
        EXPECT_TRUE(here.calls().isEmpty());
    }
    {
        // This root exists but has no engine in it, so the start itself fails, unlike the missing
        // root above.
        const QString empty = TestHome::path() + "/empty-root";
        QDir().mkpath(empty);
        qputenv("VESK_ROOT", empty.toUtf8());
        const auto answer = read({QStringLiteral("app-accounts")});
        EXPECT_FALSE(answer.ran);
        EXPECT_TRUE(answer.failure.startsWith("failed to start: "));
        EXPECT_TRUE(TestHome::readLog().contains(" vesk app-accounts failed to start: "));
    }
    {
        EngineRoot engine(TestHome::path() + "/slow-root");
        qputenv("VESK_ROOT", engine.path().toUtf8());
        engine.script(QStringLiteral("session"), QJsonObject{{"stdout", "[]"}, {"delay", 30}});
        const auto answer = read({QStringLiteral("session"), QStringLiteral("/x.jsonl")}, {.timeoutMs = 200});
        EXPECT_FALSE(answer.ran);
        EXPECT_EQ(answer.failure, QStringLiteral("timed out"));
        EXPECT_TRUE(TestHome::readLog().contains(" vesk session timed out\n"));
    }
}

TEST(EngineRead, KeepsTheExitStatusAndOnlyUtf8StandardError)
{
    EngineRoot engine;
    engine.script(QStringLiteral("checklist"), QJsonArray{QJsonObject{{"stderr", "refused\n"}, {"exit", 4}},
                                                          QJsonObject{{"exit", 0}}});
    const auto refused = read({QStringLiteral("checklist"), QStringLiteral("--"), QStringLiteral("start"), QStringLiteral("1")}, {.keepErr = true});
    EXPECT_TRUE(refused.ran);
    EXPECT_EQ(refused.exitCode, 4);
    EXPECT_EQ(refused.err, QStringLiteral("refused\n"));
    const auto done = read({QStringLiteral("checklist"), QStringLiteral("--"), QStringLiteral("start"), QStringLiteral("1")}, {.keepErr = true});
    EXPECT_EQ(done.exitCode, 0);
    EXPECT_FALSE(done.timedOut);

    // Standard error that is not UTF-8 counts as empty.
    engine.script(QStringLiteral("history"), QJsonObject{{"stderrBase64", QString::fromLatin1(QByteArray("no \xff").toBase64())}, {"exit", 2}});
    const auto garbled = read({QStringLiteral("history"), QStringLiteral("1")}, {.keepErr = true});
    EXPECT_EQ(garbled.exitCode, 2);
    EXPECT_EQ(garbled.err, QString());

    // A run past its limit is told apart from one that never started.
    engine.script(QStringLiteral("session"), QJsonObject{{"delay", 30}});
    const auto late = read({QStringLiteral("session"), QStringLiteral("/x.jsonl")}, {.timeoutMs = 200});
    EXPECT_FALSE(late.ran);
    EXPECT_TRUE(late.timedOut);
}

TEST(EngineRead, ACallerThatLogsItselfGetsTheFailureAlone)
{
    const QString empty = TestHome::path() + "/empty-root";
    QDir().mkpath(empty);
    qputenv("VESK_ROOT", empty.toUtf8());
    const auto answer = read({QStringLiteral("usage"), QStringLiteral("7")}, {.logFailure = false});
    EXPECT_FALSE(answer.ran);
    // The reason is still handed over in `failure`; with logFailure off just the log line is left
    // out.
    EXPECT_TRUE(answer.failure.startsWith("failed to start: "));
    EXPECT_FALSE(TestHome::readLog().contains("vesk usage"));
}

TEST(EngineRead, AnEngineThatWritesWithoutEndIsEndedAtItsCap)
{
    EngineRoot engine;
    for (const char* sub : {"history", "usage"}) engine.script(QString::fromLatin1(sub), QJsonObject{{"flood", QJsonObject{{"stdout", -1}}}});
    // The real cap, well above any answer; the cases below use smaller ones to stay quick.
    EXPECT_EQ(EngineRead::Options().outCap, 64 * 1024 * 1024);
    EXPECT_EQ(Proc::outputOver(EngineRead::outCap), "output over 64 MB");
    struct Case { QStringList args; EngineRead::Options options; QString line; } cases[] = {
        {{"history", "150"}, {.outCap = 1024 * 1024}, " vesk history: output over 1 MB\n"},
        // A caller that words its own lines still gets this one.
        {{"usage", "7"}, {.logFailure = false, .outCap = 2 * 1024 * 1024}, " vesk usage: output over 2 MB\n"},
    };
    for (const auto& c : cases) {
        const auto answer = read(c.args, c.options);
        EXPECT_FALSE(answer.ran);
        EXPECT_TRUE(answer.over);
        EXPECT_FALSE(answer.timedOut);
        // Cuts the expected reason out of the log line: " vesk history: output over 1 MB\n" loses
        // its leading space, then everything up to the first ": ", then the line feed, and "output
        // over 1 MB" is left.
        EXPECT_EQ(answer.failure, c.line.mid(1).section(": ", 1).chopped(1));
        // What came in before the cap is thrown away, so the caller does not get half an answer.
        EXPECT_TRUE(answer.out.isEmpty());
        EXPECT_EQ(TestHome::readLog().count(c.line), 1) << TestHome::readLog().toStdString();
    }
    // The callers have had their answers by now; this also waits for the engines themselves to
    // finish.
    EXPECT_TRUE(engine.waitUntilDone());
}

TEST(EngineRead, AnAnswerThatIsNotJsonIsLoggedWithItsReason)
{
    EngineRoot engine;
    // Output is checked if `json` is set and the exit code is 0, so "refused" with exit 2 is not
    // complained about.
    struct Case { QJsonObject answer; bool json; QString line; } cases[] = {
        {{{"stdout", "[1,2"}}, true, "vesk history: answer not JSON: unterminated array at offset 4"},
        {{{"stdout", "  "}}, true, "vesk history: answer not JSON: no answer"},
        {{{"stdoutBase64", QString::fromLatin1(QByteArray("[\"\xff\"]").toBase64())}}, true, "vesk history: answer not JSON: not UTF-8"},
        {{{"stdout", "[1,2]"}}, true, {}},
        {{{"stdout", "refused"}, {"exit", 2}}, true, {}},  // a refusal is no answer
        {{{"stdout", "started"}}, false, {}},              // not meant to be JSON
    };
    for (const auto& c : cases) {
        // The rows share one log and repeat the same opening words, so the search covers just what
        // this row added.
        const qsizetype before = TestHome::readLog().size();
        engine.script(QStringLiteral("history"), c.answer);
        const auto answer = read({QStringLiteral("history"), QStringLiteral("1")}, {.json = c.json});
        EXPECT_TRUE(answer.ran);
        const QString log = TestHome::readLog().mid(before);
        if (c.line.isEmpty()) EXPECT_FALSE(log.contains("answer not JSON")) << log.toStdString();
        else EXPECT_EQ(log.count(" " + c.line + "\n"), 1) << log.toStdString();
    }
}

// notJson gives an empty text for valid JSON and the reason otherwise. A bare string or number is
// a valid document.
TEST(EngineRead, JsonSyntaxIsCheckedStrictly)
{
    // Half a surrogate pair passes, as the decoders read one.
    for (const char* good : {"{}", "[]", " {\"a\": [1, -2.5e+3, 0, 1E2, true, false, null, \"x\\u00e9\\n\\\"\"]}\n", "\"text\"", "0",
                             "[\"\\ud800\"]"})
        EXPECT_EQ(EngineRead::notJson(good), QString()) << good;
    // Offsets count bytes from 0 and point at the byte that does not fit: in "[1 2]" that is the 2
    // at offset 3. For an unterminated array or object the offset is the length of the input, 4
    // for "[1,2". A bad number or word is reported at its start. Nesting may go 512 deep: of the
    // 100000 brackets the one at offset 512, the 513th, is refused.
    struct Case { QByteArray bytes; QString reason; } cases[] = {
        {"", "no answer"},
        {"{\"a\" 1}", "improper structure at offset 5"},
        {"[1 2]", "improper structure at offset 3"},
        {"{\"a\":1,}", "improper structure at offset 7"},
        {"{\"a\":[1,2}", "improper structure at offset 9"},
        {"\"abc", "unterminated string"},
        {"{\"a\":1", "unterminated object at offset 6"},
        {"[1,2\n", "unterminated array at offset 5"},
        {"[01]", "illegal number at offset 1"},
        {"tru", "illegal value at offset 0"},
        {"[1,nul]", "illegal value at offset 3"},
        {"-", "illegal number at offset 0"},
        {"1.", "illegal number at offset 0"},
        {"[1] x", "garbage at the end of the document at offset 4"},
        {"\"a\x01\"", "control character in string"},
        {"\"\\q\"", "illegal string"},
        {"[\"\\u12g4\"]", "illegal string at offset 1"},
        {"[\"\xc3\"]", "not UTF-8"},
        {QByteArray(100000, '['), "too deeply nested at offset 512"},
    };
    for (const auto& c : cases) EXPECT_EQ(EngineRead::notJson(c.bytes), c.reason) << c.bytes.left(40).toStdString();
}
