// The chat header: titles, avatars, subtitles, working states and the agent and
// conversation behind every kind of chat, the fallbacks of chats not on disk,
// and the day words of the next run.
#include "app/Clock.h"
#include "app/Mirel.h"
#include "app/Palette.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/DirectChats.h"
#include "teamchat/thread/TeamWho.h"
#include "agents/MissionState.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Writes every kind of chat to disk and checks the header that TeamWho derives from it. Each test
// fixes the clock, adds agents, missions and runs through ChatData, takes the store and only then
// asks TeamWho. One helper builds the mission's JSON, the other flattens a TeamWho into a line of
// text, so that a single table can cover all the cases. The fixed clock matters because the words
// for the next run depend on the current day.
QJsonObject missionWith(const QString& title, int satellites)
{
    QJsonArray list;
    for (int i = 0; i < satellites; ++i) list.append(ChatData::satellite(QStringLiteral("s%1").arg(i)));
    QJsonObject o{{"title", title}, {"brief", "Watch things"}};
    // With no satellites the key is left out altogether instead of holding an empty list. The
    // header counts the mission itself as well, so two satellites read as "3 agents".
    if (satellites > 0) o.insert("satellites", list);
    return o;
}

// A missing agent or meeting becomes "-", which lets the table check absence too. The avatar is
// not part of the line and is compared separately.
QString shape(const TeamWho& who)
{
    return who.title + " | " + who.subtitle + " | " + (who.working ? "working" : "idle") + " | " +
           (who.agent ? who.agent->name : QString("-")) + " | " + (who.meeting ? who.meeting->id : QString("-"));
}

}  // namespace

TEST(TeamWho, EveryKindOfChatAndItsFallbacks)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    ChatData data;
    data.agent("chat").agent("person-ann").agent("person-bo");
    data.person("ann", DataFolder::personObject("ann", "Ann"));
    data.person("bo", DataFolder::personObject("bo", "Bo"));
    data.mission("mission-run", missionWith("Running", 2));
    data.chatRun("mission-run", "20260310-110000", "Go", "working");
    data.mission("mission-paused", missionWith("Paused one", 2)).agentFile("mission-paused", "done", "paused\n");
    data.mission("mission-away", missionWith("Away one", 2)).agentFile("mission-away", "done", "vacation\n");
    data.mission("mission-until", missionWith("Until one", 0))
        .agentFile("mission-until", "done", "vacation until 2026-03-11T09:00:00\n");
    data.mission("mission-old", missionWith("Old one", 1)).agentFile("mission-old", "done", "archived\n");
    // Neither agent has a mission, so the title is made from the name with a capital first letter
    // and the rest in lower case: "SHOUTY" shows as "Shouty", while the agent keeps its name.
    data.agent("loner").agent("SHOUTY");
    // The assistant's only working runs belong to a meeting and a direct message.
    data.chatRun("chat", "20260310-090000", "Board", "working", QString("board"))
        .file("agenda", "Roadmap\n")
        .file("attendees", "Ann, hn (Running), Bo\n");
    // This run is working and belongs to the assistant's folder, but as a direct message it must
    // not make the assistant's own chat show as working.
    data.dmRun("chat", "20260310-091000", "person:ann", "Hi", "working");
    // A group of three, and a one-to-one chat with Bo.
    data.dmRun("person-ann", "20260309-090000", "person:ann").file("group", "group-0000000a");
    // Only the shared value in "group" ties these three runs together. The chat is opened by that
    // value, and the meeting behind it is the run with the earliest id, 20260309-090000. The
    // header counts four members for three runs.
    data.dmRun("person-bo", "20260309-090001", "person:bo").file("group", "group-0000000a");
    data.dmRun("chat", "20260309-090002", "mirel").file("group", "group-0000000a");
    data.dmRun("person-bo", "20260308-090000", "person:bo", "Hello Bo");
    // A direct chat with a seat on a mission: the mission is the agent behind it.
    data.dmRun("chat", "20260307-090000", "mission-run/s1", "Hello seat");
    AgentStore& store = data.store();

    const auto dmBo = DirectChats::directChat("20260308-090000", store);
    // Both conditions are needed before the next line, which dereferences the optional and takes
    // the first member.
    ASSERT_TRUE(dmBo && dmBo->members.size() == 1);
    const QString boDetail = dmBo->members.first().detail;

    // The folder "chat" shows as working when opened as a mission but idle as the assistant, since
    // only the latter leaves out meetings and direct messages. The assistant leads 5 missions:
    // paused, away and archived ones count, the two agents without a mission do not. A mission
    // that is not on disk shows its id and is idle, while an unknown meeting or direct chat shows
    // as working.
    const QList<std::pair<ChatID, QString>> cases{
        {ChatID::mission("mission-run"), "Running | 3 agents | working | mission-run | -"},
        {ChatID::mission("mission-paused"), "Paused one | 3 agents · paused | idle | mission-paused | -"},
        {ChatID::mission("mission-away"), "Away one | " + MissionState::vacationLabel({}) + " | idle | mission-away | -"},
        {ChatID::mission("mission-until"),
         "Until one | " + MissionState::vacationLabel({QDateTime(QDate(2026, 3, 11), QTime(9, 0))}) +
             " | idle | mission-until | -"},
        {ChatID::mission("mission-old"), "Old one | 2 agents · archived | idle | mission-old | -"},
        {ChatID::mission("loner"), "Loner | 1 agent | idle | loner | -"},
        {ChatID::mission("SHOUTY"), "Shouty | 1 agent | idle | SHOUTY | -"},
        {ChatID::mission("chat"), Mirel::name() + " | 1 agent | working | chat | -"},
        {ChatID::mission("mission-gone"), "mission-gone | 1 agent | idle | - | -"},
        {ChatID::meeting("20260310-090000"), "Roadmap | 5 members | working | - | 20260310-090000"},
        {ChatID::meeting("20990101-000000"), "New group | starting… | working | - | -"},
        {ChatID::dm("group-0000000a"), "Ann, Bo & " + Mirel::name() + " | 4 members | idle | - | 20260309-090000"},
        {ChatID::dm(dmBo->id), "Bo | direct message · " + boDetail + " | idle | - | 20260308-090000"},
        {ChatID::dm("nobody"), "Direct message |  | working | - | -"},
        {ChatID::mirel(), Mirel::name() + " | chief of staff · leads 5 missions | idle | chat | -"},
    };
    for (const auto& [chat, expected] : cases) EXPECT_EQ(shape(TeamWho::of(chat, store)), expected) << chat.key().toStdString();

    EXPECT_EQ(TeamWho::of(ChatID::mission("mission-gone"), store).avatar,
              TeamAvatar::symbol("scope", Palette::orbit()));
    // No meeting has this id, so the avatar is the general group symbol.
    EXPECT_EQ(TeamWho::of(ChatID::meeting("nothing"), store).avatar,
              TeamAvatar::symbol("person.3.fill", Palette::lead()));
    EXPECT_EQ(TeamWho::of(ChatID::mirel(), store).avatar, TeamAvatar::mirel());
    EXPECT_EQ(TeamWho::of(ChatID::dm("group-0000000a"), store).avatar,
              DirectChats::directChat("group-0000000a", store)->avatar());
    const TeamWho seat = TeamWho::of(ChatID::dm("20260307-090000"), store);
    // The agent is dereferenced next, so a missing one has to end the test here. The chat is with
    // the seat s1, but the agent found is its mission.
    ASSERT_TRUE(seat.agent);
    EXPECT_EQ(seat.agent->name, "mission-run");
    EXPECT_EQ(seat.meeting->id, "20260307-090000");
    // A mission without a schedule has no next run, and its header no "Next run".
    EXPECT_FALSE(TeamWho::nextRun(*store.views().agentNamed("mission-run"), store));
}

