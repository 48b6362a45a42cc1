// The chips line and the small styles on real widgets: the search field alone,
// typing and Return clearing the highlight, the chip menu, and the pill's opacity.
#include "profiles/view/FlowChips.h"
#include "profiles/view/PillStyle.h"
#include "support/QtPrinting.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the chips row, a chip's menu and the pill button, and logs what the row reports. The
// caller's side goes in through setContent, which sets chips, search text, highlight and
// placeholder together; the user's side comes back through the actions, which append to this log.
// Lists are kept instead of last values, so a check also catches a call too many or in the wrong
// order.
struct Heard {
    QStringList removed;
    QStringList searches;
    QList<std::optional<QString>> picked;
    int submits = 0;
    QList<bool> focus;
};

// The lambdas hold h by reference, so it must outlive the widget; the tests declare it first.
// Without withCard the card action stays unset, and that alone decides whether the menu has "Show
// Card", so an empty body is enough.
FlowChips::Actions actions(Heard& h, bool withCard)
{
    FlowChips::Actions a;
    a.remove = [&h](const QString& id) { h.removed << id; };
    a.search = [&h](const QString& text) { h.searches << text; };
    a.picked = [&h](const std::optional<QString>& id) { h.picked << id; };
    a.submit = [&h] { ++h.submits; };
    if (withCard) a.card = [](const QString&) {};
    a.focusChanged = [&h](bool typing) { h.focus << typing; };
    return a;
}

QStringList texts(QMenu* menu)
{
    QStringList out;
    for (QAction* a : menu->actions()) out << a->text();
    return out;
}

}  // namespace

TEST(FlowChips, SearchAloneFillsTheRowAndTypingOrReturnClearsTheHighlight)
{
    Heard heard;
    FlowChips chips(actions(heard, false));
    // Sized but not yet shown: the geometry checks before show() need setContent to place the
    // field at once.
    chips.resize(400, 40);
    chips.setContent(QList<AddMembers::Chip>{}, "", std::nullopt, "Mirel or an agent");
    EXPECT_EQ(chips.field()->placeholderText(), "Mirel or an agent");
    EXPECT_EQ(chips.field()->geometry().width(), 400);
    EXPECT_EQ(chips.field()->geometry().topLeft(), QPoint(0, 0));

    // With chips the placeholder goes; a chip keeps its widget across updates.
    chips.setContent({{"a", "Ann"}, {"b", "Bo"}}, "", QString("b"), "Mirel or an agent");
    EXPECT_EQ(chips.field()->placeholderText(), "");
    ASSERT_EQ(chips.chipButtons().size(), 2);
    QToolButton* bo = chips.chipButtons().at(1);
    chips.setContent({{"b", "Bo"}}, "", std::nullopt, "Mirel or an agent");
    // Compares pointers: "b" moves from second place to first when "a" goes, and must still be the
    // same button.
    EXPECT_EQ(chips.chipButtons(), QList<QToolButton*>{bo});
    // The field follows the chip, 6 apart, and fills the rest of the row.
    EXPECT_EQ(chips.field()->geometry().left(), bo->geometry().right() + 1 + 6);
    EXPECT_EQ(chips.field()->geometry().right(), 399);

    chips.show();
    // One key gives one search and one pick of nullopt, even though no chip is highlighted at this
    // point.
    QTest::keyClick(chips.field(), Qt::Key_R);
    EXPECT_EQ(heard.searches, QStringList{"r"});
    EXPECT_EQ(heard.picked, (QList<std::optional<QString>>{std::nullopt}));
    QTest::keyClick(chips.field(), Qt::Key_Return);
    // Return clears the highlight again before or after submitting, so the picks go from one to
    // two.
    EXPECT_EQ(heard.picked.size(), 2);
    EXPECT_EQ(heard.submits, 1);
    // Updates from the caller are not heard back as edits.
    chips.setContent({{"b", "Bo"}}, "other", std::nullopt, "");
    EXPECT_EQ(heard.searches, QStringList{"r"});
}

TEST(FlowChips, AChipsMenuOffersShowCardOnlyWithAHandler)
{
    Heard heard;
    EXPECT_EQ(FlowChips::menuEntries(false), QStringList{"Remove"});
    EXPECT_EQ(FlowChips::menuEntries(true), (QStringList{"Show Card", "Remove"}));
    FlowChips plain(actions(heard, false));
    plain.setContent({{"a", "Ann"}}, "", std::nullopt, "");
    QMenu* menu = plain.menuFor("a");
    ASSERT_TRUE(menu);
    EXPECT_EQ(texts(menu), QStringList{"Remove"});
    // "Remove" is the last entry with or without "Show Card". Triggering it reports the chip's id,
    // "a", not its name.
    menu->actions().last()->trigger();
    EXPECT_EQ(heard.removed, QStringList{"a"});
    FlowChips carded(actions(heard, true));
    carded.setContent({{"a", "Ann"}}, "", std::nullopt, "");
    EXPECT_EQ(texts(carded.menuFor("a")), (QStringList{"Show Card", "Remove"}));
}

TEST(PillStyle, OpacityIsFourTenthsWhenDisabledPressedOrNot)
{
    // Being disabled outweighs being pressed: the last case gives 0.4, not 0.75.
    const struct { bool enabled; bool pressed; qreal opacity; } cases[] = {
        {true, false, 1.0}, {true, true, 0.75}, {false, false, 0.4}, {false, true, 0.4}};
    for (const auto& c : cases) EXPECT_EQ(PillButton::opacity(c.enabled, c.pressed), c.opacity);
    PillButton pill("Create", true);
    EXPECT_EQ(pill.sizeHint().height(), 28);
    EXPECT_EQ(PillButton::textColor(true, pill.palette()), QColor(Qt::white));
    EXPECT_EQ(PillButton::fillColor(true, pill.palette()), pill.palette().color(QPalette::Highlight));
}
