// The new-group pane's core: its member rows and count, and create() starting a
// meeting on the stand-in engine, refused within the minute.
#include "app/Mirel.h"
#include "platform/Defaults.h"
#include "profiles/NameGroup.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"

#include <QTest>
#include <gtest/gtest.h>

namespace {

// A row without a detail still ends in the separator, so Solo comes out as "Solo | ", with the
// trailing space the expected lists have.
QStringList rows(const QList<NameGroup::Row>& list)
{
    QStringList out;
    for (const NameGroup::Row& r : list) out << r.title + " | " + r.detail;
    return out;
}

// Sets up two agents and two missions. News has a kind but no role and Ops a role but no kind, so
// the detail "Task" can only come from the kind and "Editor" only from the role.
void layOutNameGroup(ChatData& data)
{
    data.agent("chat");
    data.agent("solo");
    data.mission("news", QJsonObject{{"title", "News"}, {"kind", "task"}});
    data.mission("ops", QJsonObject{{"title", "Ops"}, {"role", "Editor"}});
}

}  // namespace

TEST(NameGroup, MembersAreTheFoundPicksButEveryPickCounts)
{
    ChatData data;
    layOutNameGroup(data);
    AgentStore& store = data.store();
    // "gone" is in no folder of the fixture. It is left out of the rows, while the found picks
    // keep the order they were picked in.
    const QStringList picks{"chat", "news", "gone", "ops", "solo"};
    EXPECT_EQ(rows(NameGroup::members(picks, store)),
              (QStringList{Mirel::name() + " | ", "News | Task", "Ops | Editor", "Solo | "}));
    EXPECT_EQ(NameGroup::chair(), (NameGroup::Row{TeamAvatar::mirel(), Mirel::name(), "in the chair"}));
    // The heading adds two to the number of picks without looking them up: five picks, "gone"
    // among them, give 5 + 2 = 7, though only four rows were listed.
    EXPECT_EQ(NameGroup::heading(picks), "7 MEMBERS");
    EXPECT_EQ(NameGroup::heading({"news", "ops"}), "4 MEMBERS");
    EXPECT_EQ(NameGroup::placeholder({"news", "gone", "ops"}, store), "News, Ops");
    EXPECT_EQ(NameGroup::placeholder({"gone"}, store), "");
    EXPECT_EQ(NameGroup::caption(), Mirel::name() + " chairs it and keeps it on this. Leave it empty and " + Mirel::name()
                                        + " picks what most needs you.");
}

TEST(NameGroup, CreateStartsOneMeetingAndIsRefusedWithinTheMinute)
{
    // The one-minute rule is tested by stepping this clock, so no real waiting is needed.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(9, 0), Qt::LocalTime)};
    EngineRoot root;
    // This setting is what reaches the engine as "--model m1" in both calls below.
    Defaults::shared().setText("model.agents", "m1");
    ChatData data;
    layOutNameGroup(data);
    AgentStore& store = data.store();
    // The scripted id is what the selected meeting's value must start with once the engine has
    // answered.
    root.script("board", QJsonObject{{"id", "20260310-090000"}});
    TeamChatState& state = TeamChat::state();
    state.newChat();

    // Nothing without picks.
    EXPECT_FALSE(NameGroup::canCreate(state));
    // Calling create directly, past the disabled button, must do nothing either.
    NameGroup::create(store, state);
    EXPECT_FALSE(state.form().creating());

    state.form().setPicks({"news", "ops"});
    // The engine gets this trimmed, while the form keeps the text as typed.
    state.form().setGroupTopic("  budget  ");
    // A problem left from an earlier try must be gone as soon as a new start is accepted.
    state.form().setGroupError(QString("old problem"));
    EXPECT_TRUE(NameGroup::canCreate(state));
    EXPECT_EQ(NameGroup::createLabel(state), "Create");
    NameGroup::create(store, state);
    EXPECT_TRUE(state.form().creating());
    EXPECT_EQ(state.form().groupError(), std::nullopt);
    EXPECT_EQ(NameGroup::createLabel(state), "Creating…");
    EXPECT_FALSE(NameGroup::canCreate(state));
    NameGroup::create(store, state);  // Return while starting: nothing more

    // The start finishes through the event loop, so events have to run until creating falls back
    // to false. The 20 seconds are a limit, not a delay.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.form().creating(); }, 20000));
    ASSERT_EQ(root.callArgs().size(), 1);
    EXPECT_EQ(root.callArgs().first(), (QStringList{"board", "--with", "news,ops", "--agenda", "budget", "--model", "m1"}));
    ASSERT_TRUE(state.selected());
    EXPECT_EQ(state.selected()->kind, ChatID::Kind::meeting);
    EXPECT_TRUE(state.selected()->value.startsWith("20260310-090000"));
    EXPECT_EQ(state.pane(), TeamChatState::Pane::thread);
    EXPECT_EQ(state.form().picks(), (QStringList{"news", "ops"}));  // not cleared
    EXPECT_EQ(state.form().groupTopic(), "  budget  ");

    // 59 s later: refused at once, with the problem shown and nothing started.
    clock.advance(59);
    // The picks are still in the form, so this refusal comes from the time alone.
    NameGroup::create(store, state);
    EXPECT_FALSE(state.form().creating());
    EXPECT_EQ(state.form().groupError(), QString("A meeting is already going. Try again in a minute."));
    EXPECT_EQ(TestHome::readLog().count(" meeting: skipped, one is already running\n"), 1);

    // A minute on: blank agenda means no --agenda; unknown names still go to the engine.
    clock.advance(2);
    // 59 + 2 = 61 seconds have now passed, so the minute is over.
    state.form().setPicks({"news", "gone"});
    state.form().setGroupTopic(" \n\t");
    NameGroup::create(store, state);
    EXPECT_EQ(state.form().groupError(), std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !state.form().creating(); }, 20000));
    // One call from the first start and one from this; the refused try in between added none.
    ASSERT_EQ(root.callArgs().size(), 2);
    EXPECT_EQ(root.callArgs().last(), (QStringList{"board", "--with", "news,gone", "--model", "m1"}));
    EXPECT_TRUE(root.waitUntilDone());
}
