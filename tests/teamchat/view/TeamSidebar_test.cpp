// The sidebar on real data: the three list styles, clicks on rows, tiles and
// headers, the search field, the compose menu by edition, repaints limited to
// the rows that changed, and the column drawn in each style, light and dark.
#include "app/Appearance.h"
#include "hub/HubState.h"
#include "hub/view/AgentWindows.h"
#include "support/EngineRoot.h"
#include "support/FakeClock.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "support/TestHome.h"
#include "teamchat/ChatData.h"
#include "teamchat/list/TeamChatList.h"
#include "teamchat/TeamChatState.h"
#include "teamchat/view/ChatListView.h"
#include "teamchat/view/TeamSidebar.h"
#include "app/Navigation.h"
#include "shell/ShellNavigation.h"

#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using Item = TeamChatList::Item;

namespace {

// Each test builds its own Bar: ChatData writes an agent and three missions, the store is read
// from them, and the list and the sidebar are built over that store and one state. The tests then
// change the state or click, and read the rows back by id from the view's model. Nothing is shown
// on screen; where row positions or pictures matter, the sidebar is grabbed offscreen. What one
// test pins, folds or mutes stays in its own Bar's state.
struct Bar {
    Bar()
    {
        data.agent("chat");
        data.chatRun("chat", "20260310-090000", "Morning", "done", "chat").result("Morning to you.");
        data.mission("mission-news", QJsonObject{{"title", "News"}});
        data.run("mission-news", "20260310-100000", "Pull").report("pull").result("Three stories today.");
        data.mission("mission-parcels", QJsonObject{{"title", "Parcels"}});
        data.run("mission-parcels", "20260309-100000", "Pull").report("pull").result("Delivered.");
        data.mission("mission-weather", QJsonObject{{"title", "Weather"}});
        data.run("mission-weather", "20260310-110000", "Pull").report("pull").status("working");
        store = &data.store();
        // The archived set starts empty, so this toggle adds parcels; its chat then shows only
        // while the Archived section is unfolded.
        state.look().toggle(TeamChatLook::KeySet::archivedChats, ChatID::mission("mission-parcels"));
        state.look().setPins({"mirel"});
        // The open chat is what the highlight checks below expect to find selected.
        state.open(ChatID::mission("mission-news"));
        // The list comes before the sidebar, which takes a reference to it.
        list = std::make_unique<TeamChatList>(*store, state, People::shared());
        sidebar = std::make_unique<TeamSidebar>(*store, state, *list);
        sidebar->resize(330, 640);
    }
    ChatListView* view() const { return sidebar->list(); }
    QStringList ids() const
    {
        QStringList out;
        for (const Item& i : view()->model().items()) out << i.id;
        return out;
    }
    QRect rectOf(const QString& id) const
    {
        // An id that isn't listed gives row -1 and no usable rectangle, so ask only for rows that
        // the current style and folds show.
        const int row = int(ids().indexOf(id));
        return view()->visualRect(view()->model().index(row));
    }
    // The point is in the view's own coordinates and goes straight to its click handling, without
    // a mouse event.
    void click(const QPoint& at) { view()->clickAt(at); }

    // Members are built in this order and destroyed in reverse: the clock stands at noon before
    // any data is written, and the sidebar goes before the list, state and data it was given.
    FakeClock clock{QDateTime(QDate(2026, 3, 10), QTime(12, 0))};
    ChatData data;
    // Points at the store that data hands out; Bar never deletes it.
    AgentStore* store = nullptr;
    TeamChatState state;
    std::unique_ptr<TeamChatList> list;
    std::unique_ptr<TeamSidebar> sidebar;
};

}  // namespace

TEST(TeamSidebar, TheThreeStylesShowTheSameChats)
{
    Bar b;
    Render::grab(b.sidebar.get());
    // An id is the section, a bar, then the chat. The pins share one "tiles" row, so mirel is not
    // repeated under "rest", and parcels is hidden behind the folded Archived header.
    EXPECT_EQ(b.ids(), (QStringList{"tiles|mirel", "rest|mission:mission-news", "rest|mission:mission-weather",
                                    "header|Archived"}));
    b.state.look().setListStyle(TeamListStyle::sections);
    EXPECT_EQ(b.ids(), (QStringList{"header|Pinned", "Pinned|mirel", "header|Missions", "Missions|mission:mission-news",
                                    "Missions|mission:mission-weather", "header|Archived"}));
    // For this style only the style itself and the highlight are checked, not the rows.
    b.state.look().setListStyle(TeamListStyle::slack);
    EXPECT_EQ(b.view()->style(), TeamListStyle::slack);
    EXPECT_EQ(b.view()->model().selected(), ChatID::mission("mission-news"));

    // The new-chat pane hides the highlight; the thread brings it back.
    b.state.newChat();
    EXPECT_EQ(b.view()->model().selected(), std::nullopt);
    b.state.setPane(TeamChatState::Pane::thread);
    EXPECT_EQ(b.view()->model().selected(), ChatID::mission("mission-news"));
}

