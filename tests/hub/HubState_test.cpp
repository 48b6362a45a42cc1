// The hub's state: fresh defaults, the three settings read once and written on
// every set, pointing the hub at an agent, the editor's commit rule.
#include "hub/HubState.h"
#include "platform/Defaults.h"
#include "support/TestHome.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A settings file in a temporary folder. Tests open it with more than one Defaults in turn, which
// stands for quitting and starting again.
struct Settings {
    QTemporaryDir dir;
    QString path() const { return dir.filePath("settings.json"); }
};

// A seat with just a name, enough to tell the agents of a draft apart.
MissionDraft::Satellite seat(const QString& name)
{
    MissionDraft::Satellite s;
    s.name = name;
    return s;
}

QStringList names(const QList<MissionDraft::Satellite>& list)
{
    QStringList out;
    for (const auto& s : list) out << s.name;
    return out;
}

}  // namespace

TEST(HubState, AFreshInstallStartsOnTheAssistantWithNoFilter)
{
    Settings settings;
    Defaults defaults(settings.path());
    HubState state(&defaults);
    EXPECT_FALSE(state.selection());
    EXPECT_EQ(state.status(), "active");
    EXPECT_TRUE(state.hidden().isEmpty());
    EXPECT_FALSE(state.showChart());
    EXPECT_EQ(state.galleryTab(), "Blank");
    EXPECT_TRUE(state.draft().title.isEmpty());  // a new, empty draft: the lead alone
    EXPECT_EQ(state.draft().satellites.size(), 1);
    EXPECT_FALSE(state.draft().templateId);
    // No change has been made yet, so the counter is at its start.
    EXPECT_EQ(state.tick(), 0);
    EXPECT_FALSE(state.agentEdit());
}

// Writes through one state, then opens the same file with a second one to see what was kept.
TEST(HubState, SettingsAreWrittenOnEverySetAndReadBackOnce)
{
    Settings settings;
    {
        // The block ends the first state and its Defaults before the file is opened again, so the
        // values below can come from the file alone.
        Defaults defaults(settings.path());
        HubState state(&defaults);
        // The chart switch reports through togglesChanged; status and the hidden set share
        // filterChanged.
        QSignalSpy toggles(&state, &HubState::togglesChanged);
        QSignalSpy filter(&state, &HubState::filterChanged);
        state.setShowChart(false);  // the value it has: still written, no change
        EXPECT_EQ(defaults.boolean("hub.chart"), std::optional<bool>(false));
        EXPECT_EQ(toggles.count(), 0);
        state.setShowChart(true);
        state.setStatus("whatever");  // an unknown word is kept as it is
        state.setHidden({"reports", "chats"});
        EXPECT_EQ(toggles.count(), 1);
        // One for the status and one for the hidden set.
        EXPECT_EQ(filter.count(), 2);
        state.setHidden({});
        EXPECT_EQ(defaults.textList("hub.hidden"), std::optional<QStringList>(QStringList{}));
        state.setHidden({"chats"});
    }
    Defaults again(settings.path());
    HubState state(&again);
    EXPECT_TRUE(state.showChart());
    EXPECT_EQ(state.status(), "whatever");
    EXPECT_EQ(state.hidden(), QSet<QString>{"chats"});

    // Read once: a later change of the file is not seen by this state.
    again.setText("hub.status", "archived");
    EXPECT_EQ(state.status(), "whatever");
}

// An empty list must be stored as a value, so that "nothing hidden" can be told from a setting
// never made.
TEST(HubState, AnEmptyHiddenListReadsBackEmpty)
{
    Settings settings;
    {
        Defaults defaults(settings.path());
        // The temporary state is gone at the end of the statement, leaving just the file to carry
        // the value.
        HubState(&defaults).setHidden({});
    }
    Defaults again(settings.path());
    EXPECT_TRUE(again.contains("hub.hidden"));
    EXPECT_TRUE(HubState(&again).hidden().isEmpty());
}

