// The new-group pane on a real widget: Create's label and state, the member
// heading and rows, the back button and Return in an empty pane.
#include "profiles/view/PillStyle.h"
#include "profiles/view/ProblemLine.h"
#include "profiles/view/TeamNameGroup.h"
#include "app/Mirel.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/TeamChat.h"
#include "teamchat/TeamChatState.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

// Drives the new-group pane through the shared chat state and reads back what the pane shows. The
// test writes to the form or clicks a widget and checks the result on the next line, without
// turning the event loop, so the pane has to follow the state within the same call. newChat() runs
// before the pane is built, so the checks start from a form with no picks.
TEST(TeamNameGroup, ShowsTheMembersAndFollowsTheState)
{
    ChatData data;
    data.agent("chat");
    data.mission("news", QJsonObject{{"title", "News"}, {"kind", "watch"}});
    data.mission("ops", QJsonObject{{"title", "Ops"}, {"role", "Editor"}});
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    state.newChat();
    state.setPane(TeamChatState::Pane::nameGroup);
    TeamNameGroup pane(store, state);

    // Nothing picked: Create is off and Return does nothing.
    EXPECT_FALSE(pane.createButton()->isEnabled());
    QTest::keyClick(pane.agenda(), Qt::Key_Return);
    EXPECT_FALSE(state.form().creating());
    // The heading counts two more than the picks: none gives 2, and the two missions below give 4.
    EXPECT_EQ(pane.heading()->text(), "2 MEMBERS");

    state.form().setPicks({"news", "ops"});
    EXPECT_TRUE(pane.createButton()->isEnabled());
    EXPECT_EQ(pane.createButton()->text(), "Create");
    EXPECT_EQ(pane.heading()->text(), "4 MEMBERS");
    // The chair has a row of its own, so two picks give three rows under a heading of four.
    EXPECT_EQ(pane.shownRows(), (QStringList{Mirel::name() + " | in the chair", "News | Watch", "Ops | Editor"}));
    EXPECT_EQ(pane.agenda()->placeholderText(), "News, Ops");
    QTest::keyClicks(pane.agenda(), "budget");
    EXPECT_EQ(state.form().groupTopic(), "budget");

    state.form().setCreating(true);
    EXPECT_EQ(pane.createButton()->text(), "Creating…");
    EXPECT_FALSE(pane.createButton()->isEnabled());
    state.form().setCreating(false);
    state.form().setGroupError(QString("A meeting is already going. Try again in a minute."));
    // The pane itself is never shown, so isVisible() would be false here whatever the problem
    // line's own state; isVisibleTo() asks about the line relative to the pane.
    EXPECT_TRUE(pane.problem()->isVisibleTo(&pane));
    EXPECT_EQ(pane.problem()->text(), "A meeting is already going. Try again in a minute.");
    Render::save(Render::grab(&pane, QSize(700, 600)), "TeamNameGroup");

    pane.backButton()->click();
    EXPECT_EQ(state.pane(), TeamChatState::Pane::addMembers);
    EXPECT_EQ(pane.backButton()->toolTip(), "Back");
}
