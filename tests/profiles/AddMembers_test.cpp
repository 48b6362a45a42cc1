// The new-chat pane's core over a real data folder: the list's order, the best
// match, picking, the two-press Delete, and what a send starts on the stand-in engine.
#include "platform/Defaults.h"
#include "profiles/AddMembers.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "teamchat/ChatData.h"
#include "teamchat/chats/Contacts.h"
#include "teamchat/chats/GroupRoster.h"
#include "teamchat/sending/GroupTurns.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"

#include <QTest>
#include <gtest/gtest.h>

using Pane = TeamChatState::Pane;

namespace {

QJsonObject mission(const QString& title, const QJsonObject& extra = {})
{
    QJsonObject o{{"title", title}};
    for (auto it = extra.begin(); it != extra.end(); ++it) o.insert(it.key(), it.value());
    return o;
}

// Two missions, one archived before the store read it and one after, and people.
void layOut(ChatData& data)
{
    data.agent("chat");
    data.person("bea", DataFolder::personObject("bea", "Bea"));
    data.person("kai", DataFolder::personObject("kai", "Kai"));
    data.person("bo", DataFolder::personObject("bo", "Bo", {{"role", "Researcher"}, {"sources", QJsonObject{{"hn", "agents"}}}}));
    data.person("cy", DataFolder::personObject("cy", "cy"));
    data.mission("mission-b", mission("Beta", {{"lead", "gone"},
                                               {"satellites", QJsonArray{ChatData::satellite("scout"),
                                                                         ChatData::satellite("pen", {{"person", "cy"}})}}}));
    data.mission("mission-a", mission("alpha", {{"lead", "x"}, {"kind", "heartbeat"}, {"sources", QJsonObject{{"hn", "ai"}}}}));
    data.mission("mission-old", mission("Old", {{"lead", "y"}})).agentFile("mission-old", "archived", "");
    data.mission("mission-late", mission("Late", {{"lead", "z"}, {"satellites", QJsonArray{ChatData::satellite("owl")}}}));
}

QStringList ids(const QList<TeamContact>& contacts)
{
    QStringList out;
    for (const TeamContact& c : contacts) out << c.id;
    return out;
}

// The list as the pane draws it: "#<mission>" for a heading, "#people" for "Not on a mission".
QStringList shown(const AddMembers::Listing& l)
{
    QStringList out = ids(l.assistant);
    for (const AddMembers::Section& s : l.sections) out << "#" + s.mission.name << ids(s.seats);
    if (!l.people.isEmpty()) out << "#people" << ids(l.people);
    return out;
}

}  // namespace

TEST(AddMembers, ListsTheAssistantThenUnarchivedMissionsByTitleThenPeople)
{
    ChatData data;
    layOut(data);
    AgentStore& store = data.store();
    // Archived after the store last read the folder: still left out, seats and all.
    data.agentFile("mission-late", "archived", "");
    ASSERT_TRUE(std::any_of(store.allMissions().begin(), store.allMissions().end(),
                            [](const Agent& a) { return a.name == "mission-late"; }));
    const QList<TeamContact> contacts = Contacts::contacts(store);

    const AddMembers::Listing all = AddMembers::list(contacts, store.allMissions(), "", {});
    EXPECT_EQ(shown(all), (QStringList{"mirel", "#mission-a", "mission-a", "#mission-b", "mission-b", "mission-b/scout",
                                       "mission-b/pen", "#people", "person:bea", "person:bo", "person:kai"}));
    EXPECT_EQ(ids(all.candidates), QStringList(shown(all).filter(QRegularExpression("^[^#]"))));
    EXPECT_FALSE(all.best);

    // Picked contacts stay listed but are no longer candidates.
    const AddMembers::Listing picked = AddMembers::list(contacts, store.allMissions(), "", {"mission-b/scout", "mirel"});
    EXPECT_EQ(shown(picked), shown(all));
    EXPECT_EQ(ids(picked.candidates), (QStringList{"mission-a", "mission-b", "mission-b/pen", "person:bea", "person:bo", "person:kai"}));

    // A mission whose seats all miss the search has no heading.
    const AddMembers::Listing researcher = AddMembers::list(contacts, store.allMissions(), "research", {});
    EXPECT_EQ(shown(researcher), (QStringList{"#people", "person:bo"}));
}

