// Threads of every kind of chat from fixture data folders, day separators, the
// thread cache, and the pieces the views share (quotes, failures, meetings, days).
#include "app/Mirel.h"
#include "app/Palette.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/thread/ThreadParts.h"
#include "teamchat/thread/Threads.h"

#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// Checks the threads that Threads::thread builds from run folders, and the ThreadParts and
// TeamLine helpers used with them. A thread test writes missions, agents and runs through
// ChatData, takes the store from data.store(), asks for a thread by ChatID and compares the result
// with a list of short strings. show and shape make those strings, and colourOf covers the colour,
// which they leave out. Run ids are mostly timestamps, and the expected order and day lines follow
// from them. The caches behind TeamChatCaches::shared() outlive a single call, so a test that
// reads them clears them first.
QString show(const TeamLine& line)
{
    switch (line.kind) {
    case TeamLine::Kind::day: return "day " + line.date.toString("MM-dd HH:mm:ss");
    case TeamLine::Kind::divider: return "div " + line.conversation + " " + line.label.value_or("?");
    case TeamLine::Kind::mine: return "me " + line.run.id + (line.label ? " (" + *line.label + ")" : QString());
    case TeamLine::Kind::theirs:
        return "them " + line.run.id + " " + line.sender.value_or("-") + (line.report ? " report" : "");
    }
    // Reached only when kind holds none of the listed values; the switch has no default.
    return {};
}

// Keeps the order of the lines, so a comparison covers their sequence as well as their content.
QStringList shape(const QList<TeamLine>& lines)
{
    QStringList out;
    for (const TeamLine& line : lines) out << show(line);
    return out;
}

// Takes the first reply line of that run. One run can give both a "mine" and a "theirs" line with
// the same id, hence the check on kind.
QColor colourOf(const QList<TeamLine>& lines, const QString& runID)
{
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && line.run.id == runID) return line.color;
    // With no such line the colour is invalid, so a comparison with a real palette colour fails
    // instead of passing by accident.
    return {};
}

}  // namespace

// The runs are written out of order on purpose: the 03-03 pull comes before the chat turns, yet
// must be shown after them. A pull gives one report line, while a chat turn gives a question and a
// reply with the same run id.
TEST(Threads, MissionChatInterleavesReportsAndChatTurnsByRunID)
{
    ChatData data;
    data.mission("mission-s", QJsonObject{{"title", "Solo"}, {"kind", "watch"}});
    data.run("mission-s", "20260301-080000", "Pull").report("pull");
    data.run("mission-s", "20260303-080000", "Pull").report("pull");
    data.run("mission-s", "20260301-090000", "Pull").report("pull").satellite("scout");  // a member's pull
    data.chatRun("mission-s", "20260302-080000", "How was it?", "done", QString("chat")).sessionID("s1");
    // Resuming s1 makes this turn part of the conversation above, so it gets no divider. It comes
    // ten minutes later, so it gets no day line either.
    data.chatRun("mission-s", "20260302-081000", "And then?", "done", QString("chat")).resume("s1").sessionID("s1");
    AgentStore& store = data.store();
    const auto lines = Threads::thread(ChatID::mission("mission-s"), store);
    // The divider stands before the day line of the conversation it opens. The scout's 09:00 pull
    // is absent, and the report of 03-03 follows the chat without a divider.
    EXPECT_EQ(shape(lines), (QStringList{
                                "day 03-01 08:00:00", "them 20260301-080000 Watcher report",
                                "div 20260302-080000 Chat about the reports", "day 03-02 08:00:00",
                                "me 20260302-080000", "them 20260302-080000 Watcher",
                                "me 20260302-081000", "them 20260302-081000 Watcher",
                                "day 03-03 08:00:00", "them 20260303-080000 Watcher report"}));
    EXPECT_EQ(colourOf(lines, "20260301-080000"), Palette::colorOfKind(QString("watch")));
    EXPECT_TRUE(Threads::thread(ChatID::mission("mission-gone"), store).isEmpty());
}

