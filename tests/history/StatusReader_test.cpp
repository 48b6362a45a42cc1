#include "history/StatusReader.h"
#include "history/StatusTranscript.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

using namespace StatusTranscript;
using State = StatusRow::State;

namespace {

// A fixed UTC start keeps expected times independent of the machine's clock and time zone. Tests
// give times as whole seconds after it, so readerAt(5) is 10:00:05.
const QDateTime readerT0(QDate(2025, 3, 1), QTime(10, 0, 0), Qt::UTC);
QDateTime readerAt(int seconds) { return readerT0.addSecs(seconds); }

// Creates the folder if needed but not the file, so a test can start a reader before its
// transcript exists. Calls with the same name give the same path.
QString transcriptPath(const QString& name = QStringLiteral("session.jsonl"))
{
    const QString folder = TestHome::path() + QStringLiteral("/.claude/projects/demo");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name;
}

QStringList ids(const QList<StatusRow>& rows)
{
    QStringList out;
    for (const auto& row : rows) out << row.id;
    return out;
}

QStringList titles(const QList<StatusRow>& rows)
{
    QStringList out;
    for (const auto& row : rows) out << row.title;
    return out;
}

// Gives one complete assistant line holding a single Read call, its ending newline included. Tests
// that cut the line by byte count rely on that newline being the last byte.
QByteArray readStep(const QString& id, const QString& file, const QDateTime& when = readerAt(5))
{
    return assistant({toolUse(id, "Read", {{"file_path", file}})}, when);
}

}  // namespace

TEST(StatusReader, LineSplitAcrossWritesIsTakenOnceWhenComplete)
{
    const QString path = transcriptPath();
    StatusReader reader(path);
    EXPECT_FALSE(reader.update());  // no file yet
    EXPECT_EQ(reader.offset(), 0u);

    const QByteArray line = readStep("t1", "/src/app/login.ts");
    append(path, line.left(20));
    EXPECT_FALSE(reader.update());
    EXPECT_TRUE(reader.steps().isEmpty());
    // The first 20 bytes hold no newline, so neither a step nor a time may come from them yet.
    EXPECT_FALSE(reader.lastAt().has_value());

    append(path, line.mid(20));
    EXPECT_TRUE(reader.update());
    ASSERT_EQ(reader.steps().size(), 1);
    EXPECT_EQ(reader.steps()[0], (StatusRow{"t1", "Read login.ts", State::working, readerAt(5), std::nullopt}));
    EXPECT_EQ(reader.lastAt(), readerAt(5));
    // The offset counts bytes of the file, not characters or lines, so it must equal the size of
    // the whole line although the line came in two writes.
    EXPECT_EQ(reader.offset(), quint64(line.size()));

    // Nothing new: nothing taken twice.
    EXPECT_FALSE(reader.update());
    EXPECT_EQ(reader.steps().size(), 1);

    // A line written in three pieces, the newline alone last.
    const QByteArray second = readStep("t2", "/src/b.ts", readerAt(6));
    append(path, second.left(10));
    EXPECT_FALSE(reader.update());
    // The pieces are 10 bytes, size - 11 bytes and the 1-byte newline, which add up to the full
    // size. The JSON is already whole after this append, yet the update must still return false
    // because only the newline completes a line.
    append(path, second.mid(10, second.size() - 11));
    EXPECT_FALSE(reader.update());
    append(path, "\n");
    EXPECT_TRUE(reader.update());
    EXPECT_EQ(ids(reader.steps()), (QStringList{"t1", "t2"}));
    EXPECT_EQ(reader.offset(), quint64(QFileInfo(path).size()));
}

TEST(StatusReader, LoneNewlineIsReadButTakesNoLine)
{
    const QString path = transcriptPath();
    append(path, readStep("t1", "/a.txt"));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    append(path, "\n");
    // A true result means that complete input was read, not that a step was added: here the step
    // count stays at 1.
    EXPECT_TRUE(reader.update());
    EXPECT_EQ(reader.steps().size(), 1);
    // Lines that are not JSON objects change nothing and stop nothing.
    append(path, QByteArray("not json\n[1,2]\n\"text\"\n") + readStep("t2", "/b.txt", readerAt(9)));
    // One update has to get past all three unusable lines and still reach t2 behind them.
    EXPECT_TRUE(reader.update());
    EXPECT_EQ(ids(reader.steps()), (QStringList{"t1", "t2"}));
    EXPECT_EQ(reader.lastAt(), readerAt(9));
}