TEST(TeamWho, AScheduledMissionSaysItsNextRun)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));  // a Tuesday
    ChatData data;
    QJsonObject mission = missionWith("Daily", 2);
    mission.insert("schedule", QJsonObject{{"dailyAt", "08:00"}});
    data.mission("mission-daily", mission);
    // Today's 08:00 run has already reported and the clock stands at noon, so the next run falls
    // on the following day at 08:00.
    data.run("mission-daily", "20260310-080010").report("pull");
    AgentStore& store = data.store();
    const QDateTime tomorrow(QDate(2026, 3, 11), QTime(8, 0));
    EXPECT_EQ(TeamWho::nextRun(*store.views().agentNamed("mission-daily"), store), tomorrow);
    EXPECT_EQ(TeamWho::of(ChatID::mission("mission-daily"), store).subtitle,
              "Next run tomorrow " + Clock::time(tomorrow) + " · 3 agents");
}

TEST(TeamWho, AssistantCountsItsMissionsAndWorksOnlyOnItsOwnChats)
{
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(12, 0)));
    ChatData data;
    data.agent("chat");
    AgentStore& none = data.store();
    EXPECT_EQ(TeamWho::of(ChatID::mirel(), none).subtitle, "chief of staff · leads 0 missions");

    // The mission and the run are added after the first check, so the store is asked for again
    // below. The count goes from "0 missions" to the singular "1 mission".
    data.mission("mission-one", missionWith("One", 0));
    data.chatRun("chat", "20260310-090000", "Hi", "working");
    AgentStore& one = data.store();
    const TeamWho who = TeamWho::of(ChatID::mirel(), one);
    EXPECT_EQ(who.subtitle, "chief of staff · leads 1 mission");
    EXPECT_TRUE(who.working);  // a working run without a kind is the assistant's own
}

TEST(TeamWho, NextRunDayWords)
{
    // From this Tuesday the same day needs only the time, the next day says "tomorrow" and a day
    // three days off gets its short weekday name. The expected texts use Clock::time, so they hold
    // in either clock style.
    FakeClock clock(QDateTime(QDate(2026, 3, 10), QTime(8, 0)));  // a Tuesday
    const QDateTime later(QDate(2026, 3, 10), QTime(21, 30));
    const QDateTime tomorrow(QDate(2026, 3, 11), QTime(7, 5));
    const QDateTime friday(QDate(2026, 3, 13), QTime(9, 0));
    EXPECT_EQ(TeamWho::nextRunText(later, "3 agents"), "Next run " + Clock::time(later) + " · 3 agents");
    EXPECT_EQ(TeamWho::nextRunText(tomorrow, "3 agents"), "Next run tomorrow " + Clock::time(tomorrow) + " · 3 agents");
    EXPECT_EQ(TeamWho::nextRunText(friday, "1 agent"), "Next run Fri " + Clock::time(friday) + " · 1 agent");
}