// The "to" file of a run decides whose name and colour the reply carries. Without that file the
// reply is the lead's.
TEST(Threads, TeamMissionRepliesUnderTheAddressedMember)
{
    ChatData data;
    // The order of the satellites matters: pen is second, so the colour expected below is the one
    // at index 1.
    data.mission("mission-t", QJsonObject{{"title", "Team"},
                                          {"satellites", QJsonArray{ChatData::satellite("scout"), ChatData::satellite("pen")}}});
    // The newline after the name has to be trimmed, or the reply would not match the member pen.
    data.chatRun("mission-t", "20260302-080000", "@pen hi").file("to", "pen\n");
    data.chatRun("mission-t", "20260302-080100", "@who").file("to", "nobody");
    data.chatRun("mission-t", "20260302-080200", "all of you");
    AgentStore& store = data.store();
    const auto lines = Threads::thread(ChatID::mission("mission-t"), store);
    QStringList replies;
    for (const TeamLine& l : lines)
        if (l.kind == TeamLine::Kind::theirs) replies << show(l);
    EXPECT_EQ(replies, (QStringList{"them 20260302-080000 pen", "them 20260302-080100 nobody", "them 20260302-080200 Lead"}));
    EXPECT_EQ(colourOf(lines, "20260302-080000"), Palette::agentColors()[1]);
    // A name that is not among the satellites is still shown as the sender, but gets the general
    // member colour because it has no place in the list.
    EXPECT_EQ(colourOf(lines, "20260302-080100"), Palette::member());
    EXPECT_EQ(colourOf(lines, "20260302-080200"), Palette::lead());
    // Three conversations, each with its divider.
    EXPECT_EQ(lines.count(TeamLine::divider("20260302-080100", "Chat about the reports")), 1);
}

// The first conversation opens without a divider, and later ones get one that names the channel if
// it is another. A brief is a report alone, without a question line.
TEST(Threads, AssistantChatLabelsOtherChannelsAndShowsBriefsAlone)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Hello").sessionID("s1");
    data.chatRun("chat", "20260301-080500", "More").resume("s1").sessionID("s1");
    // It resumes no session, so it starts a conversation of its own.
    data.chatRun("chat", "20260301-090000", "From the road", "done", QString("telegram"));
    data.chatRun("chat", "20260301-093000", "Brief", "done", QString("brief"));
    data.chatRun("chat", "20260301-100000", "Board", "done", QString("board"));  // a meeting: elsewhere
    AgentStore& store = data.store();
    // The only day line is at 08:00. The brief at 09:30 is ninety minutes after it but thirty
    // after the run before, and gets none: the gap is measured from the previous run, not from the
    // last day line.
    EXPECT_EQ(shape(Threads::thread(ChatID::mirel(), store)),
              (QStringList{"day 03-01 08:00:00", "me 20260301-080000", "them 20260301-080000 -", "me 20260301-080500",
                           "them 20260301-080500 -", "div 20260301-090000 New chat in Telegram",
                           "me 20260301-090000 (in Telegram)", "them 20260301-090000 -",
                           "div 20260301-093000 New chat", "them 20260301-093000 Brief report"}));
}

// A meeting is addressed by the id of its board run. That run shows as notes without a question
// line, and chat turns that resume its session follow as ordinary questions and replies.
TEST(Threads, MeetingNotesThenTheAssistantsReplies)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Agenda", "done", QString("board")).sessionID("m1");
    data.chatRun("chat", "20260301-080500", "Decide", "done", QString("chat")).resume("m1").sessionID("m1");
    AgentStore& store = data.store();
    const auto lines = Threads::thread(ChatID::meeting("20260301-080000"), store);
    EXPECT_EQ(shape(lines), (QStringList{"day 03-01 08:00:00", "them 20260301-080000 Meeting notes report",
                                         "me 20260301-080500", "them 20260301-080500 Mirel"}));
    EXPECT_TRUE(Threads::thread(ChatID::meeting("nothing"), store).isEmpty());
}