TEST(StatusReader, LongTranscriptIsTakenWholeAndOnce)
{
    // Several megabytes, so lines cross the pieces the file is read in.
    const QString path = transcriptPath();
    const QString big = QString(70000, QLatin1Char('r'));
    QByteArray bytes = user("Long turn", readerAt(0));
    for (int i = 0; i < 150; ++i) {
        bytes += readStep(QStringLiteral("t%1").arg(i), QStringLiteral("/f%1").arg(i), readerAt(1));
        bytes += user(QJsonArray{QJsonObject{{"type", "tool_result"}, {"tool_use_id", QStringLiteral("t%1").arg(i)}, {"content", big}}}, readerAt(2));
    }
    // The results alone hold 150 * 70000 = 10,500,000 bytes, just above the limit of 10,485,760,
    // so the check guards the size this test depends on.
    ASSERT_GT(bytes.size(), 10 * 1024 * 1024);
    // Holding back the last 7 bytes leaves the result line of t149 without its end. All 150 calls
    // are complete by then, so every step exists but the last one cannot finish.
    append(path, bytes.left(bytes.size() - 7));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(reader.steps().size(), 150);
    EXPECT_EQ(reader.steps().last().state, State::working);  // its result's line is not complete yet
    append(path, bytes.right(7));
    ASSERT_TRUE(reader.update());
    ASSERT_EQ(reader.steps().size(), 150);
    // The last step turns done only if the long part line kept from the first update is joined
    // with the 7 new bytes. A count still at 150 shows that no call was read twice.
    for (const auto& step : reader.steps()) EXPECT_EQ(step.state, State::done);
    EXPECT_EQ(reader.offset(), quint64(bytes.size()));
}

TEST(StatusReader, ShorterFileStartsOverKeepingTheRequestAndTheLastTime)
{
    const QString path = transcriptPath();
    append(path, user("Fix the login form", readerAt(0)));
    append(path, assistant({toolUse("c1", "TaskCreate", {{"subject", "Check"}}),
                            toolUse("w1", "TodoWrite", {{"todos", QJsonArray{QJsonObject{{"content", "A"}}}}}),
                            toolUse("t1", "Bash", {{"command", "make"}})},
                           readerAt(5)));
    append(path, user(QJsonArray{result("c1")}, readerAt(6)));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    // The result for c1 carries no task id, so the first created task is numbered "1".
    ASSERT_EQ(reader.taskOrder(), QStringList{"1"});
    ASSERT_EQ(reader.todos().size(), 1);
    ASSERT_EQ(reader.steps().size(), 1);

    // Replaced by a shorter file holding one untimed step: read again from byte 0.
    const QByteArray shorter = assistant({toolUse("t9", "Glob", {{"pattern", "*.ts"}})});
    replace(path, shorter);
    EXPECT_TRUE(reader.update());
    EXPECT_TRUE(reader.tasks().isEmpty());
    EXPECT_TRUE(reader.taskOrder().isEmpty());
    EXPECT_TRUE(reader.todos().isEmpty());
    ASSERT_EQ(reader.steps().size(), 1);
    EXPECT_EQ(reader.steps()[0].title, QStringLiteral("Find *.ts"));
    EXPECT_EQ(reader.ask(), QStringLiteral("Fix the login form"));
    // The new line has no time and no request, so both values can only come from what was read
    // before the file was replaced. Time 6 is that of the result line for c1.
    EXPECT_EQ(reader.lastAt(), readerAt(6));
    EXPECT_EQ(reader.offset(), quint64(shorter.size()));
}

