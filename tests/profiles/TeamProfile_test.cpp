// The chat profile's information rows and tab names for every kind of chat, over
// a data folder in the test's home.
#include "agents/RoleSettings.h"
#include "app/Clock.h"
#include "app/Fuel.h"
#include "app/Dates.h"
#include "platform/Defaults.h"
#include "profiles/TeamProfile.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// One row a line: "label: value", with " [copy]" for a row offered for copying.
QStringList shown(const ChatID& chat, const AgentStore& store)
{
    QStringList lines;
    for (const TeamProfile::InfoRow& row : TeamProfile::infoRows(chat, TeamWho::of(chat, store), store))
        lines << row.label + ": " + row.value + (row.copy ? " [copy]" : "");
    return lines;
}

const QString kFiles = QStringLiteral("files: plain text you can read and edit: ");

// The "started" row of a mission: the creation date of its mission.json, on a
// file system that keeps one; none elsewhere.
QStringList started(const ChatData& data, const QString& agent)
{
    const QDateTime born = QFileInfo(data.agentDir(agent) + "/mission.json").birthTime();
    if (!born.isValid()) return {};
    return {"started: " + Dates::day(born.toLocalTime().date())};
}

// The data folder under the home folder, as the files row writes it.
QString teamTilde(const QString& path)
{
    EXPECT_TRUE(path.startsWith(QDir::homePath() + "/"));
    return "~" + path.mid(QDir::homePath().size());
}

class TeamProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Defaults::shared().set(Clock::styleKey, "24");
        QJsonObject news{{"title", "News"},
                         {"brief", "Watch the news"},
                         {"kind", "watch"},
                         {"model", "m1"},
                         {"schedule", QJsonObject{{"dailyAt", "08:00"}}},
                         {"satellites", QJsonArray{ChatData::satellite("scout")}}};
        data.mission("mission-news", news);
        data.run("mission-news", "20260310-080010").report("pull", 0.5, 1500).seen().rating("useful");
        data.run("mission-news", "20260309-080010").report("pull", 0.25, 500);
        QJsonObject paused = news;
        paused.insert("title", "Paused");
        paused.remove("satellites");
        data.mission("mission-paused", paused).agentFile("mission-paused", "done", "paused\n");
        data.agent("mission-plain", "Plain folder summary").mission("mission-plain", QJsonObject{{"title", "Plain"}});
        data.agent("mission-bare", "").mission("mission-bare", QJsonObject{{"title", "Bare"}});
        data.agent("chat", "Chief of staff.").agentFile("chat", "memory.md", "- a\n- b c\nd\n");
        data.chatRun("chat", "20260310-090000", "Board", "done", QString("board")).file("agenda", "Roadmap\n");
        data.agent("person-bo");
        data.person("bo", DataFolder::personObject("bo", "Bo"));
        data.dmRun("person-bo", "20260308-093000", "person:bo", "Hello Bo");
        data.dmRun("chat", "20260307-090000", "mission-news/scout", "Hello seat");
    }
    void TearDown() override
    {
        Defaults::shared().remove(Clock::styleKey);
        Defaults::shared().remove(Fuel::unitKey);
        Defaults::shared().remove(RoleSettings::modelKey("chat"));
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
};

}  // namespace

TEST_F(TeamProfileTest, MissionRowsFromBriefScheduleModelWorthAndFolder)
{
    AgentStore& store = data.store();
    const QString schedule = store.views().agentNamed("mission-news")->mission->schedule->label();
    const QString newsFiles = kFiles + teamTilde(data.agentDir("mission-news")) + " [copy]";
    const QStringList news = QStringList{"about: Watch the news", "kind: Watch",
                                         // The next run is tomorrow at 08:00, 20 hours on.
                                         "schedule: " + schedule + " · next in 20 hours", "model: m1"} +
                             started(data, "mission-news") +
                             QStringList{"so far: 2 reports · 1 read · 1 useful · fuel 2.0k tokens", newsFiles};
    EXPECT_EQ(shown(ChatID::mission("mission-news"), store), news);

    // Paused: no next run, the schedule text alone.
    const QStringList paused =
        QStringList{"about: Watch the news", "kind: Watch", "schedule: " + schedule, "model: m1"} +
        started(data, "mission-paused") +
        QStringList{"so far: 0 reports · 0 read · 0 useful · fuel 0 tokens",
                    kFiles + teamTilde(data.agentDir("mission-paused")) + " [copy]"};
    EXPECT_EQ(shown(ChatID::mission("mission-paused"), store), paused);

    // An empty brief gives the folder's summary; with both empty there is no about row.
    const QStringList plain = QStringList{"about: Plain folder summary", "kind: Routine", "model: Claude Code's default"} +
                              started(data, "mission-plain") +
                              QStringList{"so far: 0 reports · 0 read · 0 useful · fuel 0 tokens",
                                          kFiles + teamTilde(data.agentDir("mission-plain")) + " [copy]"};
    EXPECT_EQ(shown(ChatID::mission("mission-plain"), store), plain);
    EXPECT_EQ(shown(ChatID::mission("mission-bare"), store).first(), "kind: Routine");

    // In dollars, with two decimals.
    Defaults::shared().set(Fuel::unitKey, "api");
    EXPECT_TRUE(shown(ChatID::mission("mission-news"), store)
                    .contains("so far: 2 reports · 1 read · 1 useful · fuel $0.75 at API prices"));

    // A seat's direct chat: the mission's rows, then when the chat started.
    QStringList seat = news;
    seat[seat.indexOf(QRegularExpression("^so far.*"))] = "so far: 2 reports · 1 read · 1 useful · fuel $0.75 at API prices";
    seat << "started: March 7, 2026 at 09:00";
    EXPECT_EQ(shown(ChatID::dm("20260307-090000"), store), seat);
}