// Each member answers in a run of its own, and runs with the same "round" value share one question
// line, which carries the id of the round's first run. A run with a "pass" file gives no reply
// line.
TEST(Threads, GroupChatRoundsSkipMembersWhoPassed)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.dmRun("chat", "20260301-080000", "mirel", "Hi all").file("group", "group-0000000a").file("round", "r1").sessionID("c");
    // Only the opening runs carry the "group" file. The later ones belong to the group through the
    // session they resume, c for the assistant and a for Ann.
    data.dmRun("person-ann", "20260301-080002", "person:ann", "Hi all").file("group", "group-0000000a").file("round", "r1").sessionID("a");
    // Ann passes the second round; everyone passes the third.
    data.chatRun("chat", "20260301-080100", "News?").file("round", "r2").resume("c").sessionID("c");
    data.chatRun("person-ann", "20260301-080101", "News?").file("round", "r2").resume("a").sessionID("a").file("pass", "");
    data.chatRun("chat", "20260301-080200", "Quiet?").file("round", "r3").resume("c").sessionID("c").file("pass", "");
    data.chatRun("person-ann", "20260301-080201", "Quiet?").file("round", "r3").resume("a").sessionID("a").file("pass", "");
    AgentStore& store = data.store();
    // Must come before the thread is built, so that the faces read below were put there by this
    // call and not by an earlier test.
    TeamChatCaches::shared().clear();
    const auto lines = Threads::thread(ChatID::dm("group-0000000a"), store);
    // In r2 only Ann's reply is missing. In r3 both are, and the question still stands alone under
    // 080200.
    EXPECT_EQ(shape(lines), (QStringList{"day 03-01 08:00:00", "me 20260301-080000", "them 20260301-080000 Mirel",
                                         "them 20260301-080002 Ann", "me 20260301-080100", "them 20260301-080100 Mirel",
                                         "me 20260301-080200"}));
    // Building the thread also records each sender's avatar under the name shown, which is why
    // these checks come after it.
    EXPECT_EQ(TeamChatCaches::shared().faces.value("Ann"), Contacts::memberContact("person:ann", store)->avatar);
    EXPECT_EQ(TeamChatCaches::shared().faces.value("Mirel"), TeamAvatar::mirel());
    EXPECT_EQ(colourOf(lines, "20260301-080000"), Palette::chat());
    EXPECT_EQ(colourOf(lines, "20260301-080002"), Palette::member());
}

TEST(Threads, DaySeparatorsAfterMoreThanAnHourOrAtANewDay)
{
    ChatData data;
    data.agent("chat");
    // From 10:00:00 to 11:00:00 is exactly an hour and gives no day line; 12:00:01 is one second
    // over the hour and does. The last id holds no date, so it adds none.
    const QStringList ids{"20260301-100000", "20260301-110000", "20260301-120001", "20260302-003000", "nodate-x"};
    // One direct chat: the first run opens it, the others continue its session.
    data.dmRun("chat", ids.first(), "mirel", "q").sessionID("s");
    for (const QString& id : ids.mid(1)) data.chatRun("chat", id, "q").resume("s").sessionID("s");
    AgentStore& store = data.store();
    const auto conversations = DirectChats::directChats(store);
    // Stops the test here if the list is empty, since first() below needs an entry.
    ASSERT_EQ(conversations.size(), 1);
    QStringList days;
    for (const TeamLine& line : Threads::thread(ChatID::dm(conversations.first().id), store))
        if (line.kind == TeamLine::Kind::day) days << line.date.toString("MM-dd HH:mm:ss");
    EXPECT_EQ(days, (QStringList{"03-01 10:00:00", "03-01 12:00:01", "03-02 00:30:00"}));
}