TEST(StatusReader, PartLineCarriedOverIsDroppedWhenTheFileIsCut)
{
    const QString path = transcriptPath();
    // One update takes t1 and is left with 30 bytes of t2 that have no newline.
    append(path, readStep("t1", "/a.txt") + readStep("t2", "/b.txt").left(30));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    // Cut inside the first line: no half line from before is joined to the new bytes.
    replace(path, readStep("t3", "/c.txt"));
    // The line for t3 is as long as the one for t1, so the file is now shorter by just the 30
    // carried bytes. Were those bytes kept, they would stand in front of t3 and spoil its JSON,
    // and the step would be lost.
    EXPECT_TRUE(reader.update());
    EXPECT_EQ(ids(reader.steps()), QStringList{"t3"});
}

TEST(StatusReader, StepsFinishByTheirResults)
{
    const QString path = transcriptPath();
    append(path, user("Fix the login form", readerAt(0)));
    append(path, assistant({toolUse("t1", "Read", {{"file_path", "/src/app/login.ts"}}),
                            toolUse("t2", "Bash", {{"command", "make test"}}),
                            toolUse("t3", "Grep", {{"pattern", "login"}})},
                           readerAt(5)));
    // Results marked meta or sidechain still count; a line without a time ends with none.
    append(path, user(QJsonArray{result("t1")}, readerAt(7), {{"isMeta", true}}));
    // The second argument marks the result as an error, which is what ends t2 as failed rather
    // than done.
    append(path, user(QJsonArray{result("t2", true)}, readerAt(8), {{"isSidechain", true}}));
    append(path, user(QJsonArray{result("t3")}));
    // A sidechain's own calls are not this turn's steps.
    append(path, assistant({toolUse("s1", "Read", {{"file_path", "/x"}})}, readerAt(9), {{"isSidechain", true}}));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    const QList<StatusRow> expected{
        {"t1", "Read login.ts", State::done, readerAt(5), readerAt(7)},
        {"t2", "Run make test", State::failed, readerAt(5), readerAt(8)},
        {"t3", "Search for login", State::done, readerAt(5), std::nullopt},
    };
    // Results find their steps by id, and each step starts at its call's time and ends at its
    // result's time. The untimed result for t3 still makes it done, just without an end.
    EXPECT_EQ(reader.steps(), expected);
    EXPECT_EQ(reader.ask(), QStringLiteral("Fix the login form"));
    // Time 9 comes from the sidechain line: its call is left out of the steps, but its time still
    // counts as the latest.
    EXPECT_EQ(reader.lastAt(), readerAt(9));
    EXPECT_EQ(reader.steps()[0].took(), QStringLiteral("2s"));

    // A step from a line without a time has no start and so no running time.
    append(path, assistant({toolUse("t4", "Write", {{"file_path", "/notes/todo.md"}})}));
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(reader.steps().last(), (StatusRow{"t4", "Write todo.md", State::working, std::nullopt, std::nullopt}));
    EXPECT_FALSE(reader.steps().last().took().has_value());
}

