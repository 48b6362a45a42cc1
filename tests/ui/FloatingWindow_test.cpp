#include "ui/FloatingWindow.h"

#include "support/FakeAppRegistry.h"
#include "support/FakeWorkspaces.h"

#include <QCoreApplication>
#include <QWidget>
#include <gtest/gtest.h>

TEST(FloatingWindow, EachStyleHasItsFlags)
{
    using F = Qt::WindowType;
    const Qt::WindowFlags always = F::Tool | F::WindowStaysOnTopHint | F::WindowDoesNotAcceptFocus;
    struct Case {
        FloatingWindow::Style style;
        Qt::WindowFlags flags;
    };
    const Case cases[] = {
        {{}, always | F::FramelessWindowHint},
        {{.frame = true}, always},
        {{.outsideManager = true}, always | F::FramelessWindowHint | F::X11BypassWindowManagerHint},
        {{.clickThrough = true}, always | F::FramelessWindowHint | F::WindowTransparentForInput},
    };
    for (const Case& c : cases) EXPECT_EQ(FloatingWindow::flags(c.style), c.flags);

    QWidget window;
    FloatingWindow::prepare(&window, {.translucent = true});
    EXPECT_EQ(window.windowFlags() & ~Qt::WindowType_Mask, FloatingWindow::flags({}) & ~Qt::WindowType_Mask);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
}

TEST(FloatingWindow, AManagedWindowShowsOnEveryWorkspaceAndOneOutsideTheManagerIsNotAsked)
{
    FakeWorkspaces workspaces;
    QWidget managed;
    FloatingWindow::prepare(&managed, {.frame = true});
    FloatingWindow::show(&managed);
    EXPECT_TRUE(managed.isVisible());
    ASSERT_EQ(workspaces.asked.size(), 1);
    EXPECT_EQ(workspaces.asked.first(), managed.windowHandle());

    QWidget outside;
    FloatingWindow::prepare(&outside, {.outsideManager = true});
    FloatingWindow::show(&outside);
    EXPECT_TRUE(outside.isVisible());
    EXPECT_EQ(workspaces.asked.size(), 1);
}

TEST(FloatingWindow, TheKeyboardGoesBackToTheAppThatHadItOnlyWhenWeHaveIt)
{
    FakeAppRegistry apps;
    const qint64 us = QCoreApplication::applicationPid();
    apps.apps = {{100, "org.editor", "Editor"}, {200, "Terminal", "Terminal"}, {us, "dev.vesk", "Vesk"}};
    apps.front(200);
    FloatingWindow::handFocusBack();
    EXPECT_TRUE(apps.activated.isEmpty());  // another app has it already

    apps.front(100);
    apps.front(us);
    FloatingWindow::handFocusBack();
    ASSERT_EQ(apps.activated.size(), 1);
    EXPECT_EQ(apps.activated.first().pid, 100);
    EXPECT_EQ(apps.frontmost()->pid, 100);

    // Gone meanwhile: nothing to hand it to.
    apps.front(us);
    apps.apps.removeFirst();
    FloatingWindow::handFocusBack();
    EXPECT_EQ(apps.activated.size(), 1);
}
