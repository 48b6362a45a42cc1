/*
 * Checks how a list of menu rows becomes the actions of a real QMenu. Each test applies one list
 * and then a second to the same view. With the same ids the overlay's action is kept and updated,
 * so a pointer to it stays good; with a row added, the menu shows the new list in its order.
 */
#include "shell/MenuContentView.h"

#include "support/QtPrinting.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <gtest/gtest.h>

using MenuContent::Kind;
using MenuContent::Row;

namespace {

// Ids and their order are the same on every call; only states and one title differ, so a second
// apply can work in place.
QList<Row> rows(bool overlay, const QString& agentTitle, int* flips)
{
    Row talk{"overlay", Kind::toggle, "Show overlay", {}, true, true, overlay, [flips] { ++*flips; }, {}};
    Row hidden{"permissions", Kind::button, "Permissions…", {}, true, !overlay, false, {}, {}};
    Row agent{"open:chat", Kind::button, "Open " + agentTitle + "…", {}, true, true, false, {}, {}};
    Row text{"lens:brief", Kind::text, ";b  Keep it short", {}, true, true, false, {}, {}};
    Row quit{"quit", Kind::button, "Quit Vesk", "Ctrl+Q", true, true, false, {}, {}};
    return {talk, hidden, agent, text, quit};
}

}  // namespace

TEST(MenuContentView, ChangedRowsUpdateTheirActionsInPlace)
{
    QMenu menu;
    MenuContentView view(&menu);
    int flips = 0;
    view.apply(rows(false, "Mirel", &flips));
    QPointer<QAction> overlay = view.action("overlay");
    ASSERT_TRUE(overlay);
    EXPECT_TRUE(overlay->isCheckable());
    EXPECT_FALSE(overlay->isChecked());
    EXPECT_TRUE(view.action("permissions")->isVisible());
    // The row itself says enabled; its kind, text, is what makes the action one that cannot be
    // clicked.
    EXPECT_FALSE(view.action("lens:brief")->isEnabled());
    EXPECT_EQ(view.action("quit")->shortcut(), QKeySequence("Ctrl+Q"));

    view.apply(rows(true, "Nova", &flips));
    EXPECT_EQ(view.action("overlay"), overlay.data());  // the same action, updated
    EXPECT_TRUE(overlay->isChecked());
    EXPECT_FALSE(view.action("permissions")->isVisible());
    EXPECT_EQ(view.action("open:chat")->text(), "Open Nova…");

    // Exactly one flip in all: setting the check mark during apply must not run the row's action.
    overlay->trigger();
    EXPECT_EQ(flips, 1);
}

TEST(MenuContentView, RowsThatComeOrGoDrawTheMenuAgain)
{
    QMenu menu;
    MenuContentView view(&menu);
    int flips = 0;
    view.apply(rows(false, "Mirel", &flips));
    auto more = rows(false, "Mirel", &flips);
    more.insert(3, Row{"open:news", Kind::button, "Open News…", {}, true, true, false, {}, {}});
    view.apply(more);
    QStringList titles;
    for (QAction* a : menu.actions()) titles << a->text();
    EXPECT_EQ(titles, (QStringList{"Show overlay", "Permissions…", "Open Mirel…", "Open News…", ";b  Keep it short",
                                   "Quit Vesk"}));
}