TEST(StatusReader, PromptsStartTurnsAndTaggedTextIsNoPrompt)
{
    // Each case begins with one request, one finished task creation and one open step, so a new
    // turn shows as a changed request and an emptied step list while the task stays.
    const QByteArray turn = user("First request", readerAt(0))
        + assistant({toolUse("c1", "TaskCreate", {{"subject", "Plan"}}), toolUse("t1", "Read", {{"file_path", "/a"}})}, readerAt(1))
        + user(QJsonArray{result("c1")}, readerAt(2));
    struct Case {
        const char* name;
        QByteArray line;
        QString ask;  // the request after the line
    };
    const QString long150 = QString(150, QLatin1Char('x'));
    // Text is refused as a prompt when it is empty or starts with a tag, and the first text block
    // is the one used. A leading space is kept and is enough to make " <not a tag" a prompt. The
    // long text has 151 characters and is cut to 140.
    const std::vector<Case> cases{
        {"tagged text", user("<command-name>/clear</command-name>", readerAt(3)), "First request"},
        {"tagged text block", user(QJsonArray{QJsonObject{{"type", "text"}, {"text", "<system-reminder>x"}}}, readerAt(3)), "First request"},
        {"empty text", user("", readerAt(3)), "First request"},
        {"meta prompt", user("Caveat: the messages below", readerAt(3), {{"isMeta", true}}), "First request"},
        {"sidechain prompt", user("Sub-agent task", readerAt(3), {{"isSidechain", true}}), "First request"},
        {"no text block", user(QJsonArray{QJsonObject{{"type", "image"}}}, readerAt(3)), "First request"},
        {"text block", user(QJsonArray{QJsonObject{{"type", "image"}}, QJsonObject{{"type", "text"}, {"text", "Second request"}},
                                       QJsonObject{{"type", "text"}, {"text", "ignored"}}},
                            readerAt(3)),
         "Second request"},
        {"space first", user(" <not a tag", readerAt(3)), " <not a tag"},
        {"long text", user(long150 + QStringLiteral("é"), readerAt(3)), QString(140, QLatin1Char('x'))},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A file of its own for each case keeps the lines of earlier cases out of the reader.
        const QString path = transcriptPath(QStringLiteral("prompt-%1.jsonl").arg(++n));
        append(path, turn);
        StatusReader reader(path);
        ASSERT_TRUE(reader.update());
        ASSERT_EQ(reader.steps().size(), 1);
        append(path, c.line);
        // The update returns true even for lines that are no prompt, since a complete line was
        // read.
        ASSERT_TRUE(reader.update());
        EXPECT_EQ(reader.ask(), c.ask);
        // The expected request doubles as the sign of a new turn. This works as long as no case
        // starts a new turn with the words "First request".
        const bool newTurn = c.ask != QStringLiteral("First request");
        EXPECT_EQ(reader.steps().isEmpty(), newTurn);
        EXPECT_EQ(reader.taskOrder(), QStringList{"1"});  // tasks carry over from turn to turn
    }
}

TEST(StatusReader, TasksAreMadeByTheirResultsAndFollowTheirUpdates)
{
    const QString path = transcriptPath();
    // Two creations answered with ids, one without (numbered by count), one never answered.
    append(path, assistant({toolUse("c1", "TaskCreate", {{"subject", "Read the code"}}),
                            toolUse("c2", "TaskCreate", {}),
                            toolUse("c3", "TaskCreate", {{"subject", "Ship it"}}),
                            toolUse("c4", "TaskCreate", {{"subject", "Never answered"}})},
                           readerAt(1)));
    // The id "7" sits in toolUseResult on the line itself, beside the message, while the tool
    // result in the message names the call it answers.
    append(path, user(QJsonArray{result("c1")}, readerAt(2), {{"toolUseResult", QJsonObject{{"task", QJsonObject{{"id", "7"}}}}}}));
    append(path, user(QJsonArray{result("c2")}, readerAt(3)));
    append(path, user(QJsonArray{result("c3")}, readerAt(4)));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    EXPECT_TRUE(reader.steps().isEmpty());  // a creation is no step
    // Without an id in the result, a task takes its place in the count: c2 makes the second task
    // and c3 the third, giving "2" and "3". The unanswered c4 makes no task.
    EXPECT_EQ(reader.taskOrder(), (QStringList{"7", "2", "3"}));
    EXPECT_EQ(titles(reader.taskRows()), (QStringList{"Read the code", "Task", "Ship it"}));
    for (const auto& row : reader.taskRows()) EXPECT_EQ(row.state, State::pending);

    // The numeric taskId 3 must find the task stored under the text "3", and the update for the
    // unknown "99" must not create a task.
    append(path, assistant({toolUse("u1", "TaskUpdate", {{"taskId", 3}, {"status", "in_progress"}}),
                            toolUse("u2", "TaskUpdate", {{"taskId", "7"}, {"status", "in_progress"}, {"subject", "Read all code"}}),
                            toolUse("u3", "TaskUpdate", {{"taskId", "99"}, {"status", "completed"}})},
                           readerAt(10)));
    append(path, assistant({toolUse("u4", "TaskUpdate", {{"taskId", "7"}, {"status", "completed"}}),
                            toolUse("u5", "TaskUpdate", {{"taskId", 3}, {"status", "in_progress"}, {"subject", 5}}),
                            toolUse("u6", "TaskUpdate", {{"taskId", "2"}, {"status", "deleted"}})},
                           readerAt(20)));
    ASSERT_TRUE(reader.update());
    EXPECT_TRUE(reader.steps().isEmpty());
    const QList<StatusRow> expected{
        {"7", "Read all code", State::done, readerAt(10), readerAt(20)},
        {"3", "Ship it", State::working, readerAt(10), std::nullopt},  // started once, kept
    };
    // Task 7 runs from 10 to 20. Task 3 is set to in_progress again at 20 but keeps its start at
    // 10, and the subject 5 is not text, so its title stays. Task 2 was deleted and leaves the
    // order as well.
    EXPECT_EQ(reader.taskRows(), expected);
    EXPECT_EQ(reader.taskOrder(), (QStringList{"7", "3"}));
    EXPECT_FALSE(reader.tasks().contains("99"));

    append(path, assistant({toolUse("u7", "TaskUpdate", {{"taskId", 3}, {"status", "pending"}}),
                            toolUse("u8", "TaskUpdate", {{"taskId", "7"}, {"status", "odd"}, {"subject", "Renamed"}})},
                           readerAt(30)));
    ASSERT_TRUE(reader.update());
    // Going back to pending does not clear the start at 10. An unknown status leaves the state and
    // times of task 7 alone, yet the subject in the same update is still applied.
    EXPECT_EQ(reader.taskRows(), (QList<StatusRow>{{"7", "Renamed", State::done, readerAt(10), readerAt(20)},
                                                   {"3", "Ship it", State::pending, readerAt(10), std::nullopt}}));
}

