// The chat list rows, their order, previews and unread counts, the badge and the
// list's short times.
#include "agents/FileStamp.h"
#include "agents/Run.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "platform/Defaults.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/thread/Threads.h"

#include <QFile>
#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace {

QString show(const TeamChatSummary& row)
{
    QStringList flags;
    if (row.fromYou) flags << "you";
    if (row.working) flags << "working";
    if (row.pinned) flags << "pinned";
    if (row.paused) flags << "paused";
    if (row.muted) flags << "muted";
    if (row.archived) flags << "archived";
    return row.id.key() + " | " + row.title + " | " + row.preview + " | " + row.from.value_or("-") + " | "
           + (row.date ? row.date->toString("MMdd-HHmm") : "no date") + " | " + QString::number(row.unread) + " | "
           + flags.join(",");
}

QStringList shape(const QList<TeamChatSummary>& rows)
{
    QStringList out;
    for (const TeamChatSummary& row : rows) out << show(row);
    return out;
}

QJsonObject resultEvent(const QString& text)
{
    return QJsonObject{{"type", "result"}, {"is_error", true}, {"result", text}};
}

// Every kind of chat: the assistant, missions (one working, one failed, one on
// vacation, one archived), a direct chat and a meeting.
void layOut(ChatData& data)
{
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.chatRun("chat", "20260301-080000", "Hello there").result("## Hi\n\nTL;DR: **all** fine\n");
    data.mission("mission-a", QJsonObject{{"title", "Alpha"}});
    data.chatRun("mission-a", "20260305-080000", "Replying to Lead:\n> old\n\nAny news?", "working");
    data.mission("mission-b", QJsonObject{{"title", "beta"}});
    data.run("mission-b", "20260302-080000", "Pull").report("pull").result("First");
    data.run("mission-b", "20260302-090000", "Pull").report("pull").result("Second");
    data.run("mission-b", "20260302-100000", "Pull").report("pull").result("- Third");
    data.run("mission-b", "20260302-110000", "Pull").kind("pull").status("error").events({resultEvent("Quota — tomorrow")});
    data.mission("mission-c", QJsonObject{{"title", "Gamma"}}).agentFile("mission-c", "done", "vacation\n");
    data.run("mission-c", "20260303-080000", "Pull").kind("pull").status("died");
    data.mission("mission-z", QJsonObject{{"title", "Zed"}}).agentFile("mission-z", "archived", "");
    data.dmRun("person-ann", "20260304-080000", "person:ann", "Hi Ann").result("Hello!").seen();
    data.chatRun("chat", "20260301-070000", "Board", "done", QString("board")).file("agenda", "Roadmap\n").result("Notes");
}

}  // namespace

TEST(Summaries, RowsPinnedFirstThenNewestWithPreviewsAndUnread)
{
    ChatData data;
    layOut(data);
    AgentStore& store = data.store();
    EXPECT_EQ(shape(Summaries::summaries(store)),
              (QStringList{
                  "mirel | Mirel | all fine | - | 0301-0800 | 1 | pinned",
                  "mission:mission-a | Alpha | Any news? | - | 0305-0800 | 0 | you,working",
                  "dm:20260304-080000 | Ann | Hello! | - | 0304-0800 | 0 | ",
                  "mission:mission-c | Gamma | Something went wrong | Agent | 0303-0800 | 0 | paused",
                  "mission:mission-b | beta | Quota: tomorrow | Agent | 0302-1100 | 3 | ",
                  "meeting:20260301-070000 | Roadmap | Notes | - | 0301-0700 | 1 | ",
              }));
    const auto rows = Summaries::summaries(store);
    EXPECT_EQ(rows[0].avatar, TeamAvatar::mirel());
    EXPECT_EQ(rows[5].avatar, TeamAvatar::symbol("person.3.fill", Palette::lead()));
    EXPECT_EQ(Summaries::badgeCount(store), 5);
}

TEST(Summaries, MutedAndArchivedChatsLeaveTheBadgeButKeepTheirCount)
{
    ChatData data;
    layOut(data);
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.look().toggle(TeamChatLook::KeySet::muted, ChatID::mission("mission-b"));
    state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::mirel());
    state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::mission("mission-z"));  // its folder's marker wins
    const auto rows = Summaries::summaries(store);
    EXPECT_EQ(rows.size(), 6);
    for (const TeamChatSummary& row : rows) {
        if (row.id == ChatID::mission("mission-b")) {
            EXPECT_TRUE(row.muted && row.unread == 3);
        }
        if (row.id == ChatID::mirel()) {
            EXPECT_TRUE(row.archived && row.unread == 1);
        }
        EXPECT_NE(row.id, ChatID::mission("mission-z"));
    }
    EXPECT_EQ(Summaries::badgeCount(store), 1);  // the meeting's notes

    // Reading a chat writes `seen`: its count goes.
    store.operations().markSeen(Threads::runs(Threads::thread(ChatID::meeting("20260301-070000"), store)));
    data.store();
    EXPECT_EQ(Summaries::badgeCount(store), 0);
}

