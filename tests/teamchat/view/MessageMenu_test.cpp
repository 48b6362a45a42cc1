// The message menu as a real menu: its items from the model, the reaction row
// applying a pick after the menu closed, and which clicks open it.
#include "support/FakeClipboard.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/ChatData.h"
#include "teamchat/FakeSpeech.h"
#include "teamchat/TeamChat.h"
#include "teamchat/list/TeamMessageMenu.h"
#include "teamchat/thread/TeamReactions.h"
#include "teamchat/view/ReactionRow.h"
#include "teamchat/view/RightClickMenu.h"
#include "teamchat/view/TeamMenuView.h"
#include "ui/ClosureMenuItem.h"

#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QContextMenuEvent>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>
#include <QWidgetAction>
#include <gtest/gtest.h>

namespace {

// Counts the presses that reach it.
class Probe : public QLabel {
public:
    using QLabel::QLabel;
    int presses = 0;

protected:
    // Counts first, then lets the label handle the press, so selecting text with the mouse works
    // as usual.
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        QLabel::mousePressEvent(event);
    }
};

}  // namespace

// Follows one menu from the model to the applied reaction, then builds a second for a reply still
// in progress, which has no row and can't be deleted.
TEST(MessageMenu, TheMenuShowsTheModelAndTheRowAppliesAfterClosing)
{
    ChatData data;
    data.agent("chat");
    data.chatRun("chat", "20260310-090000", "Hi there").result("Hello.").file("reaction", "\U0001F44D\n");
    data.chatRun("chat", "20260310-091000", "And now?", "working");
    AgentStore& store = data.store();
    TeamChatState& state = TeamChat::state();
    FakeSpeech speech;
    FakeClipboard clipboard;
    // The later run comes first, so index 1 is the finished reply. The check on its id stops the
    // test if that order changes.
    const ::Run reply = store.runs().value("chat").value(1);  // newest first
    ASSERT_EQ(reply.id, "20260310-090000");

    QMenu* menu = TeamMenuView::make(TeamMessageMenu::make(reply, false, false, "Mirel", ChatID::mirel(), store, state));
    QStringList titles;
    // A separator is tested for first; the reaction row has no text of its own and is told by its
    // action type.
    for (QAction* a : menu->actions())
        titles << (a->isSeparator() ? "|" : qobject_cast<QWidgetAction*>(a) ? "[row]" : a->text());
    EXPECT_EQ(titles, (QStringList{"[row]", "|", "Reply…", "Copy", "Read Aloud", "Forward", "|",
                                   "Show Files in File Manager", "Delete…"}));
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    // The row belongs to the menu, which deletes itself on closing, so neither may be used once
    // the click below has been worked off.
    auto* row = qobject_cast<ReactionRow*>(qobject_cast<QWidgetAction*>(menu->actions()[0])->defaultWidget());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->size(), QSize(286, 46));
    ASSERT_EQ(row->buttons().size(), 7);
    // A button is 34 high with 6 above and 6 below, which fills the row's height of 46.
    EXPECT_EQ(row->buttons()[3]->geometry(), QRect(124, 6, 34, 34));
    EXPECT_EQ(row->buttons()[1]->toolTip(), "Take it off");  // 👍 is on the message
    EXPECT_EQ(row->buttons()[0]->toolTip(), "");
    EXPECT_TRUE(qobject_cast<ClosureMenuItem*>(menu->actions()[3]));
    // Separators count as actions too: row, separator, "Reply…", then "Copy" at index 3.
    // Triggering it doesn't need the menu on screen.
    menu->actions()[3]->trigger();
    EXPECT_EQ(clipboard.text(), "Hello.");
    EXPECT_EQ(clipboard.writes, 1);

    // A look at it.
    menu->popup(QPoint(100, 100));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    Render::save(menu->grab().toImage(), "message-menu");

    // A tap closes the menu, and the reaction follows on a later turn.
    const int tick = state.look().reactTick();
    // The tick is read before the click: it must be unchanged right after it and one higher once
    // the event loop has run.
    QTest::mouseClick(row->buttons()[4], Qt::LeftButton);
    EXPECT_EQ(state.look().reactTick(), tick);
    EXPECT_TRUE(QTest::qWaitFor([&] { return state.look().reactTick() == tick + 1; }));
    // The new reaction joins the thumbs-up from the `reaction` file and doesn't replace it.
    EXPECT_EQ(TeamReactions::get(reply, false), (QStringList{"\U0001F44D", "\U0001F525"}));

    // A working reply: no row, and Delete is off.
    const ::Run working = store.runs().value("chat").value(0);
    ASSERT_EQ(working.id, "20260310-091000");
    QMenu* off = TeamMenuView::make(TeamMessageMenu::make(working, false, false, "Mirel", ChatID::mirel(), store, state));
    EXPECT_FALSE(qobject_cast<QWidgetAction*>(off->actions()[0]));
    EXPECT_EQ(off->actions().last()->text(), "Delete…");
    EXPECT_FALSE(off->actions().last()->isEnabled());
    // This menu was never shown, so no closing will delete it.
    delete off;
}