TEST(StatusReader, TodoListsContinueTheirRowsByTitle)
{
    const QString path = transcriptPath();
    auto todo = [](const QString& content, const QString& status) {
        QJsonObject o{{"status", status}};
        if (!content.isEmpty()) o.insert("content", content);
        return o;
    };
    // Each call sends the whole list, not a change to it. No result is ever appended for these
    // calls, so the list has to take effect from the call alone.
    auto write = [&](const QJsonArray& todos, const QDateTime& when) {
        append(path, assistant({toolUse("w", "TodoWrite", {{"todos", todos}})}, when));
    };
    write({todo("Check the form", "in_progress"), todo("Fix the handler", "pending"), todo("", "pending")}, readerAt(5));
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(reader.taskRows(), (QList<StatusRow>{{"0", "Check the form", State::working, readerAt(5), std::nullopt},
                                                   {"1", "Fix the handler", State::pending, std::nullopt, std::nullopt},
                                                   {"2", "Step 3", State::pending, std::nullopt, std::nullopt}}));
    EXPECT_TRUE(reader.steps().isEmpty());

    // Reordered, one finished, one renamed, one completed without ever running.
    write({todo("Fix the handler", "in_progress"), todo("Check the form", "completed"), todo("Write a test", "completed")}, readerAt(9));
    ASSERT_TRUE(reader.update());
    // "Fix the handler" moved to position 0 but matches its old title, so it keeps id "1" and
    // starts at 9. "Write a test" matches nothing, takes its position as id, and gets 9 as both
    // start and end because it never ran.
    EXPECT_EQ(reader.taskRows(), (QList<StatusRow>{{"1", "Fix the handler", State::working, readerAt(9), std::nullopt},
                                                   {"0", "Check the form", State::done, readerAt(5), readerAt(9)},
                                                   {"2", "Write a test", State::done, readerAt(9), readerAt(9)}}));
    EXPECT_EQ(reader.taskRows()[2].took(), QStringLiteral("0s"));

    // A new todo at position 1 takes id "1" while the continued "Fix the handler" keeps it too.
    write({todo("Fix the handler", "pending"), todo("Deploy", "pending"), todo("Fix the handler", "completed")}, readerAt(12));
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(ids(reader.taskRows()), (QStringList{"1", "1", "1"}));
    // Both "Fix the handler" rows continue the same earlier row and so share its start at 9; only
    // the completed one ends, at 12. Ids can therefore repeat within a list and cannot serve as
    // unique keys.
    EXPECT_EQ(reader.taskRows(), (QList<StatusRow>{{"1", "Fix the handler", State::pending, readerAt(9), std::nullopt},
                                                   {"1", "Deploy", State::pending, std::nullopt, std::nullopt},
                                                   {"1", "Fix the handler", State::done, readerAt(9), readerAt(12)}}));

    // The todo list wins over tasks; an empty list gives the tasks back.
    append(path, assistant({toolUse("c1", "TaskCreate", {{"subject", "A task"}})}, readerAt(13)));
    append(path, user(QJsonArray{result("c1")}, readerAt(14)));
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(titles(reader.taskRows()), (QStringList{"Fix the handler", "Deploy", "Fix the handler"}));
    write({}, readerAt(15));
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(titles(reader.taskRows()), QStringList{"A task"});
}

