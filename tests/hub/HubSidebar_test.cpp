// The sidebar's sections per filter, edition, hidden set and missions feature,
// the person rows' role line, the selection binding and the filter menu.
#include "hub/HubSidebar.h"
#include "hub/HubState.h"
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "support/FakeAlerts.h"
#include "support/FakeClock.h"
#include "teamchat/ChatData.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// "Section: row, row" per section, in order.
QStringList outline(const QList<HubSidebar::Section>& sections)
{
    QStringList out;
    for (const auto& s : sections) {
        QStringList rows;
        for (const auto& r : s.rows) rows << r.title;
        out << s.title + ": " + rows.join(", ");
    }
    return out;
}

// A hub with one active and one archived mission and a chat of each origin. The order of the
// members matters: state points at defaults, and defaults keeps its file in dir, so each must be
// built after, and destroyed before, what it uses.
struct Hub {
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults{dir.filePath("s.json")};
    HubState state{&defaults};
    // Holds the time at March 10, so the chat of March 9 is "yesterday" and the one of January 1
    // is 68 days old, past the age at which a chat counts as archived.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};

    Hub()
    {
        data.mission("mission-news", QJsonObject{{"title", "News"}});
        data.mission("mission-old", QJsonObject{{"title", "Old"}});
        data.agentFile("mission-old", "archived", {});
        data.agent("chat");
        // A chat with no origin belongs to "On this computer". The origin in the last argument
        // moves the others: "telegram" gets a row of its own, and "brief" goes under the reports
        // instead of the chats.
        data.chatRun("chat", "20260309-100000-a", "Hi");                              // Mac, recent
        data.chatRun("chat", "20260101-100000-b", "Old hi");                          // Mac, old: archived
        data.chatRun("chat", "20260308-100000-c", "Tg", "done", QString("telegram"));  // Telegram
        data.chatRun("chat", "20260307-100000-d", "Brief", "done", QString("brief"));
    }
    // Builds the sections anew at each call, so a test can change the state or data and ask again.
    // The defaults are the plain edition with missions on.
    QStringList sections(bool ostrilla = false, bool missionsOn = true)
    {
        return outline(HubSidebar::sections(data.store(), state, People::shared(), {ostrilla, missionsOn}));
    }
};

}  // namespace

// Checks the whole outline for each status word, then the chat counts behind one row.
TEST(HubSidebar, SectionsFollowTheStatusFilter)
{
    Hub hub;
    const QString chats = "Chats with " + Mirel::name();
    const QString talk = "On this computer";
    // Telegram drops out of "archived" because its one chat is two days old, while "On this
    // computer" stays for its January chat. The team and reports rows are the same under each
    // word.
    const struct {
        const char* status;
        QStringList sections;
    } table[] = {
        {"active", {"Your team: " + Mirel::name() + " · chief of staff", "Missions: New mission, News", "Reports to you: Briefs",
                    chats + ": New chat, " + talk + ", Telegram"}},
        {"archived", {"Your team: " + Mirel::name() + " · chief of staff", "Archived missions: Old", "Reports to you: Briefs",
                      chats + ": New chat, " + talk}},
        {"all", {"Your team: " + Mirel::name() + " · chief of staff", "Missions: New mission, News, Old", "Reports to you: Briefs",
                 chats + ": New chat, " + talk + ", Telegram"}},
        // An unknown word: titled "Missions", both lists, unarchived chats only.
        {"later", {"Your team: " + Mirel::name() + " · chief of staff", "Missions: New mission, News, Old", "Reports to you: Briefs",
                   chats + ": New chat, " + talk + ", Telegram"}},
    };
    for (const auto& row : table) {
        // The rows share one hub. Each sets the status outright, so their order does not matter.
        hub.state.setStatus(row.status);
        EXPECT_EQ(hub.sections(), row.sections) << row.status;
    }
    // The Mac row of "all" counts both Mac chats; of "active" only the recent one.
    hub.state.setStatus("all");
    auto all = HubSidebar::sections(hub.data.store(), hub.state, People::shared(), {false, true});
    // The chats come last and their row 0 is "New chat", so row 1 is this computer. The chats of
    // March 9 and January 1 make 2; the brief is not counted.
    EXPECT_EQ(all.last().rows.at(1).detail, "latest yesterday · 2");
    hub.state.setStatus("active");
    all = HubSidebar::sections(hub.data.store(), hub.state, People::shared(), {false, true});
    // The recent chat is the newest under both filters, so the count alone changes.
    EXPECT_EQ(all.last().rows.at(1).detail, "latest yesterday · 1");
}

