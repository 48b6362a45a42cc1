#include "ui/WindowFill.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include "support/QtPrinting.h"

#include <gtest/gtest.h>

TEST(WindowFill, TargetLeavesRoomForTheDock)
{
    const QRect visible(0, 25, 1920, 1055);
    const struct { std::optional<QRect> panel; QRect expected; } cases[] = {
        {std::nullopt, visible},
        {QRect(1600, 200, 300, 600), QRect(0, 25, 1592, 1055)},     // on the right: 8-point gap before it
        {QRect(20, 200, 300, 600), QRect(328, 25, 1592, 1055)},     // on the left: 8-point gap after it
        {QRect(2000, 200, 300, 600), visible},                      // on another screen
        {QRect(400, 200, 300, 600), QRect(708, 25, 1212, 1055)},   // left of the middle counts as the left
        {QRect(500, 200, 1000, 600), QRect(0, 25, 600, 1055)},     // a wide panel on the right: still 600 wide
        {QRect(200, 200, 1300, 600), QRect(1508, 25, 600, 1055)},  // a wide one on the left: 600, left edge kept
    };
    for (const auto& c : cases) EXPECT_EQ(WindowFill::target(visible, c.panel), c.expected);
    // A screen that does not start at the origin.
    EXPECT_EQ(WindowFill::target(QRect(1920, 0, 1280, 800), QRect(2900, 100, 280, 500)), QRect(1920, 0, 972, 800));
}

TEST(WindowFill, ToggleFillsAndPutsBack)
{
    WindowFill::toggle(nullptr);  // nothing to do
    EXPECT_TRUE(WindowFill::before().isEmpty());

    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(100, 120, 400, 300);
    window.show();
    QApplication::processEvents();
    const QRect original = window.geometry();
    const QRect visible = window.screen()->availableGeometry();

    WindowFill::toggle(&window);
    EXPECT_TRUE(WindowFill::isFilled(&window));
    EXPECT_EQ(WindowFill::before().value(&window), original);
    EXPECT_EQ(window.geometry(), WindowFill::target(visible, std::nullopt));

    WindowFill::toggle(&window);
    EXPECT_FALSE(WindowFill::isFilled(&window));
    EXPECT_EQ(window.geometry(), original);
    EXPECT_TRUE(WindowFill::before().isEmpty());
}

TEST(WindowFill, VisibleDockPanelIsLeftRoom)
{
    QWidget window, panel;
    for (QWidget* w : {&window, &panel}) w->setAttribute(Qt::WA_DontShowOnScreen, true);
    window.setGeometry(10, 10, 300, 200);
    window.show();
    const QRect visible = window.screen()->availableGeometry();
    panel.setGeometry(visible.right() - 60, visible.top() + 50, 50, 400);
    WindowFill::setDockPanel(&panel);

    WindowFill::toggle(&window);  // the panel is hidden: the whole area
    EXPECT_EQ(window.geometry(), visible);
    WindowFill::toggle(&window);

    panel.show();
    QApplication::processEvents();
    WindowFill::toggle(&window);
    EXPECT_EQ(window.geometry().right() + 1 + 8, panel.frameGeometry().left());
    EXPECT_EQ(window.geometry(), WindowFill::target(visible, panel.frameGeometry()));
    WindowFill::setDockPanel(nullptr);
}

TEST(WindowFill, AClosedWindowLeavesNoEntry)
{
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DontShowOnScreen, true);
    window->show();
    WindowFill::toggle(window);
    EXPECT_TRUE(WindowFill::isFilled(window));
    delete window;
    EXPECT_TRUE(WindowFill::before().isEmpty());
}