// Shows that cached lines outlive a change to a file inside a run folder, and are built anew once
// the store's runs have changed.
TEST(Threads, CacheRebuildsOnlyWhenTheRunsChange)
{
    ChatData data;
    data.mission("mission-t", QJsonObject{{"title", "Team"}, {"satellites", QJsonArray{ChatData::satellite("scout")}}});
    const auto turn = data.chatRun("mission-t", "20260302-080000", "hi");
    AgentStore& store = data.store();
    // Asks for the thread again at each call. "none" means there was no reply line at all, "-" a
    // reply without a sender.
    const auto sender = [&] {
        for (const TeamLine& l : Threads::thread(ChatID::mission("mission-t"), store))
            if (l.kind == TeamLine::Kind::theirs) return l.sender.value_or("-");
        return QString("none");
    };
    // This first call also fills the cache that the next check depends on.
    EXPECT_EQ(sender(), "Lead");
    DataFolder::RunFolder(turn).file("to", "scout");
    EXPECT_EQ(sender(), "Lead");  // only a file changed: the cached lines stand
    // Dropping the folder from the run index and calling data.store() again makes the store take
    // up the changed run. The store reference from above is used afterwards, so it has to stay
    // valid across that call.
    DataFolder::RunFolder(turn).seen();
    store.runIndex().drop(turn.dir());
    data.store();
    EXPECT_EQ(sender(), "scout");
}

TEST(Threads, QuotesSplitAndJoin)
{
    // The header loses its colon, the quoted lines are joined with a space, and the answer is
    // trimmed.
    const auto split = ThreadParts::splitQuote("Replying to Ann:\n> first\n> second\n\nMy answer\n");
    ASSERT_TRUE(split.quote);
    EXPECT_EQ(split.quote->header, "Replying to Ann");
    EXPECT_EQ(split.quote->text, "first second");
    EXPECT_EQ(split.rest, "My answer");
    // None of these is a quote: no colon after the name, a first line without its mark, a header
    // with nothing quoted, plain text, no text. Each must come back unchanged in rest.
    const struct {
        const char* text;
    } whole[] = {{"Replying to Ann\n> first\n\nx"}, {"Replying to Ann:\nfirst\n> x"}, {"Replying to Ann:"}, {"Hello"}, {""}};
    for (const auto& row : whole) {
        const auto s = ThreadParts::splitQuote(row.text);
        EXPECT_FALSE(s.quote) << row.text;
        EXPECT_EQ(s.rest, row.text);
    }
    // The last field of a quote chooses the header, true for forwarded and false for a reply. The
    // ">already" row checks that splitting takes off one mark only, and the Cy row that an empty
    // quote is still recognised as one.
    const struct {
        TeamQuote quote;
        const char* message;
        const char* header;
        const char* text;
    } table[] = {
        {{"Ann", "one\ntwo", false}, "  answer \n", "Replying to Ann", "one two"},
        {{"Bo", ">already", true}, "fwd", "Forwarded from Bo", ">already"},
        {{"Cy", "", false}, "x", "Replying to Cy", ""},
    };
    for (const auto& row : table) {
        const auto back = ThreadParts::splitQuote(ThreadParts::quoted(row.quote, row.message));
        ASSERT_TRUE(back.quote) << row.header;
        EXPECT_EQ(back.quote->header, row.header);
        EXPECT_EQ(back.quote->text, row.text);
        EXPECT_EQ(back.rest, QString(row.message).trimmed());
    }
    // Pins the exact text. The round trips above would still pass if quoted and splitQuote changed
    // their format together.
    EXPECT_EQ(ThreadParts::quoted({"Ann", "a\nb", false}, "c"), "Replying to Ann:\n> a\n> b\n\nc");
}

