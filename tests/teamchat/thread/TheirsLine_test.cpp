// What a reply shows, read from real run folders: the plain-text test, the
// content by status, the failure texts, the cut-off answer, the sender's
// avatar, and the latest step read again only when the event log changed.
#include "app/Mirel.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/thread/TheirsLine.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Reads replies back from run folders and checks what TheirsLine makes of them. Two tests call its
// static rules directly: which text is plain, and which content a status leads to. The others
// write a run through ChatData, including event logs built by the two JSON helpers, and turn the
// folder into a line. The last follows Steps, which keeps the latest tool step between calls and
// reads the log again only after a change.
QJsonObject toolUse(const QString& query)
{
    return QJsonObject{{"type", "assistant"},
                       {"message", QJsonObject{{"content", QJsonArray{QJsonObject{
                                                    {"type", "tool_use"}, {"id", query}, {"name", "WebSearch"},
                                                    {"input", QJsonObject{{"query", query}}}}}}}}};
}

// This is the closing event of a run that ended in an error. Its text becomes the failure text,
// but only when the run's status is a failure.
QJsonObject errorResult(const QString& text)
{
    return QJsonObject{{"type", "result"}, {"is_error", true}, {"result", text}};
}

// Reads the folder afresh on each call, so files written since the last one are seen. A folder
// that cannot be read is reported and replaced by an empty Run. The store used is the shared one,
// so the tests call data.store() beforehand.
TheirsLine lineOf(const DataFolder::RunFolder& folder, bool group = false,
                  const std::optional<QString>& sender = std::nullopt, const ChatID& chat = ChatID::mirel())
{
    const auto run = folder.read();
    EXPECT_TRUE(run);
    return TheirsLine::make(run.value_or(Run{}), sender, QColor(Qt::darkCyan), false, group, chat,
                            AgentStore::shared(), TeamChat::state());
}

}  // namespace

TEST(TheirsLine, PlainTextTest)
{
    // One such emoji is two code points and four UTF-16 units. Repeated 599 times it has 2396
    // units but must still count as 599 characters.
    const QString thumbs = QString::fromUtf8("👍🏽");
    // Plain means fewer than 600 characters, no line break and no Markdown marks. A dash counts as
    // a bullet only at the start and with a space after it, so "a - dash inside" and "-not a
    // bullet" stay plain.
    const struct {
        QString text;
        bool plain;
    } cases[]{
        {QString(599, 'a'), true},
        {QString(600, 'a'), false},
        {thumbs.repeated(599), true},  // an emoji with its skin tone is one character
        {thumbs.repeated(600), false},
        {"one\ntwo", false},
        {"a **bold** word", false},
        {"some `code`", false},
        {"[a link](https://example.org)", false},
        {"# Heading", false},
        {"__under__", false},
        {"- a bullet", false},
        {"a - dash inside", true},
        {"-not a bullet", true},
        {"Fine, thanks.", true},
    };
    for (const auto& c : cases) EXPECT_EQ(TheirsLine::plainText(c.text), c.plain) << c.text.left(40).toStdString();
}

TEST(TheirsLine, ContentByStatusAndFailureTitles)
{
    using C = TheirsLine::Content;
    // A working run stays working even with a cut, and a cut changes the content of a done run.
    // Statuses are compared with their case: "Done" is not "done" and ends up as a failure.
    const struct {
        QString status;
        bool cut;
        C content;
    } cases[]{
        {"working", false, C::working},  {"working", true, C::working}, {"done", false, C::finished},
        {"done", true, C::cut},          {"interrupted", false, C::interrupted},
        {"died", false, C::failure},     {"error", false, C::failure},  {"Done", false, C::failure},
    };
    for (const auto& c : cases) EXPECT_EQ(TheirsLine::contentOf(c.status, c.cut), c.content) << c.status.toStdString();
    EXPECT_EQ(TheirsLine::failureTitleOf("died"), "Stopped unexpectedly");
    EXPECT_EQ(TheirsLine::failureTitleOf("error"), "Something went wrong");
    EXPECT_EQ(TheirsLine::failureTitleOf(""), "Something went wrong");
}

