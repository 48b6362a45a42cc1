// The reaction views on real offscreen widgets: chips, pills with the quick
// bar, the tapback badge with its list, and what their clicks do.
#include "app/Appearance.h"
#include "support/FakeUserAccount.h"
#include "support/QtPrinting.h"
#include "support/Render.h"
#include "teamchat/view/InlineReactions.h"
#include "teamchat/view/PillReactions.h"
#include "teamchat/view/ReactionChip.h"
#include "teamchat/view/TapbackBadge.h"
#include "ui/LinkButton.h"
#include "ui/Popover.h"

#include <QAbstractButton>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Two code points, the heart and the selector for its coloured form. Strings are compared exactly,
// so a heart without the selector would not match.
const QString heartEmoji = QStringLiteral("\u2764\uFE0F");
const QString thumbsUp = QStringLiteral("\U0001F44D");
const QString fireEmoji = QStringLiteral("\U0001F525");

template <class T>
QList<T*> shown(QWidget* in)
{
    // findChildren() looks at every depth, also at hidden widgets, so those are left out here. As
    // isVisibleTo() is asked about the parent itself, this works even before the parent is shown.
    QList<T*> out;
    for (T* w : in->findChildren<T*>())
        if (w->isVisibleTo(in)) out << w;
    return out;
}

}  // namespace

TEST(Reactions, TheChipsInitialComesFromTheAccountsFullName)
{
    // Blanks in front are skipped, the capital is made beyond ASCII too, and a name that is empty
    // or all blanks gives a question mark. The fox takes two QChars and must come out whole, not
    // as half a pair.
    const struct { QString name, initial; } cases[] = {
        {"ann lee", "A"}, {" \t\u00e9mile", "\u00c9"}, {"", "?"}, {" \t ", "?"}, {"\U0001F98A fox", "\U0001F98A"},
    };
    for (const auto& c : cases) EXPECT_EQ(ReactionChip::initialOf(c.name), c.initial) << c.name.toStdString();
    FakeUserAccount nobody("");
    EXPECT_EQ(ReactionChip::initial(), "?");
    EXPECT_EQ(ReactionChip::helpText(fireEmoji), "You reacted \U0001F525. Click to take it off");
}

TEST(Reactions, ChipsAndPillsTakeAReactionOff)
{
    QStringList toggled;
    // The lambda holds toggled by reference, so the list is declared before the views that call
    // it.
    const auto toggle = [&](const QString& emoji) { toggled << emoji; };
    InlineReactions chips(true, toggle);
    chips.setList({heartEmoji, thumbsUp});
    chips.show();
    // Fatal, because the next line takes the chip at index 1.
    ASSERT_EQ(shown<ReactionChip>(&chips).size(), 2);
    QTest::mouseClick(shown<ReactionChip>(&chips)[1], Qt::LeftButton);
    EXPECT_EQ(toggled, QStringList{thumbsUp});

    // No reactions: no pill row and no add button.
    PillReactions pills(TeamReactionStyle::slack, toggle);
    pills.setList({});
    EXPECT_FALSE(pills.isVisibleTo(nullptr));
    pills.setList({fireEmoji});
    pills.show();
    const QList<QAbstractButton*> buttons = shown<QAbstractButton>(&pills);
    ASSERT_EQ(buttons.size(), 2);  // the pill and the add button
    EXPECT_TRUE(buttons.contains(pills.addButton()));
    EXPECT_EQ(pills.addButton()->toolTip(), "Add a reaction");
    // The order of the two buttons is left open: whichever is not the add button is the pill.
    QAbstractButton* pill = buttons.first() == pills.addButton() ? buttons.last() : buttons.first();
    EXPECT_EQ(pill->toolTip(), "You reacted with \U0001F525. Click to take it off");
    QTest::mouseClick(pill, Qt::LeftButton);
    EXPECT_EQ(toggled.last(), fireEmoji);
}

TEST(Reactions, TheQuickBarOpensClosesAndPicks)
{
    QStringList toggled;
    PillReactions pills(TeamReactionStyle::discord, [&](const QString& emoji) { toggled << emoji; });
    pills.setList({fireEmoji});
    pills.show();

    QTest::mouseClick(pills.addButton(), Qt::LeftButton);
    EXPECT_TRUE(pills.picking().on());
    // quickBar() is null while the bar is closed, as checked after the pick, so it is tested
    // before it is used.
    ASSERT_TRUE(pills.quickBar());
    EXPECT_TRUE(pills.quickBar()->isVisible());
    EXPECT_TRUE(pills.quickBar()->windowFlags() & Qt::Popup);
    QList<QAbstractButton*> quick = pills.quickBar()->findChildren<QAbstractButton*>();
    ASSERT_EQ(quick.size(), 7);
    EXPECT_EQ(quick[0]->text(), heartEmoji);

    // A pick closes the bar, then toggles.
    QTest::mouseClick(quick[4], Qt::LeftButton);
    EXPECT_FALSE(pills.picking().on());
    EXPECT_EQ(toggled, QStringList{fireEmoji});
    EXPECT_FALSE(pills.quickBar());

    // The add button opens and closes it again; a close from outside clears the flag.
    QTest::mouseClick(pills.addButton(), Qt::LeftButton);
    ASSERT_TRUE(pills.quickBar());
    // If the flag stayed on after this close, the next click on the add button would turn it off
    // instead of opening the bar.
    pills.quickBar()->close();
    EXPECT_FALSE(pills.picking().on());
    QTest::mouseClick(pills.addButton(), Qt::LeftButton);
    EXPECT_TRUE(pills.picking().on());
}