TEST(Threads, FailureIsTheLastResultEventsErrorText)
{
    ChatData data;
    // An undefined result leaves the key out altogether, which is a different case from an empty
    // text.
    const auto event = [](bool error, const QJsonValue& result) {
        QJsonObject o{{"type", "result"}, {"is_error", error}};
        if (!result.isUndefined()) o.insert("result", result);
        return o;
    };
    // Only the last result event counts. A later success clears "Boom", and so does a later error
    // without text, while an event of another type leaves it. is_error must be a real boolean, so
    // "yes" is no failure. The first row also expects the dash to become a colon.
    const struct {
        QList<QJsonObject> events;
        std::optional<QString> want;
    } table[] = {
        {{event(true, "Rate limit — try later")}, "Rate limit: try later"},
        {{event(true, "Boom"), event(false, "fine")}, std::nullopt},
        {{event(true, "Boom"), event(true, QJsonValue(QJsonValue::Undefined))}, std::nullopt},
        {{event(true, "Boom"), QJsonObject{{"type", "assistant"}}}, "Boom"},
        {{event(true, "")}, std::nullopt},
        {{QJsonObject{{"type", "result"}, {"is_error", "yes"}, {"result", "x"}}}, std::nullopt},
        {{}, std::nullopt},
    };
    int n = 0;
    for (const auto& row : table) {
        // n gives each row its own run folder. It is already raised when the check below prints
        // it, so the first row is reported as 1.
        const auto run = data.chatRun("chat", QString::asprintf("20260301-0800%02d", n++), "q", "error").events(row.events);
        EXPECT_EQ(ThreadParts::failure(*run.read()), row.want) << n;
    }
    EXPECT_FALSE(ThreadParts::failure(*data.chatRun("chat", "20260301-090000", "q", "error").read()));  // no log
}

TEST(Threads, FailureSurvivesACutInsideACharacter)
{
    ChatData data;
    // The tail starts inside a three-byte character: the cut line goes, the error stays.
    QByteArray text = "{\"type\":\"assistant\",\"text\":\"";
    while (text.size() < 20000) text += "€";
    // Closes the long line and puts the error on a line of its own, so losing the cut line does
    // not lose the error.
    const QByteArray end = "\"}\n{\"type\":\"result\",\"is_error\":true,\"result\":\"Out of credit\"}\n";
    // Padding after the characters moves the cut across each of their three bytes.
    for (int shift = 0; shift < 3; ++shift) {
        // The long line is 20002 bytes before padding: 28 of opening and 6658 characters of three
        // bytes. Each padding byte moves a cut measured from the end one byte further into the
        // characters, so shifts 0, 1 and 2 meet all three positions.
        const auto run = data.chatRun("chat", QString::asprintf("20260301-08000%d", shift), "q", "error")
                             .file("events.jsonl", text + QByteArray(shift, 'x') + end);
        EXPECT_EQ(ThreadParts::failure(*run.read()), "Out of credit") << shift;
    }
}