// Hidden sections, the edition and the missions feature each take sections away on their own
// terms, so the steps below change one at a time.
TEST(HubSidebar, HiddenSectionsEditionAndFeature)
{
    Hub hub;
    hub.data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann", {{"role", "researcher"}}));
    hub.state.setHidden({"missions", "reports", "chats"});
    // Ann is on record, yet the plain edition shows no Agent Directory.
    EXPECT_EQ(hub.sections(), QStringList{"Your team: " + Mirel::name() + " · chief of staff"});
    // The status is still the default here, so a hidden section is enough to make the filter
    // active.
    EXPECT_TRUE(HubSidebar::filterActive(hub.state));
    // ostrilla: the directory stays, the reports and chats never show.
    EXPECT_EQ(hub.sections(true), (QStringList{"Your team: " + Mirel::name() + " · chief of staff", "Agent Directory: New agent, Ann"}));
    HubSidebar::clearFilters(hub.state);
    EXPECT_FALSE(HubSidebar::filterActive(hub.state));
    // Clearing writes an empty list and does not drop the key.
    EXPECT_EQ(hub.defaults.textList("hub.hidden"), std::optional<QStringList>(QStringList{}));
    EXPECT_EQ(hub.sections(true), (QStringList{"Your team: " + Mirel::name() + " · chief of staff", "Missions: New mission, News",
                                               "Agent Directory: New agent, Ann"}));
    // Missions feature off: no missions section.
    EXPECT_EQ(hub.sections(false, false).at(1), "Reports to you: Briefs");
    // The call takes whether a section is shown, while the state keeps the hidden ones: false adds
    // the key and true removes it.
    HubSidebar::setSectionShown(hub.state, "chats", false);
    EXPECT_EQ(hub.state.hidden(), QSet<QString>{"chats"});
    HubSidebar::setSectionShown(hub.state, "chats", true);
    EXPECT_TRUE(hub.state.hidden().isEmpty());
}

// A chat of origin "board" brings the meeting room row. No brief exists, so the reports section
// must come out without a Briefs row.
TEST(HubSidebar, MeetingsWithoutBriefsShowOnlyTheMeetingRoom)
{
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    data.agent("chat");
    data.chatRun("chat", "20260309-100000-m", "Meet", "done", QString("board"));
    const auto sections = outline(HubSidebar::sections(data.store(), state, People::shared(), {false, true}));
    EXPECT_TRUE(sections.contains("Reports to you: Meeting room"));
    // Place 2 follows the team at 0 and the missions at 1, which shows even without a mission
    // because of its "New mission" row. The row's tag is a room with an empty name.
    EXPECT_EQ(HubSidebar::sections(data.store(), state, People::shared(), {false, true}).at(2).rows.first().tag,
              HubSelection::room(""));
}

TEST(HubSidebar, APersonsRoleLine)
{
    ChatData data;
    data.person("ann-1a2b", DataFolder::personObject("ann-1a2b", "Ann", {{"role", "researcher"}}));
    data.person("bo-3c4d", DataFolder::personObject("bo-3c4d", "Bo"));
    // Bo is tied to missions in two ways: as the lead of Alpha, and through the "person" of a seat
    // in Beta.
    data.mission("mission-a", QJsonObject{{"title", "Alpha"}, {"lead", "bo-3c4d"},
                                          {"satellites", QJsonArray{ChatData::satellite("x")}}});
    data.mission("mission-b", QJsonObject{{"title", "Beta"},
                                          {"satellites", QJsonArray{ChatData::satellite("bo", {{"person", "bo-3c4d"}})}}});
    // The store itself is not used; the call is made for its effect, before People is read.
    data.store();
    People& people = People::shared();
    // Ann has a role but no mission, and Bo has missions but no role, so each line shows one
    // fallback: "no mission yet" and "agent".
    EXPECT_EQ(HubSidebar::personRole(*people.person("ann-1a2b"), people), "researcher · no mission yet");
    EXPECT_EQ(HubSidebar::personRole(*people.person("bo-3c4d"), people), "agent · lead of Alpha, Beta");
}

