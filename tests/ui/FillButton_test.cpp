/*
 * Clicks a fill button twice and checks that its window fills, then returns to its first geometry,
 * while the icon switches to the opposite arrows and back.
 */
#include "ui/FillButton.h"
#include "ui/WindowFill.h"

#include <QApplication>
#include <QWidget>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(FillButton, TogglesTheWindowAndItsIcon)
{
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(50, 60, 320, 240);
    auto* button = new FillButton(&window);
    window.show();
    QApplication::processEvents();
    // Taken once the events of showing are handled, so the second click is held to the geometry
    // the window settled on.
    const QRect original = window.geometry();

    EXPECT_EQ(button->text(), "Fill the screen");
    EXPECT_EQ(button->toolTip(), "Fill the screen up to Tromble's dock (Meta+Ctrl+F); again to put it back");
    EXPECT_EQ(button->shortcut(), QKeySequence(Qt::CTRL | Qt::META | Qt::Key_F));
    EXPECT_EQ(button->currentSymbol(), "arrow.down.left.and.arrow.up.right");
    EXPECT_FALSE(button->icon().isNull());

    button->click();
    // The tick goes up on each toggle, whichever way: 1 after filling, 2 after restoring.
    EXPECT_EQ(button->state().tick(), 1);
    EXPECT_TRUE(WindowFill::isFilled(&window));
    EXPECT_EQ(button->currentSymbol(), "arrow.up.right.and.arrow.down.left");
    button->click();
    EXPECT_EQ(button->state().tick(), 2);
    EXPECT_EQ(window.geometry(), original);
    EXPECT_EQ(button->currentSymbol(), "arrow.down.left.and.arrow.up.right");
}