TEST(Threads, MeetingTitlesAndAttendees)
{
    ChatData data;
    // Writes a board run and reads it back as a conversation of one run. Empty attendees, or no
    // agenda or result, mean that the file is not written, so a blank agenda can be told from a
    // missing one.
    const auto meeting = [&](const QString& id, const QByteArray& attendees, const std::optional<QByteArray>& agenda,
                             const std::optional<QString>& result) {
        auto r = data.chatRun("chat", id, "Meet", "done", QString("board"));
        if (!attendees.isEmpty()) r.file("attendees", attendees);
        if (agenda) r.file("agenda", *agenda);
        if (result) r.result(*result);
        return Conversation{id, {*r.read()}};
    };
    const QString long81(81, 'x');
    // The agenda comes first as the title, even with attendees and notes present.
    EXPECT_EQ(ThreadParts::meetingTitle(meeting("20260301-080000", "Lead (News), Scout (Web)", QByteArray("Plans\n"), "# Notes")), "Plans");
    // A blank agenda counts as none. The title is then the first line of the notes with text in
    // it, without its heading and bold marks.
    EXPECT_EQ(ThreadParts::meetingTitle(meeting("20260301-080001", "", QByteArray(" \n"), "\n\n## **Weekly sync**\nrest")),
              "Weekly sync");
    // A first line of 81 characters is too long for a title. The attendees' names are used next,
    // not the shorter second line.
    EXPECT_EQ(ThreadParts::meetingTitle(meeting("20260301-080002", "Lead (News), Scout (Web)", std::nullopt, long81 + "\nShort")),
              "News, Web");
    // Nothing is left of the first line once its marks are gone. Again the second line is not
    // tried, and without attendees the plain word remains.
    EXPECT_EQ(ThreadParts::meetingTitle(meeting("20260301-080003", "", std::nullopt, "**##**\nShort")), "Meeting");
    EXPECT_EQ(ThreadParts::meetingTitle(Conversation{}), "Meeting");

    // The name is what stands in the outer brackets and the role what stands before them, so inner
    // brackets stay in the name. Without a closing bracket the whole entry is the name and the
    // role is empty.
    const auto list = ThreadParts::attendees(meeting("20260301-080004", "Lead (News (daily)), Solo, Odd (x", std::nullopt, std::nullopt));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0], (ThreadParts::Attendee{"News (daily)", "Lead"}));
    EXPECT_EQ(list[1], (ThreadParts::Attendee{"Solo", ""}));
    EXPECT_EQ(list[2], (ThreadParts::Attendee{"Odd (x", ""}));
}

TEST(Threads, DayLabelsAndLineIDs)
{
    // Fixes the current time at Tuesday 10 March 2026, since the labels depend on it.
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
    const auto at = [](int month, int day, int year = 2026) { return QDateTime(QDate(year, month, day), QTime(8, 0)); };
    EXPECT_EQ(ThreadParts::dayLabel(at(3, 10)), "Today");
    EXPECT_EQ(ThreadParts::dayLabel(at(3, 9)), "Yesterday");
    EXPECT_EQ(ThreadParts::dayLabel(at(3, 4)), "Wednesday");   // six days
    // A week back is a Tuesday again, so a weekday name could be mistaken for today; the date is
    // used from here on.
    EXPECT_EQ(ThreadParts::dayLabel(at(3, 3)), "March 3");     // seven days
    EXPECT_EQ(ThreadParts::dayLabel(at(12, 24, 2025)), "December 24, 2025");
    // The id counts whole seconds and cuts off the rest: 1900 ms gives 1, not 2.
    EXPECT_EQ(TeamLine::day(QDateTime::fromMSecsSinceEpoch(1900, Qt::UTC)).id(), "day-1");
    ::Run run;
    run.setDir("/d/runs/r1");
    // Both lines of a run use its folder in their ids, and only the prefix keeps them apart.
    EXPECT_EQ(TeamLine::mine(run).id(), "me-/d/runs/r1");
    EXPECT_EQ(TeamLine::theirs(run, std::nullopt, Qt::red, false).id(), "them-/d/runs/r1");
    EXPECT_EQ(TeamLine::divider("c1", "New chat").id(), "div-c1");
}

// The chat agent gets the assistant's own avatar whatever its symbol. Others keep their symbol, in
// the chat colour or, for a mission, in the colour of its kind.
TEST(Threads, AgentAvatars)
{
    Agent chat{"chat", "sparkles", "", "/x", std::nullopt};
    EXPECT_EQ(ThreadParts::avatar(chat), TeamAvatar::mirel());
    Agent plainAgent{"helper", "star", "", "/x", std::nullopt};
    EXPECT_EQ(ThreadParts::avatar(plainAgent), TeamAvatar::symbol("star", Palette::chat()));
    Agent mission{"mission-w", "eye", "", "/x", Mission::decode(QByteArray(R"({"title":"W","brief":"","kind":"watch"})"))};
    EXPECT_EQ(ThreadParts::avatar(mission), TeamAvatar::symbol("eye", Palette::colorOfKind(QString("watch"))));
}