TEST_F(TeamProfileTest, AssistantMeetingAndPersonRows)
{
    AgentStore& store = data.store();
    const QString chatFiles = kFiles + teamTilde(data.agentDir("chat")) + " [copy]";
    const QStringList assistant{"about: Chief of staff.", "memory: 2 notes · 6 words", "model: Default", chatFiles};
    EXPECT_EQ(shown(ChatID::mirel(), store), assistant);
    Defaults::shared().set(RoleSettings::modelKey("chat"), "m2");
    EXPECT_EQ(shown(ChatID::mirel(), store)[2], "model: m2");

    const QStringList meeting{"about: Roadmap", "called: March 10, 2026 at 09:00"};
    EXPECT_EQ(shown(ChatID::meeting("20260310-090000"), store), meeting);
    // A one-to-one chat with a person has no agent behind it: only when it started.
    EXPECT_EQ(shown(ChatID::dm("20260308-093000"), store), QStringList{"started: March 8, 2026 at 09:30"});
    // A meeting not on disk has neither agent nor conversation.
    EXPECT_EQ(shown(ChatID::meeting("20990101-000000"), store), QStringList{});
}

TEST_F(TeamProfileTest, TabNamesByKindOfChat)
{
    AgentStore& store = data.store();
    const struct {
        ChatID chat;
        QStringList tabs;
    } cases[] = {
        {ChatID::mission("mission-news"), {"Members", "Reports", "Links", "People"}},
        {ChatID::mission("mission-paused"), {"Members", "Reports", "Links"}},
        {ChatID::mission("mission-gone"), {"Members", "Reports", "Links"}},
        {ChatID::meeting("20260310-090000"), {"Members", "Links"}},
        {ChatID::dm("20260308-093000"), {"Members", "Links"}},
        {ChatID::dm("20260307-090000"), {"Members", "Links"}},
        {ChatID::mirel(), {"Members", "Links"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TeamProfile::tabNames(c.chat, TeamWho::of(c.chat, store)), c.tabs) << c.chat.key().toStdString();
}

TEST(TeamProfile, OnlyTheHomeFolderBecomesATilde)
{
    EXPECT_EQ(TeamProfile::homeAbbreviated(QDir::homePath() + "/.vesk/agents/chat"), "~/.vesk/agents/chat");
    EXPECT_EQ(TeamProfile::homeAbbreviated("/srv/agents/chat"), "/srv/agents/chat");
    const QString home = QDir::homePath();
    EXPECT_EQ(TeamProfile::homeAbbreviated(home), "~");
    // A sibling whose name begins with the home folder's, and the home's path further in.
    EXPECT_EQ(TeamProfile::homeAbbreviated(home + "2/agents"), home + "2/agents");
    EXPECT_EQ(TeamProfile::homeAbbreviated("/mnt" + home + "/agents"), "/mnt" + home + "/agents");
    EXPECT_EQ(TeamProfile::homeAbbreviated(home + "/a" + home), "~/a" + home);
}

TEST(TeamProfileWords, ACountOfReportsFollowsThePluralRule)
{
    const std::pair<qint64, const char*> cases[] = {{0, "0 reports"}, {1, "1 report"}, {2, "2 reports"}, {21, "21 reports"}};
    for (const auto& [count, text] : cases) EXPECT_EQ(TeamProfile::reportCount(count), text) << count;
}