TEST(TeamSidebar, ClicksOpenChatsAndFoldSections)
{
    Bar b;
    b.state.look().setListStyle(TeamListStyle::sections);
    Render::grab(b.sidebar.get());
    b.click(b.rectOf("Pinned|mirel").center());
    EXPECT_EQ(b.state.selected(), ChatID::mirel());

    b.click(b.rectOf("header|Archived").center());
    // The set holds departures from a section's default. Archived starts folded, so opening it
    // adds "Archived+open"; Missions starts open, so folding it adds plain "Missions".
    EXPECT_TRUE(b.state.look().collapsed().contains("Archived+open"));
    EXPECT_TRUE(b.ids().contains("Archived|mission:mission-parcels"));
    b.click(b.rectOf("header|Missions").center());
    EXPECT_TRUE(b.state.look().collapsed().contains("Missions"));
    EXPECT_FALSE(b.ids().contains("Missions|mission:mission-news"));

    // The messages style: a tile opens its chat.
    b.state.look().setListStyle(TeamListStyle::messages);
    Render::grab(b.sidebar.get());
    // The first click left mirel selected. Opening another chat first means the tile click has
    // something to change, or the check after it would pass even if the tile did nothing.
    b.state.open(ChatID::mission("mission-news"));
    const QRect tiles = b.rectOf("tiles|mirel");
    // With a single pin, a point 40 across and 30 down falls on its tile, while the right end of
    // the same row has none.
    b.click(QPoint(tiles.left() + 40, tiles.top() + 30));
    EXPECT_EQ(b.state.selected(), ChatID::mirel());
    EXPECT_EQ(b.view()->summaryAt(QPoint(tiles.right() - 20, tiles.top() + 30)), std::nullopt);  // an empty cell
}

TEST(TeamSidebar, SearchFieldFiltersAndClears)
{
    Bar b;
    QLineEdit* field = b.sidebar->searchField();
    EXPECT_TRUE(b.sidebar->clearButton()->isHidden());
    QTest::keyClicks(field, "  STORIES ");
    // The state keeps the text as typed; only the matching ignores outer spaces and case. "
    // STORIES " thus finds the news mission through its result, "Three stories today."
    EXPECT_EQ(b.state.search(), "  STORIES ");
    EXPECT_FALSE(b.sidebar->clearButton()->isHidden());
    EXPECT_EQ(b.ids(), QStringList{"rest|mission:mission-news"});
    QTest::keyClicks(field, "zz");
    // The field now holds "  STORIES zz". Nothing matches, so a single "empty" row stands in,
    // quoting the search without its leading spaces but with the inner one kept.
    ASSERT_EQ(b.ids(), QStringList{"empty"});
    EXPECT_EQ(b.view()->model().item(0).text, "No chats match “STORIES zz”.");
    b.sidebar->clearButton()->click();
    EXPECT_EQ(b.state.search(), "");
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(b.sidebar->clearButton()->isHidden());
    // Back to the full list: the tiles row, two missions and the Archived header.
    EXPECT_EQ(b.ids().size(), 4);
}

TEST(TeamSidebar, ARefreshRepaintsOnlyTheRowsThatChanged)
{
    Bar b;
    for (TeamListStyle style : TeamListStyles::all()) {
        b.state.look().setListStyle(style);
        const QStringList before = b.ids();
        // The spies are made after the style is set, so the rows rebuilt for the new style are not
        // counted.
        QSignalSpy changed(&b.view()->model(), &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&b.view()->model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&b.view()->model(), &QAbstractItemModel::rowsRemoved);
        b.store->refresh();
        b.list->update();
        // Nothing changed in the data, so reading it again must not signal any row; a model that
        // reset or re-announced its rows would repaint the column on each refresh.
        EXPECT_EQ(changed.count() + inserted.count() + removed.count(), 0);

        // Muting one chat changes its row alone.
        b.state.look().toggle(TeamChatLook::KeySet::muted, ChatID::mission("mission-weather"));
        EXPECT_EQ(b.ids(), before);
        ASSERT_EQ(changed.count(), 1) << TeamListStyles::text(style).toStdString();
        // The first argument of dataChanged is the top-left index. Only the end of the id is
        // compared, because the section in front differs by style, as in "rest|" and "Missions|".
        EXPECT_TRUE(changed.first().first().toModelIndex().data(ChatListModel::IdRole).toString().endsWith(
            "mission:mission-weather"));
        EXPECT_EQ(inserted.count() + removed.count(), 0);
        // Unmuted again, so the next style starts from the same state.
        b.state.look().toggle(TeamChatLook::KeySet::muted, ChatID::mission("mission-weather"));
    }
}