TEST(AddMembers, BestMatchPrefersAShortNamePrefixThenANameThenTheFirstCandidate)
{
    ChatData data;
    layOut(data);
    AgentStore& store = data.store();
    const QList<TeamContact> contacts = Contacts::contacts(store);
    struct Case {
        const char* search;
        QStringList picks;
        QString query;
        std::optional<QString> best;
    };
    const QList<Case> cases{
        {"", {}, "", std::nullopt},
        {" \theart \t", {}, "heart", "mission-a"},            // spaces and tabs around a word
        {"be", {}, "be", "person:bea"},                       // a prefix beats earlier names that contain it
        {"be", {"person:bea"}, "be", "mission-a"},            // …and a picked one is never the best: "heartBEat"
        {"ai", {}, "ai", "person:kai"},                       // a name that contains it beats an earlier detail
        {"web", {}, "web", "mission-b/scout"},                // details only: the first candidate
        {"web", {"mission-b/scout", "mission-b/pen", "mission-late/owl"}, "web", std::nullopt},  // all picked
        {"zzz", {}, "zzz", std::nullopt},
    };
    for (const Case& c : cases) {
        const AddMembers::Listing l = AddMembers::list(contacts, store.allMissions(), c.search, c.picks);
        EXPECT_EQ(l.query, c.query) << c.search;
        EXPECT_EQ(l.best ? std::optional(l.best->id) : std::nullopt, c.best) << c.search;
    }
    EXPECT_EQ(AddMembers::noMatch("zzz"), "No one matches “zzz”.");
    EXPECT_TRUE(AddMembers::list(contacts, store.allMissions(), "zzz", {}).matches.isEmpty());
}

TEST(AddMembers, PickingChipsAndTheTwoPressDelete)
{
    TeamChatState state;
    state.newChat();

    // Return picks the best match and clears the search; without one it does nothing.
    AddMembers::Listing l;
    state.form().setPickSearch("sc");
    AddMembers::submit(l, state);
    EXPECT_EQ(state.form().picks(), QStringList());
    EXPECT_EQ(state.form().pickSearch(), "sc");
    l.best = TeamContact{"mission-b/scout", "scout", {}, {}, QString("scout")};
    AddMembers::submit(l, state);
    EXPECT_EQ(state.form().picks(), QStringList{"mission-b/scout"});
    EXPECT_EQ(state.form().pickSearch(), "");

    // A row's click: picking clears the search, unpicking keeps it.
    // A search text that changes drops a selected chip; one that stays keeps it.
    state.form().setPickSearch("x");
    state.form().setChipPicked(QString("mission-b/scout"));
    AddMembers::toggle("person:bo", state);
    EXPECT_EQ(state.form().picks(), (QStringList{"mission-b/scout", "person:bo"}));
    EXPECT_EQ(state.form().pickSearch(), "");
    EXPECT_EQ(state.form().chipPicked(), std::nullopt);
    state.form().setPickSearch("y");
    state.form().setChipPicked(QString("person:bo"));
    AddMembers::toggle("mission-b/scout", state);
    EXPECT_EQ(state.form().picks(), QStringList{"person:bo"});
    EXPECT_EQ(state.form().pickSearch(), "y");
    EXPECT_EQ(state.form().chipPicked(), QString("person:bo"));
    // Chips are labelled by the contact's name, else by the raw id.
    EXPECT_EQ(AddMembers::chips({"person:bo", "gone"}, {TeamContact{"person:bo", "Bo", {}, {}, {}}}),
              (QList<AddMembers::Chip>{{"person:bo", "Bo"}, {"gone", "gone"}}));

    // Delete, another key, Delete, Delete.
    state.form().setPickSearch("");
    state.form().setPicks({"a", "b"});
    state.form().setToFocused(true);
    struct Step {
        bool isDelete;
        bool consumed;
        QStringList picks;
        std::optional<QString> chipPicked;
    };
    const QList<Step> steps{
        {true, true, {"a", "b"}, QString("b")},
        {false, false, {"a", "b"}, std::nullopt},
        {true, true, {"a", "b"}, QString("b")},
        {true, true, {"a"}, std::nullopt},
        {true, true, {"a"}, QString("a")},
    };
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(AddMembers::keyDown(steps[i].isDelete, state), steps[i].consumed) << i;
        EXPECT_EQ(state.form().picks(), steps[i].picks) << i;
        EXPECT_EQ(state.form().chipPicked(), steps[i].chipPicked) << i;
    }
    // Delete passes through untouched with text in the field, without focus, on another pane.
    const struct { const char* name; std::function<void()> set; } passes[] = {
        {"text", [&] { state.form().setPickSearch("q"); }},
        {"unfocused", [&] { state.form().setPickSearch(""); state.form().setToFocused(false); }},
        {"another pane", [&] { state.form().setToFocused(true); state.setPane(Pane::thread); }},
    };
    for (const auto& p : passes) {
        p.set();
        EXPECT_FALSE(AddMembers::keyDown(true, state)) << p.name;
        EXPECT_EQ(state.form().picks(), QStringList{"a"}) << p.name;
        EXPECT_EQ(state.form().chipPicked(), QString("a")) << p.name;
    }
    AddMembers::removeChip("a", state);
    EXPECT_EQ(state.form().picks(), QStringList());
}