// The overlay has to take the clicks that open the menu and let plain clicks and drags through to
// the labels under it.
TEST(MessageMenu, RightAndCtrlClicksOpenItOtherClicksReachTheBubble)
{
    QWidget bubble;
    auto* column = new QVBoxLayout(&bubble);
    auto* text = new Probe("Some selectable text");
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(text);
    int built = 0;
    // The closure runs once per opening, so `built` counts the openings.
    auto* overlay = new RightClickMenu(&bubble, [&] {
        ++built;
        return TeamMenu{TeamMenuItem::action("Copy", "doc.on.doc", [] {})};
    });
    // Added after the overlay, to show that it covers widgets that come later as well.
    auto* late = new Probe("Added later");
    column->addWidget(late);
    bubble.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&bubble));

    QTest::mouseClick(text, Qt::LeftButton);
    QTest::mousePress(text, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseMove(text, QPoint(40, 5));
    QTest::mouseRelease(text, Qt::LeftButton, {}, QPoint(40, 5));
    // Two presses: one from the click, one from the start of the drag. Neither builds a menu.
    EXPECT_EQ(text->presses, 2);
    EXPECT_EQ(built, 0);

    QTest::mouseClick(late, Qt::RightButton);
    EXPECT_EQ(built, 1);
    EXPECT_EQ(late->presses, 0);
    ASSERT_TRUE(overlay->menu());
    EXPECT_EQ(overlay->menu()->actions().first()->text(), "Copy");
    overlay->menu()->close();
    // The closed menu goes away on a later turn; waiting for that keeps the next click apart from
    // this menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->menu(); }));

    QTest::mouseClick(text, Qt::LeftButton, Qt::ControlModifier);
    EXPECT_EQ(built, 2);
    // Still 2: the Control-click opened the menu and never reached the label.
    EXPECT_EQ(text->presses, 2);
    overlay->menu()->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !overlay->menu(); }));

    // One menu only: whatever reaches the selectable text, it offers no Copy/Select
    // All of its own over the message's menu (which has Copy).
    const auto menus = [] {
        // Adds 1 for each top-level widget that is a visible QMenu, whoever opened it.
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets()) n += qobject_cast<QMenu*>(w) && w->isVisible();
        return n;
    };
    for (QWidget* target : {static_cast<QWidget*>(text), static_cast<QWidget*>(late)}) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), target->mapToGlobal(QPoint(5, 5)));
        // QWidget::event is protected, hence the cast. The direct call also passes by event
        // filters, so the label itself has to hold back its own menu.
        static_cast<QObject*>(target)->event(&event);
        // Gives a menu that would open on a later turn the chance to show before the count.
        QCoreApplication::processEvents();
        EXPECT_EQ(menus(), 0) << target->objectName().toStdString();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<QMenu*>(w) && w->isVisible()) w->close();
    }
}
