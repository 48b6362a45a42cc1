// The history window's menus as data: their entries, and what choosing them does.
#include "HistoryFixtures.h"
#include "history/HistoryMenus.h"
#include "history/HistoryModel.h"
#include "platform/Defaults.h"
#include "support/EngineRoot.h"
#include "support/FakeAlerts.h"
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

using namespace HistoryFixtures;

namespace {

// Searches depth first, so an entry's own title is tried before its submenu and the first match in
// menu order wins. The filter menu has "Same as the Claude app" under both Group by and Sort by,
// and this finds the one under Group by. The result points into the list passed in, so the list
// must outlive it; a menu built inside the call lasts until the end of that statement.
const HistoryMenuItem* find(const QList<HistoryMenuItem>& items, const QString& title)
{
    for (const HistoryMenuItem& item : items) {
        if (item.title == title) return &item;
        if (const HistoryMenuItem* deeper = find(item.items, title)) return deeper;
    }
    return nullptr;
}

// Runs an entry's action by title, wherever it is nested. The assertions leave this helper and not
// the calling test, so after a failed lookup the test goes on and its later expectations fail too.
// The enabled flag is not looked at: a disabled entry would run as well.
void choose(const QList<HistoryMenuItem>& items, const QString& title)
{
    const HistoryMenuItem* item = find(items, title);
    ASSERT_TRUE(item) << title.toStdString();
    ASSERT_TRUE(item->run) << title.toStdString();
    item->run();
}

}  // namespace

TEST(HistoryMenus, SessionRowMenusWithAndWithoutDeveloperTools)
{
    HistoryModel m;
    const HistorySession s = session("s1");
    const QString tail = "-, Open in Claude";
    const QString dev = "-, Open in Claude, -, New Claude session in this folder, Copy session ID, "
                        "Show transcript in File Manager, Resume in Terminal";
    // Between these two calls both flags change, which swaps Pin for Unpin and adds the four
    // developer entries. With no folders yet, the submenu holds New Folder… alone, without a
    // separator.
    EXPECT_EQ(menuTitles(HistoryMenus::sessionRow(m, s, false, false)).join(", "),
              "Pin session, Move to Folder [New Folder…], " + tail);
    EXPECT_EQ(menuTitles(HistoryMenus::sessionRow(m, s, true, true)).join(", "),
              "Unpin session, Move to Folder [New Folder…], " + dev);

    const QString a = m.newFolder("A");
    m.newFolder("B");
    m.move({"s1"}, a);
    const auto menu = HistoryMenus::sessionRow(m, s, false, false);
    EXPECT_EQ(menuTitles(menu).join(", "), "Pin session, Move to Folder [A, B, -, New Folder…], Remove from Folder, " + tail);
    // The session is already in A, so A stays listed but cannot be chosen.
    EXPECT_FALSE(find(menu, "A")->enabled);
    EXPECT_TRUE(find(menu, "B")->enabled);
    // B was made second, so it is at index 1. It is collapsed first so that the move has something
    // to open: afterwards the collapsed set must be empty.
    m.setCollapsed({m.folders()[1].id});
    choose(menu, "B");
    EXPECT_EQ(m.folder(s)->name, "B");
    EXPECT_TRUE(m.collapsed().isEmpty());
    // The menu is built again because the session now sits in B, not in A as when the first menu
    // was made.
    choose(HistoryMenus::sessionRow(m, s, false, false), "Remove from Folder");
    EXPECT_EQ(m.folder(s), std::nullopt);
    choose(HistoryMenus::sessionRow(m, s, false, false), "Pin session");
    EXPECT_EQ(m.pinnedSessions(), QStringList{"s1"});
}

TEST(HistoryMenus, NewFolderFromARowMakesTheFolderAndMovesTheSession)
{
    FakeAlerts alerts;
    HistoryModel m;
    const HistorySession s = session("s1");
    // The answer is the index of the button in the order checked below: 0 is Create, 1 is Cancel.
    // Cancelling must leave no folder behind.
    alerts.answerWith(1);  // Cancel
    choose(HistoryMenus::sessionRow(m, s, false, false), "New Folder…");
    EXPECT_TRUE(m.folders().isEmpty());
    alerts.answerWith(0);
    // The typed name has spaces around it, and the folder is expected as "Plans", so the name is
    // trimmed before it is stored.
    alerts.type("  Plans  ");
    choose(HistoryMenus::sessionRow(m, s, false, false), "New Folder…");
    ASSERT_EQ(m.folders().size(), 1);
    EXPECT_EQ(m.folders()[0].name, "Plans");
    EXPECT_EQ(m.folder(s)->name, "Plans");
    EXPECT_EQ(alerts.questions().last().message, "New Folder");
    // The recorded text is what the question offered at first, not what was typed: here "New
    // Folder", although the folder became "Plans".
    EXPECT_EQ(alerts.questions().last().text, "New Folder");
    EXPECT_EQ(alerts.questions().last().buttons, QStringList({"Create", "Cancel"}));
}