TEST(TheirsLine, RepliesFromRunFolders)
{
    ChatData data;
    data.agent("chat");
    auto plain = data.chatRun("chat", "20260310-090000", "Hi").result("  Fine, thanks.\n\n");
    auto markdown = data.chatRun("chat", "20260310-090100", "List").result("- one\n- two\n");
    auto cut = data.chatRun("chat", "20260310-090200", "Talk").result("The whole long answer.").file("cut", "The whole");
    // The cut file is not valid UTF-8, so it is ignored and the reply shows as finished rather
    // than cut.
    auto unreadableCut = data.chatRun("chat", "20260310-090300", "Talk").result("All of it.").file("cut", "\xff\xfe");
    // Both sources of an explanation are present. The event's text wins and the stderr text is
    // left out; the spaced dash in it is shown as a colon.
    auto died = data.chatRun("chat", "20260310-090400", "Go", "died")
                    .events({errorResult("Quota reached — try tomorrow")})
                    .file("stderr.txt", "traceback\n");
    // With no error event the stderr text is shown instead, without its final newline.
    auto failed = data.chatRun("chat", "20260310-090500", "Go", "error").file("stderr.txt", "l1\nl2\n");
    auto bare = data.chatRun("chat", "20260310-090600", "Go", "crashed");
    // The status decides before the events do: a done run shows its result even though the log
    // ends in an error.
    auto doneDespiteError = data.chatRun("chat", "20260310-090700", "Go").result("It worked.").events({errorResult("x")});
    auto interrupted = data.chatRun("chat", "20260310-090800", "Go", "interrupted");
    auto empty = data.chatRun("chat", "20260310-090900", "Go");
    // Called for its effect alone; the returned store is not used here, because lineOf goes
    // through AgentStore::shared().
    data.store();

    using C = TheirsLine::Content;
    const TheirsLine p = lineOf(plain);
    EXPECT_EQ(p.content, C::finished);
    EXPECT_EQ(p.text, "Fine, thanks.");
    EXPECT_TRUE(p.plain);
    EXPECT_FALSE(p.time.contains(' '));  // every space unbreakable
    EXPECT_FALSE(p.time.isEmpty());

    const TheirsLine m = lineOf(markdown);
    EXPECT_FALSE(m.plain);
    EXPECT_EQ(m.result, "- one\n- two\n");

    const TheirsLine c = lineOf(cut);
    EXPECT_EQ(c.content, C::cut);
    EXPECT_EQ(c.heard, "The whole");
    // The result keeps its closing newline, whereas the text of the first reply has its outer
    // spaces and newlines trimmed.
    EXPECT_EQ(c.result, "The whole long answer.\n");
    EXPECT_EQ(lineOf(unreadableCut).content, C::finished);

    const TheirsLine d = lineOf(died);
    EXPECT_EQ(d.content, C::failure);
    EXPECT_EQ(d.failureTitle, "Stopped unexpectedly");
    EXPECT_EQ(d.failureText, "Quota reached: try tomorrow");
    EXPECT_FALSE(d.errorText);
    const TheirsLine f = lineOf(failed);
    EXPECT_EQ(f.failureTitle, "Something went wrong");
    EXPECT_FALSE(f.failureText);
    EXPECT_EQ(f.errorText, "l1\nl2");
    const TheirsLine b = lineOf(bare);
    EXPECT_FALSE(b.failureText);
    EXPECT_FALSE(b.errorText);

    EXPECT_EQ(lineOf(doneDespiteError).text, "It worked.");
    EXPECT_EQ(lineOf(interrupted).content, C::interrupted);
    const TheirsLine e = lineOf(empty);
    EXPECT_EQ(e.content, C::finished);
    // A done run without a result still counts as finished, so code that shows it must be ready
    // for an empty optional.
    EXPECT_FALSE(e.result);
}

TEST(TheirsLine, AvatarOnlyInGroupStyleAndTheAssistantsByItsCurrentName)
{
    ChatData data;
    data.agent("chat");
    auto run = data.chatRun("chat", "20260310-090000", "Hi").result("Hello");
    data.store();
    // An avatar needs both the group style and a sender; this line and the next each leave one of
    // them out.
    EXPECT_FALSE(lineOf(run, false, Mirel::name()).avatar);
    EXPECT_FALSE(lineOf(run, true, std::nullopt).avatar);
    EXPECT_EQ(lineOf(run, true, Mirel::name()).avatar, TeamAvatar::mirel());
    // The name is saved before the rename. Afterwards the assistant is recognised only by the new
    // name, and the old one is treated like any other sender, with an initial in the colour passed
    // by lineOf.
    const QString old = Mirel::name();
    Mirel::rename("Nova");
    EXPECT_EQ(lineOf(run, true, QString("Nova")).avatar, TeamAvatar::mirel());
    EXPECT_EQ(lineOf(run, true, old).avatar, TeamAvatar::initialOf(old, QColor(Qt::darkCyan)));
    // Without a sender the menu names the chat.
    EXPECT_EQ(lineOf(run).from, "Nova");
    EXPECT_EQ(lineOf(run, false, QString("Ann")).from, "Ann");
}

TEST(TheirsLine, LatestStepReadAgainOnlyWhenTheEventLogChanged)
{
    ChatData data;
    data.agent("chat");
    auto folder = data.chatRun("chat", "20260310-090000", "Look", "working");
    const ::Run run = *folder.read();
    TheirsLine::Steps steps;
    // The first update reports a change even though the run has no steps yet, and it counts as a
    // read.
    EXPECT_TRUE(steps.update(run));
    EXPECT_EQ(steps.latest, "");  // no steps yet: only the dots
    EXPECT_FALSE(steps.update(run));
    folder.events({toolUse("first")});
    EXPECT_TRUE(steps.update(run));
    const QString first = steps.latest;
    EXPECT_TRUE(first.contains("first"));
    EXPECT_FALSE(steps.update(run));
    // Four updates so far but only two reads: the first one and the one after the log was written.
    // The two that found nothing new returned false.
    EXPECT_EQ(steps.reads, 2);
    // The log now holds both steps, and the last one in it is the one shown.
    folder.events({toolUse("first"), toolUse("second query")});
    EXPECT_TRUE(steps.update(run));
    EXPECT_TRUE(steps.latest.contains("second query"));
    EXPECT_EQ(steps.reads, 3);
}