TEST(StatusReader, StampsNeedFractionalSecondsAndAZone)
{
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    const QDateTime base(QDate(2025, 3, 1), QTime(10, 0, 5, 123), Qt::UTC);
    // Fractions are read as part of a second and cut to milliseconds: .1 is 100 ms, 23 less than
    // the base, and .123456 becomes 123. Offsets are taken out, so 11:00 at +01:00 and 08:30 at
    // -0130 both mean 10:00 UTC.
    const std::vector<Case> cases{
        {"2025-03-01T10:00:05.123Z", base},
        {"2025-03-01T10:00:05.1Z", base.addMSecs(-23)},
        {"2025-03-01T10:00:05.123456Z", base},
        {"2025-03-01T11:00:05.123+01:00", base},
        {"2025-03-01T08:30:05.123-0130", base},
        {"2025-03-01T10:00:05Z", std::nullopt},
        {"2025-03-01T10:00:05.Z", std::nullopt},
        {"2025-03-01T10:00:05.123", std::nullopt},
        {"2025-03-01 10:00:05.123Z", std::nullopt},
        {"2025-02-30T10:00:05.123Z", std::nullopt},
        {"2025-03-01T10:00:05.123Zjunk", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StatusReader::parseStamp(QString::fromLatin1(c.text)), c.expected);
    }
    // A line whose stamp does not parse keeps the last time and starts its steps untimed.
    const QString path = transcriptPath();
    append(path, readStep("t1", "/a", readerAt(5)));
    // This stamp names a zone but has no fraction of a second, so it does not parse and its step
    // must have no start.
    QJsonObject untimed{{"type", "assistant"}, {"timestamp", "2025-03-01T10:09:00Z"},
                        {"message", QJsonObject{{"content", QJsonArray{toolUse("t2", "Read", {{"file_path", "/b"}})}}}}};
    append(path, line(untimed));
    append(path, line({{"type", "summary"}}, readerAt(7)));  // other kinds give only their time
    StatusReader reader(path);
    ASSERT_TRUE(reader.update());
    EXPECT_EQ(reader.lastAt(), readerAt(7));
    ASSERT_EQ(reader.steps().size(), 2);
    EXPECT_FALSE(reader.steps()[1].started.has_value());
}

