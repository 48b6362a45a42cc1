/*
 * Checks what a Run gives back from its events.jsonl: the steps shown for tool calls, the log of
 * calls with their results, the questions put to agents, the model, and the last events of the
 * file. Small builders make the JSON events, a DataFolder puts them on disk, and the Run read from
 * that folder is asked. Three tests share one session, `fixture`, in which results come late,
 * early or not at all. The tests for cuts and broken characters write the raw bytes themselves.
 */
#include "agents/Run.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Text.h"
#include "support/DataFolder.h"
#include "support/QtPrinting.h"

#include <QJsonArray>
#include <gtest/gtest.h>

// Inside a test body `Run` names the test's own member function.
using RunRecord = ::Run;

namespace {

// An empty id leaves the key out altogether, which gives a call no result can be matched to.
QJsonObject use(const QString& id, const QString& name, const QJsonObject& input)
{
    QJsonObject block{{"type", "tool_use"}, {"name", name}, {"input", input}};
    if (!id.isEmpty()) block.insert("id", id);
    return block;
}

QJsonObject result(const QString& id, const QJsonValue& content, std::optional<bool> error = std::nullopt)
{
    QJsonObject block{{"type", "tool_result"}, {"tool_use_id", id}, {"content", content}};
    if (error) block.insert("is_error", *error);
    return block;
}

QJsonObject event(const QString& type, const QJsonArray& blocks)
{
    return {{"type", type}, {"message", QJsonObject{{"role", type}, {"content", blocks}}}};
}

const QString askTool = QStringLiteral("mcp__vesk-team__ask_agent");
const QString accented = QStringLiteral("e\u0301");  // one character, two code units

// A session that touches every rule of the readers.
RunRecord fixture(DataFolder& data)
{
    auto folder = data.run("chat", "20261003-081822");
    folder.events({
        {{"type", "system"}, {"subtype", "init"}, {"model", "claude-test-1"}},
        event("assistant", {QJsonObject{{"type", "text"}, {"text", "Let me look."}},
                            use("t1", "WebSearch", {{"query", "qt json"}}),
                            use("t2", "WebFetch", {{"url", "https://example.org"}})}),
        event("user", {result("t1", QJsonArray{QJsonObject{{"type", "text"}, {"text", "first"}},
                                               QJsonObject{{"type", "image"}, {"source", QJsonObject{}}},
                                               QJsonObject{{"type", "text"}, {"text", "second"}}}),
                       result("t2", "page", true)}),
        event("assistant", {use("t3", "mcp__files__read", {{"path", "/a"}, {"limit", 5}})}),
        event("assistant", {use("t4", "mcp__files__list", {{"a", ""}, {"b", ""}})}),
        event("user", {result("t5", "early")}),
        event("assistant", {use("t5", askTool, {{"name", "scout"}, {"question", "Any news?"}})}),
        event("assistant", {use("t6", askTool, {{"question", "Who?"}})}),
        event("user", {result("t6", accented.repeated(2000)), result("t3", 42)}),
        event("assistant", {QJsonObject{{"type", "text"}, {"text", "Done."}}}),
        event("assistant", {use("", "Bash", {{"command", "ls"}})}),
        event("result", {}),
    });
    // A broken line and a line with a byte that is not UTF-8 are skipped alone.
    const QByteArray bytes = Files::read(folder.dir() + "/events.jsonl").value();
    // Index 5 lies between the call t4 and the early result of t5; the second line goes in at 6,
    // behind the first. Had the line with the bad byte been accepted, its tool would show up among
    // the steps.
    QList<QByteArray> lines = bytes.split('\n');
    lines.insert(5, "{\"type\":\"assistant\",\"message\":");
    lines.insert(6, "{\"type\":\"assistant\",\"message\":{\"content\":[{\"type\":\"tool_use\",\"id\":\"bad\",\"name\":\"x\xff\"}]}}");
    folder.file("events.jsonl", lines.join('\n'));
    return *folder.read();
}

}  // namespace

TEST(RunEvents, Steps)
{
    DataFolder data;
    const RunRecord run = fixture(data);
    // One step stands for one assistant event with tool calls: t1 and t2 share an event and so
    // share a step, joined by a line feed. Events with text alone give no step.
    EXPECT_EQ(run.steps(), (QStringList{"Searched: qt json\nRead: https://example.org", "read: /a", "list",
                                        QStringLiteral("Asking scout\u2026"), QStringLiteral("Asking an agent\u2026"),
                                        "Bash"}));
}

TEST(RunEvents, Log)
{
    DataFolder data;
    const RunRecord run = fixture(data);
    const QList<RunRecord::LogEntry> log = run.log();
    // The session holds a seventh call, Bash, but it has no id and is not in the log.
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log[0], (RunRecord::LogEntry{"WebSearch: qt json", "first\nsecond", false}));
    EXPECT_EQ(log[1], (RunRecord::LogEntry{"WebFetch: https://example.org", "page", true}));
    // t3 did get a result, the number 42, which is no text and reads as empty; t4 got none, and
    // that is what "(no answer)" says.
    EXPECT_EQ(log[2], (RunRecord::LogEntry{"read: /a", "", false}));
    EXPECT_EQ(log[3], (RunRecord::LogEntry{"list: , ", "(no answer)", false}));
    // Results are matched by id, so the one that came before its call is found here, though
    // `asked` leaves it out.
    EXPECT_EQ(log[4], (RunRecord::LogEntry{"ask_agent: scout, Any news?", "early", false}));
    EXPECT_EQ(log[5].call, "ask_agent: Who?");
    // The cut at 1500 counts characters as a reader sees them: 2000 were written, and the 1500
    // kept take 3000 code units, with no accent torn off.
    EXPECT_EQ(Text::graphemeCount(log[5].result), 1500);
    EXPECT_EQ(log[5].result, accented.repeated(1500));
}