TEST(TeamSidebar, TheComposeMenuByEdition)
{
    using C = TeamSidebar::ComposeItem;
    const QList<C> all{{"New Chat", "square.and.pencil"}, {"New Mission", "scope"}, {"New Agent", "person.badge.plus"}};
    EXPECT_EQ(TeamSidebar::composeItems(Flavor::tromble), all);
    EXPECT_EQ(TeamSidebar::composeItems(Flavor::ostrilla), all);
    // This edition offers only the first item, which is why the clicks on the other two below
    // depend on the number of actions.
    EXPECT_EQ(TeamSidebar::composeItems(Flavor::tavlin), QList<C>{all.first()});

    Bar b;
    EXPECT_EQ(b.sidebar->composeButton()->toolTip(), "New chat or new mission");
    // The caller owns the menu, so it is deleted with the test.
    std::unique_ptr<QMenu> menu(b.sidebar->composeMenu());
    const QList<QAction*> actions = menu->actions();
    ASSERT_EQ(actions.size(), TeamSidebar::composeItems(Flavor::current()).size());
    EXPECT_EQ(actions.first()->text(), "New Chat");
    // A pick left over from earlier, to show that New Chat starts with an empty form.
    b.state.form().setPicks({"person:ann"});
    actions.first()->trigger();
    EXPECT_EQ(b.state.pane(), TeamChatState::Pane::addMembers);
    EXPECT_TRUE(b.state.form().picks().isEmpty());
    if (actions.size() == 3) {
        // An edited person and the team tab are set first, so the checks show that New Agent
        // clears the one and leaves the other.
        b.state.setEditingPerson(QString("ann"));
        b.state.setTab(TeamChatState::Tab::team);
        actions[2]->trigger();
        EXPECT_EQ(b.state.pane(), TeamChatState::Pane::newAgent);
        EXPECT_EQ(b.state.tab(), TeamChatState::Tab::chats);
        EXPECT_EQ(b.state.editingPerson(), std::nullopt);
        // "New Mission" opens the hub on a new mission's form, which asks the engine
        // for its plugins; that run ends before the test does.
        EngineRoot engine;
        Navigation::install(std::make_unique<ShellNavigation>());
        actions[1]->trigger();
        // Asserted rather than expected, since the next line uses the window.
        ASSERT_NE(AgentWindows::window(), nullptr);
        EXPECT_TRUE(AgentWindows::window()->isVisible());
        EXPECT_EQ(AgentWindows::state().selection(), std::optional<HubSelection>(HubSelection::editMission()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return engine.callArgs().count(QStringList{"plugins"}) >= 1; }, 20000));
        EXPECT_TRUE(engine.waitUntilDone());
    }
}

TEST(TeamSidebar, DrawnInEachStyleLightAndDark)
{
    Bar b;
    b.data.dmRun("chat", "20260310-113000", "ann", "Lunch?").result("Yes, at one.");
    // Asking for the store again takes in the direct message just written, and the update below
    // passes it on to the list.
    b.store = &b.data.store();
    b.state.look().setPins({"mirel", "mission:mission-weather"});
    // Unfolds the archive, so its row is drawn too.
    b.state.look().setCollapsed({"Archived+open"});
    b.list->update();
    for (TeamListStyle style : TeamListStyles::all()) {
        b.state.look().setListStyle(style);
        for (bool dark : {false, true}) {
            b.sidebar->setPalette(Appearance::palette(dark));
            const QString name = "sidebar-" + TeamListStyles::text(style) + (dark ? "-dark" : "-light");
            // Nothing is compared here: the test saves one picture per style and palette, to be
            // looked at.
            Render::save(Render::grab(b.sidebar.get(), QSize(330, 640), 2), name);
        }
    }
}