TEST(Reactions, TheBadgesListRemovesAndClosesOnTheLast)
{
    QStringList list{heartEmoji, thumbsUp};
    // The callback changes only the test's list. The badge hears of it when setList() is called
    // again.
    TapbackBadge badge([&](const QString& emoji) { list.removeAll(emoji); });
    badge.setList(list);
    // Each further emoji adds 20 to the width: 28 for one, 48 for two, 68 for three.
    EXPECT_EQ(badge.size(), QSize(48, 28));
    EXPECT_EQ(TapbackBadge::widthFor(3), 68);
    EXPECT_EQ(badge.toolTip(), "Who reacted");
    badge.show();
    QTest::mouseClick(&badge, Qt::LeftButton);
    ASSERT_TRUE(badge.open().on());
    ASSERT_TRUE(badge.listPopover());
    QList<LinkButton*> removes = badge.listPopover()->findChildren<LinkButton*>();
    ASSERT_EQ(removes.size(), 2);
    EXPECT_EQ(removes[0]->text(), "Remove");
    // Of two, removing one leaves the list open.
    QTest::mouseClick(removes[0], Qt::LeftButton);
    EXPECT_EQ(list, QStringList{thumbsUp});
    EXPECT_TRUE(badge.open().on());
    // Closes the list by its flag before the shorter list is set, so that the next click on the
    // badge opens it afresh.
    badge.open().setOn(false);
    badge.setList(list);
    EXPECT_EQ(badge.width(), 28);
    // The only one: removing it closes the list, and the badge goes with the empty list.
    QTest::mouseClick(&badge, Qt::LeftButton);
    ASSERT_TRUE(badge.listPopover());
    // The buttons are looked up again, since those in removes belong to the list that was closed.
    QTest::mouseClick(badge.listPopover()->findChildren<LinkButton*>().first(), Qt::LeftButton);
    // The list is closed before setList() hands over the empty list, so removing the last reaction
    // is enough to close it.
    EXPECT_FALSE(badge.open().on());
    badge.setList(list);
    // With no ancestor isVisibleTo() is the same as isVisible(). The badge was shown above, so it
    // is the empty list that hides it.
    EXPECT_FALSE(badge.isVisibleTo(nullptr));
}

TEST(Reactions, EveryStyleDrawnInLightAndDark)
{
    FakeUserAccount ann("Ann Lee");
    for (bool dark : {false, true}) {
        // The sheet lives for one turn of the loop and owns the widgets put in its layout, so each
        // appearance is drawn with new ones.
        QWidget sheet;
        sheet.setPalette(Appearance::palette(dark));
        sheet.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&sheet);
        auto* blue = new QWidget;
        blue->setAutoFillBackground(true);
        QPalette accent = sheet.palette();
        // A filled background is painted in the Window colour, so the highlight colour is put
        // there to give the first chips an accent ground.
        accent.setColor(QPalette::Window, accent.color(QPalette::Highlight));
        blue->setPalette(accent);
        auto* onBlue = new InlineReactions(true, {}, blue);
        onBlue->setList({heartEmoji, thumbsUp});
        // This row is in no layout, so it is placed by hand, and its parent needs the fixed height
        // below to keep any room in the column.
        onBlue->move(8, 4);
        blue->setFixedHeight(30);
        column->addWidget(blue);
        auto* inlineChips = new InlineReactions(false, {});
        inlineChips->setList({heartEmoji, thumbsUp});
        column->addWidget(inlineChips);
        for (TeamReactionStyle style : {TeamReactionStyle::slack, TeamReactionStyle::discord}) {
            auto* pills = new PillReactions(style, {});
            pills->setList({heartEmoji, thumbsUp, fireEmoji});
            column->addWidget(pills);
        }
        auto* badge = new TapbackBadge({});
        badge->setList({heartEmoji, thumbsUp});
        column->addWidget(badge);
        const QImage image = Render::grab(&sheet, QSize(260, 190), 2);
        Render::save(image, dark ? "reactions-dark" : "reactions-light");
        // No pixel is checked in this test; the one expectation is the initial of Ann Lee.
        EXPECT_EQ(ReactionChip::initial(), "A");
    }
}
