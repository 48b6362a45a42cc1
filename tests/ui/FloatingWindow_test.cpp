#include "ui/FloatingWindow.h"

#include "support/FakeAppRegistry.h"
#include "support/FakeWorkspaces.h"

#include <QCoreApplication>
#include <QWidget>
#include <QPainter>
#include <QTest>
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

namespace {

// A see-through window that draws a disk in its middle.
class Disk : public QWidget {
public:
    // A second disk, lower right, for a window grown to 200 × 200.
    void setBigger(bool on) { m_bigger = on; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 59, 48));
        p.drawEllipse(QRect(25, 25, 50, 50));
        if (m_bigger) p.drawEllipse(QRect(120, 120, 40, 40));
        p.setBrush(QColor(255, 59, 48, 20));  // a faint tint
        p.drawRect(QRect(0, 0, 20, 20));
    }

private:
    bool m_bigger = false;
};

}  // namespace

TEST(FloatingWindow, ASeeThroughWindowIsShapedToItsDrawingOnlyWhereNothingBlendsIt)
{
    FakeWorkspaces workspaces;
    for (const bool blends : {false, true}) {
        workspaces.blends = blends;
        Disk window;
        window.resize(100, 100);
        FloatingWindow::prepare(&window, {.outsideManager = true, .translucent = true});
        FloatingWindow::show(&window);
        const QRegion mask = window.mask();
        if (blends) {
            EXPECT_TRUE(mask.isEmpty());
            continue;
        }
        EXPECT_TRUE(mask.contains(QPoint(50, 50)));
        EXPECT_TRUE(mask.contains(QPoint(30, 50)));
        EXPECT_FALSE(mask.contains(QPoint(90, 90)));  // clear
        EXPECT_FALSE(mask.contains(QPoint(5, 5)));    // faint
        EXPECT_FALSE(mask.contains(QPoint(27, 27)));  // outside the disk's curve
    }
    // A shaped window that grows while shown is shaped to its new size: what grew shows.
    workspaces.blends = false;
    {
        Disk window;
        QWidget child(&window);  // windows have children; the shape is the window's own
        child.setGeometry(40, 40, 10, 10);
        window.resize(100, 100);
        FloatingWindow::prepare(&window, {.outsideManager = true, .translucent = true});
        FloatingWindow::show(&window);
        EXPECT_FALSE(window.mask().contains(QPoint(140, 140)));
        FloatingWindow::show(&window);  // shown again: shaped by the same follower
        window.setBigger(true);
        window.resize(200, 200);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.mask().contains(QPoint(140, 140)); }, 2000));
        EXPECT_TRUE(window.mask().contains(QPoint(50, 50)));
        EXPECT_FALSE(window.mask().contains(QPoint(190, 10)));
    }
    // An opaque window is left whole.
    Disk opaque;
    opaque.resize(100, 100);
    FloatingWindow::prepare(&opaque, {.outsideManager = true});
    FloatingWindow::show(&opaque);
    EXPECT_TRUE(opaque.mask().isEmpty());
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