TEST(StatusReader, DescribeTitlesEachTool)
{
    const QString command100 = QString(100, QLatin1Char('c'));
    struct Case {
        const char* name;
        QJsonObject input;
        QString title;
    };
    // A description that is not empty wins for any tool. Otherwise commands are cut at 60
    // characters, patterns at 40 and web addresses at 50. Unknown names use the last non-empty
    // part between double underscores, split at underscores, with the first letter of each word
    // large and the rest small, hence "Exitplanmode".
    const std::vector<Case> cases{
        {"Bash", {{"command", "ls -la"}, {"description", "List files"}}, "List files"},
        {"Read", {{"file_path", "/a/b"}, {"description", "Peek"}}, "Peek"},
        {"Read", {{"file_path", "/a/b"}, {"description", ""}}, "Read b"},
        {"Bash", {{"command", command100}}, "Run " + command100.left(60)},
        {"Bash", {{"command", 3}}, "Run a command"},
        {"Bash", {}, "Run a command"},
        {"Read", {{"file_path", "/src/app/login.ts"}}, "Read login.ts"},
        {"Read", {}, "Read "},
        {"Read", {{"file_path", "///"}}, "Read "},
        {"Read", {{"file_path", "dir/sub/"}}, "Read sub"},
        {"Edit", {{"file_path", "/x/y.cpp"}}, "Edit y.cpp"},
        {"MultiEdit", {{"file_path", "y.cpp"}}, "Edit y.cpp"},
        {"Write", {{"file_path", "/x/z.md"}}, "Write z.md"},
        {"Grep", {{"pattern", QString(45, QLatin1Char('g'))}}, "Search for " + QString(40, QLatin1Char('g'))},
        {"Grep", {}, "Search for "},
        {"Glob", {{"pattern", "**/*.swift"}}, "Find **/*.swift"},
        {"WebFetch", {{"url", "https://example.org/" + QString(40, QLatin1Char('p'))}},
         "Read " + ("https://example.org/" + QString(40, QLatin1Char('p'))).left(50)},
        {"WebFetch", {{"url", 1}}, "Read a web page"},
        {"WebSearch", {{"query", "qt json"}}, "Search the web: qt json"},
        {"mcp__notes__add_item", {}, "Add Item"},
        {"mcp__", {}, "Mcp"},
        {"mcp__srv__", {}, "Srv"},
        {"ExitPlanMode", {}, "Exitplanmode"},
        {"Task", {}, "Task"},
        {"todo_WRITE_now", {}, "Todo Write Now"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StatusReader::describe(QString::fromLatin1(c.name), c.input), c.title);
    }
    // Cuts count what the user sees as characters: a flag emoji is one.
    const QString flags = QString(59, QLatin1Char('a')) + QStringLiteral("🇫🇷🇫🇷");
    // The 59 letters and the first flag make 60 characters, so the second flag is dropped. Each
    // flag takes four UTF-16 units, so a cut at 60 units would split the first flag.
    EXPECT_EQ(StatusReader::describe("Bash", {{"command", flags}}), "Run " + QString(59, QLatin1Char('a')) + QStringLiteral("🇫🇷"));
}

TEST(StatusRow, TookTextFromTheStartToTheEndOrNow)
{
    // A row without an end is measured against this clock: started at 75 with the clock at 200, it
    // has run 125 seconds, or "2m 5s".
    FakeClock clock(readerAt(200));
    struct Case {
        const char* name;
        std::optional<QDateTime> started;
        std::optional<QDateTime> ended;
        std::optional<QString> took;
    };
    // Part seconds are cut towards zero, so 999 ms gives "0s" and -3.5 seconds gives "-3s", not
    // "-4s". Minutes are never turned into hours, which makes 3660 seconds "61m 0s".
    const std::vector<Case> cases{
        {"no start", std::nullopt, readerAt(10), std::nullopt},
        {"zero", readerAt(0), readerAt(0), "0s"},
        {"under a second", readerAt(0), readerT0.addMSecs(999), "0s"},
        {"59", readerAt(0), readerAt(59), "59s"},
        {"60", readerAt(0), readerAt(60), "1m 0s"},
        {"125", readerAt(0), readerAt(125), "2m 5s"},
        {"3660", readerAt(0), readerAt(3660), "61m 0s"},
        {"negative", readerAt(3), readerAt(0), "-3s"},
        {"negative part second", readerT0.addMSecs(3500), readerAt(0), "-3s"},
        {"running", readerAt(75), std::nullopt, "2m 5s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ((StatusRow{"x", "x", State::working, c.started, c.ended}.took()), c.took);
    }
    // Moving the clock on by 60 makes the same start give 260 - 75 = 185 seconds, which shows that
    // the text is worked out at each call.
    clock.advance(60);
    EXPECT_EQ((StatusRow{"x", "x", State::working, readerAt(75), std::nullopt}.took()), QStringLiteral("3m 5s"));
}