TEST(AddMembers, SendStartsTheAssistantFreshAOneToOneChatOrAGroup)
{
    FakeClock clock{*Time::parseRunStamp("20260310-120000")};
    EngineRoot root;
    Defaults::shared().setText("model.chat", "sonnet");
    Defaults::shared().setText("model.agents", "opus");
    ChatData data;
    layOut(data);
    // A recent conversation with the assistant that a plain message would follow.
    data.chatRun("chat", "20260310-100000", "earlier", "done", "chat").sessionID("s1").result("Sure.");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    root.script("run", QJsonObject{{"status", "working"}, {"folder", false}});

    struct Case {
        const char* name;
        QStringList picks;
        AddMembers::Started started;
        QStringList args;  // the engine call's first arguments; none for a group's
    };
    const QList<Case> cases{
        {"the assistant alone: a new conversation", {"mirel"}, AddMembers::Started::assistant, {"run", "chat", "Hi there"}},
        {"one contact", {"person:bo"}, AddMembers::Started::dm, {"run", "person-bo", "Hi there", "--person", "bo"}},
        {"a group, unknown ids skipped", {"person:bo", "gone", "mission-b/scout"}, AddMembers::Started::group, {}},
    };
    int calls = 0;
    QString groupID;
    for (const Case& c : cases) {
        state.newChat();
        state.form().setPicks(c.picks);
        state.form().setNewMessage("  Hi there \n");
        EXPECT_TRUE(AddMembers::canSend(state));
        EXPECT_EQ(AddMembers::send(store, state), c.started) << c.name;
        EXPECT_EQ(state.form().newMessage(), "") << c.name;
        EXPECT_EQ(state.form().picks(), c.picks) << c.name;  // picks stay
        // The assistant's chat opens at once; the others when the engine answers.
        if (c.started == AddMembers::Started::assistant) {
            EXPECT_EQ(state.selected(), ChatID::mirel());
        }
        // A group is new from the send until the engine answers its first member, which
        // may come at any time after: look at it before waiting for the engine.
        if (c.started == AddMembers::Started::group) {
            ASSERT_EQ(GroupTurns::fresh().size(), 1);
            groupID = GroupTurns::fresh().keys().first();
            EXPECT_NE(state.selected(), ChatID::dm(groupID));
        }
        ++calls;
        ASSERT_TRUE(QTest::qWaitFor([&] { return root.calls().size() >= calls; }, 20000)) << c.name;
        if (!c.args.isEmpty()) {
            EXPECT_EQ(root.callArgs().value(calls - 1).mid(0, c.args.size()), c.args) << c.name;
        }
        clock.advance(11);
    }
    EXPECT_EQ(GroupRoster::roster(groupID), (QStringList{"person:bo", "mission-b/scout"}));

    ASSERT_TRUE(root.waitUntilDone());
    const qsizetype before = root.calls().size();
    // Nothing is sent for blank text, without picks, or while a meeting is being made.
    const struct { const char* name; QStringList picks; QString text; bool creating; } refused[] = {
        {"spaces and newlines", {"mirel"}, " \n\t ", false},
        {"no picks", {}, "Hi", false},
        {"creating", {"mirel"}, "Hi", true},
    };
    for (const auto& r : refused) {
        state.newChat();
        state.form().setPicks(r.picks);
        state.form().setNewMessage(r.text);
        state.form().setCreating(r.creating);
        EXPECT_FALSE(AddMembers::canSend(state)) << r.name;
        EXPECT_EQ(AddMembers::send(store, state), AddMembers::Started::nothing) << r.name;
        EXPECT_EQ(state.form().newMessage(), r.text) << r.name;
    }
    EXPECT_TRUE(root.waitUntilDone());
    EXPECT_EQ(root.calls().size(), before);
}