TEST(HistoryMenus, FolderHeaderMenu)
{
    FakeAlerts alerts;
    HistoryModel m;
    m.newFolder("Old");
    // A copy, so it still says "Old" after the model has renamed its own folder.
    const HistoryFolder folder = m.folders()[0];
    const auto menu = HistoryMenus::folderHeader(m, folder);
    EXPECT_EQ(menuTitles(menu), QStringList({"Rename Folder", "Delete Folder", "-", "New Folder"}));
    EXPECT_EQ(find(menu, "Delete Folder")->tooltip, "The sessions go back to the list");
    // No button is set in this test, and the rename still goes through, so the fake's default
    // answer confirms.
    alerts.type("New name");
    choose(menu, "Rename Folder");
    // A rename offers the current name for editing, where a new folder offers "New Folder".
    EXPECT_EQ(alerts.questions().last().text, "Old");
    EXPECT_EQ(alerts.questions().last().buttons, QStringList({"Rename", "Cancel"}));
    EXPECT_EQ(m.folders()[0].name, "New name");
    choose(menu, "New Folder");
    EXPECT_EQ(m.folders().size(), 2);
    // Uses a menu made from the model's present record, since the folder has been renamed since
    // the first menu. Two folders go down to one.
    choose(HistoryMenus::folderHeader(m, m.folders()[0]), "Delete Folder");
    EXPECT_EQ(m.folders().size(), 1);
}

TEST(HistoryMenus, TurnRowAndPinnedAnswerMenus)
{
    EngineRoot engine;
    engine.script("history", QJsonObject{{"stdout", text(QJsonArray{sessionJson("a")})}});
    engine.script("session", QJsonObject{{"stdout", text(QJsonArray{turnJson("one")})}});
    HistoryModel m;
    // Decoded from the same JSON that the engine will print, so it stands for the turn the model
    // loads later.
    const HistoryTurn turn = *HistoryTurn::decode(Json::compact(turnJson("one")));
    // Without a session there are no session actions.
    EXPECT_EQ(menuTitles(HistoryMenus::turnRow(m, turn, false, true)), QStringList({"Pin this prompt and answer"}));
    // Loading selects session "a", and that is what adds the separator and Open in Claude to the
    // next menu.
    m.load();
    settle(m);
    EXPECT_EQ(menuTitles(HistoryMenus::turnRow(m, turn, false, false)),
              QStringList({"Pin this prompt and answer", "-", "Open in Claude"}));
    choose(HistoryMenus::turnRow(m, turn, false, false), "Pin this prompt and answer");
    EXPECT_TRUE(m.isPinned(turn));
    choose(HistoryMenus::turnRow(m, turn, true, false), "Unpin");
    EXPECT_FALSE(m.isPinned(turn));
    // Pinned once more, directly through the model, so that there is a stored pin to build the
    // pinned answer's menu from.
    m.togglePin(turn);
    const auto pinMenu = HistoryMenus::pinnedAnswer(m, m.pinnedTurns()[0]);
    EXPECT_EQ(menuTitles(pinMenu), QStringList({"Unpin"}));
    choose(pinMenu, "Unpin");
    EXPECT_TRUE(m.pinnedTurns().isEmpty());
}

TEST(HistoryMenus, TheFilterMenuAndClearFilters)
{
    HistoryModel m;
    EXPECT_EQ(menuTitles(HistoryMenus::filter(m)).join(", "),
              "Status, Active, Archived, All, -, Group by [Same as the Claude app, -, Date, Folder, None], "
              "Sort by [Same as the Claude app, -, Recent, Name], Not in the Claude app, -, Clear filters");
    // A fresh model has the status "active", so that entry starts out checked, and the default
    // status does not count as filtering.
    EXPECT_EQ(find(HistoryMenus::filter(m), "Active")->checked, true);
    EXPECT_FALSE(m.lists().filtered());
    choose(HistoryMenus::filter(m), "All");
    choose(HistoryMenus::filter(m), "Not in the Claude app");
    // Titles and stored values differ: Folder is kept as "project" and Name as "alpha", as the
    // checks below show.
    choose(HistoryMenus::filter(m), "Folder");
    choose(HistoryMenus::filter(m), "Name");
    EXPECT_EQ(m.status(), "all");
    EXPECT_TRUE(m.notInApp());
    EXPECT_EQ(m.groupBy(), "project");
    EXPECT_EQ(m.sortBy(), "alpha");
    EXPECT_TRUE(m.lists().filtered());
    // Built after the four choices so that its check marks show the new state.
    const auto menu = HistoryMenus::filter(m);
    EXPECT_EQ(find(menu, "Active")->checked, false);
    EXPECT_EQ(find(menu, "All")->checked, true);
    EXPECT_EQ(find(menu, "Not in the Claude app")->checked, true);
    EXPECT_EQ(find(find(menu, "Group by")->items, "Folder")->checked, true);
    // Clearing also puts grouping and sorting back to "app", not just the status and the switch.
    choose(menu, "Clear filters");
    EXPECT_EQ(m.status(), "active");
    EXPECT_FALSE(m.notInApp());
    EXPECT_EQ(m.groupBy(), "app");
    EXPECT_EQ(m.sortBy(), "app");
    EXPECT_FALSE(m.lists().filtered());
    // The cleared values are written out as defaults rather than their keys being removed.
    EXPECT_EQ(Defaults::shared().text("history.status"), QString("active"));
    EXPECT_EQ(Defaults::shared().boolean("history.notInApp"), false);
}