TEST(RunEvents, Asked)
{
    DataFolder data;
    const RunRecord run = fixture(data);
    const QList<RunRecord::Asked> asked = run.asked();
    ASSERT_EQ(asked.size(), 2);
    // Its result came before the call: no answer here.
    EXPECT_EQ(asked[0], (RunRecord::Asked{"scout", "Any news?", ""}));
    // The answer comes back whole, without the log's cut at 1500.
    EXPECT_EQ(asked[1], (RunRecord::Asked{"an agent", "Who?", accented.repeated(2000)}));
}

TEST(RunEvents, AskedNeedsTheToolNameInTheFile)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    folder.events({event("assistant", {use("t1", "mcp__vesk-team__ask", {{"name", "scout"}})})});
    EXPECT_TRUE(folder.read()->asked().isEmpty());
    EXPECT_EQ(folder.read()->steps(), QStringList{"ask: scout"});
}

TEST(RunEvents, MissingFileGivesNothing)
{
    DataFolder data;
    const RunRecord run = *data.run("chat", "20261003-081822").read();
    EXPECT_TRUE(run.steps().isEmpty());
    EXPECT_TRUE(run.log().isEmpty());
    EXPECT_TRUE(run.asked().isEmpty());
    EXPECT_FALSE(run.model());
    EXPECT_TRUE(run.tailEvents(16000).isEmpty());
}

TEST(RunEvents, Model)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    // Read once, before the file is written: model() has to look at the files whenever it is
    // called, or the rows below would see stale data.
    const RunRecord run = *folder.read();
    const QByteArray first = R"({"type":"system","model":"claude-test-1"})";

    // In the row cut inside a character, the first line, its line feed and the x bytes make 3992
    // bytes. That leaves 8 of the 4000, which is two euro signs of 3 bytes and 2 bytes of the
    // third.
    struct { QByteArray events; std::optional<QString> model; } table[] = {
        {first + "\n{\"type\":\"user\"}\n", "claude-test-1"},
        {"\n\n" + first + "\n", "claude-test-1"},
        {R"({"type":"system","model":7})" "\n", std::nullopt},
        {R"({"type":"system"})" "\n" + first + "\n", std::nullopt},  // only the first line counts
        {"[\"model\"]\n", std::nullopt},
        {"not json\n" + first, std::nullopt},
        // A first line longer than the 4000 bytes read is cut and does not parse.
        {R"({"type":"system","pad":")" + QByteArray(4100, 'p') + R"(","model":"m"})" "\n", std::nullopt},
        // A cut inside a character after the first line does not hide it.
        {first + "\n" + QByteArray(3991 - first.size(), 'x') + QByteArray("\xe2\x82\xac").repeated(10) + "\n", "claude-test-1"},
        {"\xff" + first + "\n", std::nullopt},
    };
    for (const auto& row : table) {
        folder.file("events.jsonl", row.events);
        EXPECT_EQ(run.model(), row.model) << row.events.left(60).constData();
    }

    // The model file wins, even when empty.
    folder.file("events.jsonl", first + "\n");
    folder.file("model", " claude-file \n");
    EXPECT_EQ(run.model(), QStringLiteral("claude-file"));
    folder.file("model", "");
    // An empty file gives an empty string, not a missing value, and the model in events.jsonl is
    // not used instead.
    EXPECT_EQ(run.model(), QString());
}

TEST(RunEvents, TailSkipsToTheNextLineWhenTheCutFallsInsideACharacter)
{
    DataFolder data;
    auto folder = data.run("chat", "20261003-081822");
    const QByteArray first = "{\"type\":\"assistant\",\"text\":\"" + QByteArray("\xe2\x82\xac").repeated(200) + "\"}\n";
    const QByteArray last = R"({"type":"result","is_error":true,"result":"boom"})" "\n";
    folder.file("events.jsonl", first + last);
    const RunRecord run = *folder.read();

    // The window is counted in bytes. Ten bytes before the end of the first line lies the last
    // byte of a euro sign: the closing quote, brace and line feed take 3, two whole signs take 6.
    const qint64 size = first.size() + last.size();
    // A window that starts on a continuation byte of the euro sign.
    qint64 window = last.size() + 10;
    while ((static_cast<unsigned char>(first.at(size - window)) & 0xC0) != 0x80) ++window;

    const QJsonObject resultEvent = Json::parseObject(last).value();
    EXPECT_EQ(run.tailEvents(window), QList<QJsonObject>{resultEvent});
    // Cut exactly at a line start: that line is kept whole.
    EXPECT_EQ(run.tailEvents(last.size()), QList<QJsonObject>{resultEvent});
    // Cut right after the first line's line feed, and inside the last line.
    EXPECT_EQ(run.tailEvents(last.size() + 1), QList<QJsonObject>{resultEvent});
    // One byte short, the opening brace is missing, so the last line counts as cut and is skipped.
    EXPECT_TRUE(run.tailEvents(last.size() - 1).isEmpty());
    // The whole file.
    EXPECT_EQ(run.tailEvents(size).size(), 2);
    EXPECT_EQ(run.tailEvents(16000).size(), 2);
}