// First follows what the list highlights as data is added, then how picking the new mission page
// treats the draft.
TEST(HubSidebar, TheBindingIsNeverEmptyAndNewMissionKeepsItsDraft)
{
    ChatData data;
    QTemporaryDir dir;
    Defaults defaults(dir.filePath("s.json"));
    HubState state(&defaults);
    // With nothing selected, the list falls back step by step: a new chat while there is no
    // assistant or no conversation, then the newest conversation. A selection that is set comes
    // before all of these.
    EXPECT_EQ(HubSidebar::listSelection(data.store(), state), HubSelection::newChat());  // no assistant
    data.agent("chat");
    EXPECT_EQ(HubSidebar::listSelection(data.store(), state), HubSelection::newChat());  // no conversation
    data.chatRun("chat", "20260309-100000-a", "Hi");
    data.chatRun("chat", "20260309-110000-b", "Later");
    EXPECT_EQ(HubSidebar::listSelection(data.store(), state), HubSelection::chat("20260309-110000-b"));
    state.setSelection(HubSelection::shelf());
    EXPECT_EQ(HubSidebar::listSelection(data.store(), state), HubSelection::shelf());

    HubSidebar::setListSelection(state, HubSelection::editMission());
    // Opening the page puts in the blank template; the draft of a fresh state has no template id.
    EXPECT_EQ(state.draft().templateId, std::optional<QString>("blank"));
    // Changes a copy and hands it back, as typing in the form would leave the draft.
    MissionDraft typed = state.draft();
    typed.title = "Typed";
    state.setDraft(typed);
    state.setGalleryTab("Watch");
    HubSidebar::setListSelection(state, HubSelection::editMission());  // again: kept
    EXPECT_EQ(state.draft().title, "Typed");
    EXPECT_EQ(state.galleryTab(), "Watch");
    // Going through another page makes the difference: picking the page already open keeps the
    // draft and the tab, while coming back to it resets both.
    HubSidebar::setListSelection(state, HubSelection::briefs());
    HubSidebar::setListSelection(state, HubSelection::editMission());  // from another page: reset
    EXPECT_EQ(state.draft().title, "");
    EXPECT_EQ(state.draft().templateId, std::optional<QString>("blank"));
    EXPECT_EQ(state.galleryTab(), "Blank");
}

// Three tries in turn: a blank name, a good name that is cancelled, and a good name with spaces
// around it. The current name must survive the first two.
TEST(HubSidebar, RenamingTheAssistantTakesATrimmedNonBlankName)
{
    FakeAlerts alerts;
    const QString before = Mirel::name();
    alerts.type("   ");
    HubSidebar::renameAssistant();
    EXPECT_EQ(Mirel::name(), before);
    ASSERT_EQ(alerts.questions().size(), 1);
    // The question is still asked before a blank answer is turned down, and it offers the current
    // name as its text.
    EXPECT_EQ(alerts.questions().first().message, "Rename " + before);
    EXPECT_EQ(alerts.questions().first().text, before);
    // Answer 1 is the cancel button and 0 the one that renames. The typed name is good, so the
    // cancel alone must stop it.
    alerts.answerWith(1);
    alerts.type("Juno");
    HubSidebar::renameAssistant();  // cancelled
    EXPECT_EQ(Mirel::name(), before);
    alerts.answerWith(0);
    alerts.type("  Juno ");
    HubSidebar::renameAssistant();
    EXPECT_EQ(Mirel::name(), "Juno");
}