TEST(Summaries, PinnedOrderAndUndatedRowsLast)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260301-080000", "Old").result("old");
    data.mission("mission-a", QJsonObject{{"title", "A"}});
    data.run("mission-a", "20260310-080000", "Pull").report("pull");
    data.mission("mission-b", QJsonObject{{"title", "B"}});
    data.run("mission-b", "20260305-080000", "Pull").report("pull");
    data.mission("mission-e", QJsonObject{{"title", "Empty"}});
    data.mission("mission-f", QJsonObject{{"title", "Far"}});
    data.run("mission-f", "undated", "Pull").report("pull");
    AgentStore& store = data.store();
    TeamChat::state().look().togglePin(ChatID::mission("mission-b"));
    QStringList order;
    for (const TeamChatSummary& row : Summaries::summaries(store)) order << row.id.key();
    EXPECT_EQ(order, (QStringList{"mission:mission-b", "mirel", "mission:mission-a", "mission:mission-e", "mission:mission-f"}));
}

namespace {

// What a row says, read from its chat's thread: the newest reply that is no
// longer working, else the user's message, and the finished replies not seen.
QString fromThread(const QList<TeamLine>& lines, bool hideNotes)
{
    QString newest = "nothing";
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        if (it->kind == TeamLine::Kind::theirs && it->run.status != "working") {
            const QString from = hideNotes && it->sender == "Meeting notes" ? "-" : it->sender.value_or("-");
            newest = "them " + it->run.id + " " + from;
            break;
        }
        if (it->kind == TeamLine::Kind::mine) {
            newest = "me " + it->run.id;
            break;
        }
    }
    int unread = 0;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && line.run.status == "done" && !line.run.seen) ++unread;
    return newest + " | " + QString::number(unread);
}

QString fromRow(const TeamChatSummary& row)
{
    const QString id = row.date ? row.date->toString("yyyyMMdd-HHmmss") : "?";
    const QString newest = !row.date ? "nothing" : row.fromYou ? "me " + id : "them " + id + " " + row.from.value_or("-");
    return newest + " | " + QString::number(row.unread);
}

}  // namespace

// The list reads a chat's runs newest first instead of building its thread;
// every row must still say what its thread's newest line says.
TEST(Summaries, EveryRowSaysWhatItsThreadSays)
{
    ChatData data;
    data.agent("chat").agent("person-ann");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    // The assistant: a brief, a conversation, a newer turn still working.
    data.chatRun("chat", "20260301-070000", "Brief", "done", QString("brief")).result("The brief");
    data.chatRun("chat", "20260301-080000", "Hello").result("Hi").sessionID("s1");
    data.chatRun("chat", "20260301-090000", "More?", "working").resume("s1").sessionID("s1");
    // A meeting whose follow-up is still working: the follow-up previews.
    data.chatRun("chat", "20260301-060000", "Board", "done", QString("board")).result("Notes").sessionID("b");
    data.chatRun("chat", "20260301-061000", "And then?", "working").resume("b").sessionID("b");
    // A team: the newest pull is a member's, a report is working, a chat goes to a member.
    data.mission("mission-t", QJsonObject{{"title", "Team"}, {"satellites", QJsonArray{ChatData::satellite("ann")}}});
    data.run("mission-t", "20260302-080000", "Pull").report("pull").result("Own");
    data.chatRun("mission-t", "20260302-090000", "Ask").result("Answer").file("to", "ann\n").seen();
    data.run("mission-t", "20260302-100000", "Pull").report("pull").result("Member's").satellite("ann");
    data.run("mission-t", "20260302-110000", "Pull").kind("pull").status("working");
    // A mission whose newest own report failed and an older one was seen.
    data.mission("mission-f", QJsonObject{{"title", "Fail"}});
    data.run("mission-f", "20260303-080000", "Pull").report("pull").result("Old").seen();
    data.run("mission-f", "20260303-090000", "Pull").kind("pull").status("died");
    // A mission whose only run is a member's pull: nothing to preview.
    data.mission("mission-e", QJsonObject{{"title", "Empty"}, {"satellites", QJsonArray{ChatData::satellite("bo")}}});
    data.run("mission-e", "20260304-080000", "Pull").report("pull").result("Not ours").satellite("bo");
    // A mission chat whose newest turn works: the user's message previews.
    data.mission("mission-w", QJsonObject{{"title", "Work"}});
    data.run("mission-w", "20260305-080000", "Pull").report("pull").result("Report");
    data.chatRun("mission-w", "20260305-090000", "Question", "working");
    AgentStore& store = data.store();

    const QList<TeamChatSummary> rows = Summaries::summaries(store);
    ASSERT_EQ(rows.size(), 6);
    for (const TeamChatSummary& row : rows) {
        const bool hideNotes = row.id.kind == ChatID::Kind::mirel || row.id.kind == ChatID::Kind::meeting;
        EXPECT_EQ(fromRow(row), fromThread(Threads::thread(row.id, store), hideNotes)) << row.id.key().toStdString();
    }
    QStringList said;
    for (const TeamChatSummary& row : rows) said << row.id.key() + " " + fromRow(row);
    EXPECT_EQ(said, (QStringList{
                        "mirel me 20260301-090000 | 2",
                        "mission:mission-w me 20260305-090000 | 1",
                        "mission:mission-f them 20260303-090000 Agent | 0",
                        "mission:mission-t them 20260302-090000 ann | 1",
                        "meeting:20260301-060000 me 20260301-061000 | 1",
                        "mission:mission-e nothing | 0",
                    }));
}