// The agent's last field decides: with a Mission the hub selects that mission, and without one it
// clears the selection, which stands for the assistant.
TEST(HubState, SelectPointsAtTheMissionOrTheAssistant)
{
    Settings settings;
    Defaults defaults(settings.path());
    HubState state(&defaults);
    // Starts on another page, so the first select() has something to replace.
    state.setSelection(HubSelection::editMission());
    Agent mission{"mission-news", "newspaper", "", "/x", Mission{}};
    state.select(mission);
    EXPECT_EQ(state.selection(), HubSelection::mission("mission-news"));
    state.select(Agent{"chat", "", "", "/y", std::nullopt});
    EXPECT_FALSE(state.selection());
}

TEST(HubState, SelectionEqualityTakesThePayloadIntoAccount)
{
    // No payload and an empty payload are different selections.
    EXPECT_NE(HubSelection::editMission(), HubSelection::editMission(QString("")));
    EXPECT_NE(HubSelection::editMission(), HubSelection::editMission("a"));
    EXPECT_EQ(HubSelection::room(""), HubSelection::room(""));
    EXPECT_NE(HubSelection::chat("a"), HubSelection::mission("a"));
    // The payload is the same "a", so the hashes can differ only if the kind goes into them.
    EXPECT_NE(qHash(HubSelection::chat("a")), qHash(HubSelection::mission("a")));
}

// Each call that names a team makes an invite with a new id, so asking for the same team again
// still counts as a change and opens another sheet.
TEST(HubState, EachMeetingCallIsANewInvite)
{
    Settings settings;
    Defaults defaults(settings.path());
    HubState state(&defaults);
    QSignalSpy changed(&state, &HubState::togglesChanged);
    EXPECT_FALSE(state.meetingSetup());
    state.setMeetingSetup(QString("Ops"));
    ASSERT_TRUE(state.meetingSetup());
    EXPECT_EQ(state.meetingSetup()->team, "Ops");
    const QUuid first = state.meetingSetup()->id;
    EXPECT_FALSE(first.isNull());
    // The same team again is another sheet.
    state.setMeetingSetup(QString("Ops"));
    EXPECT_NE(state.meetingSetup()->id, first);
    const MeetingInvite invite = *state.meetingSetup();
    // Handing back the invite itself keeps its id, so it equals the current one.
    state.setMeetingSetup(invite);  // no change, no signal
    EXPECT_EQ(changed.count(), 2);
    // An empty optional closes the sheet, but a null QString is still a name: it opens an invite
    // with an empty team.
    state.setMeetingSetup(std::optional<QString>());
    EXPECT_FALSE(state.meetingSetup());
    state.setMeetingSetup(QString());
    EXPECT_EQ(state.meetingSetup()->team, "");
    state.setMeetingSetup(std::nullopt);
    EXPECT_FALSE(state.meetingSetup());
    // The two calls for Ops, the empty optional, the null string and the final nullopt make 5;
    // setting the same invite adds none.
    EXPECT_EQ(changed.count(), 5);
}

// Comparing addresses shows that both calls return the same object, not two equal ones.
TEST(HubState, TheSharedStateIsOneForTheProcess)
{
    EXPECT_EQ(&AgentWindows::state(), &AgentWindows::state());
}

TEST(HubCommit, TheEditorsResultChangesTheAgentsByIndex)
{
    // Index and result together choose the action: an index alone removes, both replace, a result
    // alone adds at the end, and neither leaves the list as it is.
    const struct {
        std::optional<int> index;
        std::optional<QString> result;
        QStringList after;
    } table[] = {
        {1, std::nullopt, {"lead", "c"}},        // removes agent 2
        {1, QString("x"), {"lead", "x", "c"}},   // replaces it
        {std::nullopt, QString("x"), {"lead", "b", "c", "x"}},  // adds
        {std::nullopt, std::nullopt, {"lead", "b", "c"}},       // nothing
        {7, std::nullopt, {"lead", "b", "c"}},   // an index past the end changes nothing
    };
    for (const auto& row : table) {
        // Each row gets a new list, since apply() changes it in place. The lead is at 0, so index
        // 1 is "b" and index 7 lies past the last seat at 2.
        QList<MissionDraft::Satellite> list{seat("lead"), seat("b"), seat("c")};
        HubCommit::apply(list, row.index, row.result ? std::optional(seat(*row.result)) : std::nullopt);
        EXPECT_EQ(names(list), row.after);
    }
}
