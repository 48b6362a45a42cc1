// What finished runs' folders say beyond the store's records (whose report a run
// is, a reply's preview): read ahead on a worker once the chat list is built, so
// a thread opened later reads no run file on the main thread.
#include "agents/FileStamp.h"
#include "agents/Run.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/list/Summaries.h"
#include "teamchat/TeamChatCaches.h"
#include "teamchat/thread/Threads.h"

#include <QDateTime>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Files written a moment ago are as settled as a user's are by the time a window opens.
struct NotesStampsSettled {
    NotesStampsSettled() { FileStamp::setClockForTesting([] { return QDateTime::currentMSecsSinceEpoch() + 10000; }); }
    ~NotesStampsSettled() { FileStamp::setClockForTesting({}); }
};

// A mission with its own reports, a member's report among them, and a chat turn;
// all seen but the newest, so the list itself reads little.
AgentStore& fillReader(ChatData& data)
{
    data.mission("mission-r", QJsonObject{{"title", "Reader"}});
    for (int day = 1; day <= 9; ++day) {
        auto run = data.run("mission-r", QString("202603%1-080000").arg(day, 2, 10, QChar('0')), "Pull");
        run.report("pull").result(QString("## Day\n\nReport %1.\n").arg(day));
        if (day % 3 == 0) run.satellite("scout");
        if (day < 9) run.seen();
    }
    data.chatRun("mission-r", "20260305-090000", "How was it?").result("Quiet.\n").seen();
    return data.store();
}

QStringList reportsIn(const QList<TeamLine>& lines)
{
    QStringList out;
    for (const TeamLine& line : lines)
        if (line.kind == TeamLine::Kind::theirs && line.report) out << line.run.id;
    return out;
}

bool warmed()
{
    return QTest::qWaitFor([] { return !TeamChatCaches::shared().warming(); }, 10000);
}

}  // namespace

TEST(RunNotes, AThreadOpenedAfterTheListReadsNoRunFile)
{
    const NotesStampsSettled settled;
    ChatData data;
    AgentStore& store = fillReader(data);
    const ChatID chat = ChatID::mission("mission-r");
    // The answer as read straight from the folders.
    const QStringList expected = reportsIn(Threads::thread(chat, store));
    EXPECT_EQ(expected, (QStringList{"20260301-080000", "20260302-080000", "20260304-080000", "20260305-080000",
                                     "20260307-080000", "20260308-080000"}));
    TeamChatCaches::shared().clear();

    // As at start: the dock's badge builds the list, the rest is read behind it.
    const QList<TeamChatSummary> rows = Summaries::summaries(store);
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().preview, "Report 8.");
    ASSERT_TRUE(warmed());
    const qint64 before = RunFiles::reads();
    const QList<TeamLine> lines = Threads::thread(chat, store);
    EXPECT_EQ(RunFiles::reads(), before);
    EXPECT_EQ(reportsIn(lines), expected);

    // The previews the list would show next are read too, once per result's stamp.
    for (const ::Run& run : store.runs().value("mission-r").mid(0, 3))
    {
        const TeamChatCaches::RunNote* note = TeamChatCaches::shared().note(run);
        EXPECT_TRUE(note && note->preview) << run.id.toStdString();
    }
    EXPECT_EQ(TeamChatCaches::shared().preview(store.runs().value("mission-r").at(1)), "Report 8.");
    EXPECT_EQ(RunFiles::reads(), before);
}

TEST(RunNotes, ARunIsReadAgainOnceItsRecordChanges)
{
    ChatData data;
    data.mission("mission-w", QJsonObject{{"title", "Worker"}});
    data.run("mission-w", "20260301-080000", "Pull").report("pull").result("Old news.\n").seen();
    auto going = data.run("mission-w", "20260302-080000", "Pull");
    going.kind("pull").status("working");
    AgentStore& store = data.store();
    EXPECT_EQ(Summaries::summaries(store).first().preview, "Old news.");
    ASSERT_TRUE(warmed());

    // The run finishes as another member's: the list and the thread follow it.
    going.satellite("scout").result("New news.\n").status("done");
    going.seen();
    data.store();
    ASSERT_EQ(store.runs().value("mission-w").first().status, "done");
    EXPECT_EQ(reportsIn(Threads::thread(ChatID::mission("mission-w"), store)), QStringList{"20260301-080000"});
    EXPECT_EQ(Summaries::summaries(store).first().preview, "Old news.");
    going.remove("satellite");
    data.store();
    // Its record is the same, so what was read of it stays: finished runs do not change.
    EXPECT_EQ(reportsIn(Threads::thread(ChatID::mission("mission-w"), store)), QStringList{"20260301-080000"});
}

TEST(RunNotes, AReportLeftOutOfTheReadAheadIsReadWhenAsked)
{
    const NotesStampsSettled settled;
    ChatData data;
    data.mission("mission-l", QJsonObject{{"title", "Later"}});
    for (int day = 1; day <= 6; ++day)
        data.run("mission-l", QString("2026030%1-080000").arg(day), "Pull").report("pull").result("Own.\n").seen();
    data.run("mission-l", "20260307-080000", "Pull").report("pull").result("Theirs.\n").satellite("scout").seen();
    const QStringList own{"20260301-080000", "20260302-080000", "20260303-080000",
                          "20260304-080000", "20260305-080000", "20260306-080000"};
    AgentStore& store = data.store();
    Summaries::summaries(store);
    ASSERT_TRUE(warmed());
    const ChatID chat = ChatID::mission("mission-l");
    const qint64 before = RunFiles::reads();
    EXPECT_EQ(reportsIn(Threads::thread(chat, store)), own);
    EXPECT_EQ(RunFiles::reads(), before);
    // An older report found without a `satellite` keeps no note of its own (the
    // newest keep their previews); one with keeps its name.
    const QList<::Run> runs = store.runs().value("mission-l");
    ASSERT_EQ(runs.size(), 7);
    EXPECT_EQ(TeamChatCaches::shared().note(runs.last()), nullptr);
    const TeamChatCaches::RunNote* theirs = TeamChatCaches::shared().note(runs.at(0));
    ASSERT_TRUE(theirs && theirs->satellite);
    EXPECT_EQ(*theirs->satellite, QString("scout"));

    // Reports that come after the read-ahead, one of them a member's, are read when asked.
    data.run("mission-l", "20260308-080000", "Pull").report("pull").result("Member.\n").satellite("scout").seen();
    data.run("mission-l", "20260309-080000", "Pull").report("pull").result("Own again.\n").seen();
    data.store();
    ASSERT_EQ(store.runs().value("mission-l").size(), 9);
    EXPECT_EQ(reportsIn(Threads::thread(chat, store)), own + QStringList{"20260309-080000"});
    EXPECT_EQ(DirectChats::reports(store, *store.views().agentNamed("mission-l")).size(), 7);
}