TEST(Summaries, TheListIsCachedUntilTheRunsOrTheMarksChange)
{
    ChatData data;
    data.agent("chat");
    const auto run = data.chatRun("chat", "20260301-080000", "Hi").result("First answer");
    AgentStore& store = data.store();
    EXPECT_EQ(Summaries::summaries(store).first().preview, "First answer");
    DataFolder::RunFolder(run).result("Second answer");
    EXPECT_EQ(Summaries::summaries(store).first().preview, "First answer");  // a file alone changes nothing
    TeamChat::state().look().togglePin(ChatID::mirel());
    EXPECT_EQ(Summaries::summaries(store).first().preview, "Second answer");
    EXPECT_FALSE(Summaries::summaries(store).first().pinned);
}

TEST(Summaries, AskingAgainReadsNoAwayMarkerUntilOneChanges)
{
    // Markers written a moment ago count as settled, as they are once a user opens the window.
    struct Settled {
        Settled() { FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; }); }
        ~Settled() { FileStamp::setClockForTesting({}); }
    } settled;
    ChatData data;
    layOut(data);
    data.mission("mission-d", QJsonObject{{"title", "Delta"}}).agentFile("mission-d", "done", "paused\n");
    AgentStore& store = data.store();
    const QStringList first = shape(Summaries::summaries(store));
    ASSERT_TRUE(first.filter("mission:mission-c |").first().endsWith("paused"));
    ASSERT_TRUE(first.filter("mission:mission-d |").first().endsWith("paused"));
    // What the list reads ahead of the runs' folders, on a worker, is read by then.
    ASSERT_TRUE(QTest::qWaitFor([] { return !TeamChatCaches::shared().warming(); }));
    const qint64 reads = RunFiles::reads();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(shape(Summaries::summaries(store)), first);
    EXPECT_EQ(RunFiles::reads(), reads);

    // A mission back from vacation, another sent on one: the list follows at once.
    ASSERT_TRUE(QFile::remove(data.agents() + "/mission-c/done"));
    data.agentFile("mission-a", "done", "vacation\n");
    const QStringList now = shape(Summaries::summaries(store));
    EXPECT_FALSE(now.filter("mission:mission-c |").first().endsWith("paused"));
    EXPECT_TRUE(now.filter("mission:mission-a |").first().endsWith("paused"));
    EXPECT_TRUE(now.filter("mission:mission-d |").first().endsWith("paused"));
}

TEST(Summaries, ListTimes)
{
    Defaults::shared().setText("clock.style", "24");
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(15, 0)));
    EXPECT_EQ(Summaries::listTime(QDateTime(QDate(2026, 3, 10), QTime(8, 5))), "08:05");
    EXPECT_EQ(Summaries::listTime(QDateTime(QDate(2026, 3, 9), QTime(23, 0))), "Mon");
    EXPECT_EQ(Summaries::listTime(QDateTime(QDate(2026, 3, 4), QTime(8, 0))), "Wed");
    EXPECT_EQ(Summaries::listTime(QDateTime(QDate(2026, 3, 2), QTime(8, 0))), "Mar 2");
    EXPECT_EQ(Summaries::listTime(QDateTime(QDate(2025, 12, 2), QTime(8, 0))), "Dec 2");
}
