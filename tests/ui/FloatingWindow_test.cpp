/*
 * Checks how floating windows are set up, shown and shaped, and where the keyboard goes after
 * them. A window goes through prepare, which sets flags and attributes, then show, which asks for
 * every workspace when the window is managed and cuts a mask when it is see-through and nothing
 * blends it. keepShaped makes that mask directly, and the last shape test compares it with a full
 * grab of the window. Fakes for the workspaces and the app registry record what was asked of them,
 * and the tests read it back from there.
 */
#include "ui/FloatingWindow.h"

#include "support/FakeAppRegistry.h"
#include "support/FakeWorkspaces.h"

#include <QCoreApplication>
#include <QWidget>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>
#include <functional>

TEST(FloatingWindow, EachStyleHasItsFlags)
{
    using F = Qt::WindowType;
    // The styles below share these: a tool window, on top, refusing the focus. The cases add the
    // frameless hint unless a frame is asked for, and one more hint for each of the other two
    // options.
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
    // The window type's bits are masked out, leaving the hints. Comparing with the empty style
    // also shows that translucent adds no hint; it appears as an attribute below.
    EXPECT_EQ(window.windowFlags() & ~Qt::WindowType_Mask, FloatingWindow::flags({}) & ~Qt::WindowType_Mask);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
    // With this attribute off, an open floating window does not keep the program running once the
    // last ordinary window closes.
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
        // Alpha 20 of 255 is drawn but too faint to count: the mask must leave this corner out.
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
    // Where the desktop blends, the alpha alone does the work and no mask is expected; otherwise
    // the mask has to stand in for it.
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
        // The disk's centre is near (50, 50) and its radius 25. This point lies about 32 away,
        // within the disk's bounding box but off the disk, so a mask made of the box would fail
        // here.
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
        // The point is the middle of the second disk, past the 100 × 100 window for now, so
        // finding it in the mask later proves that a new one was made.
        EXPECT_FALSE(window.mask().contains(QPoint(140, 140)));
        FloatingWindow::show(&window);  // shown again: shaped by the same follower
        window.setBigger(true);
        window.resize(200, 200);
        EXPECT_TRUE(QTest::qWaitFor([&] { return window.mask().contains(QPoint(140, 140)); }, 2000));
        EXPECT_TRUE(window.mask().contains(QPoint(50, 50)));
        // Inside the grown window but not drawn on: the new mask follows the drawing, not the
        // whole rectangle.
        EXPECT_FALSE(window.mask().contains(QPoint(190, 10)));
    }
    // An opaque window is left whole.
    Disk opaque;
    opaque.resize(100, 100);
    FloatingWindow::prepare(&opaque, {.outsideManager = true});
    FloatingWindow::show(&opaque);
    EXPECT_TRUE(opaque.mask().isEmpty());
}

namespace {

// What the whole window draws, its solid pixels: the shape a see-through window must have.
QRegion wholeDrawing(QWidget& window)
{
    QImage drawn = window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QRegion out;
    // A pixel counts as solid from alpha 160 up, and the mask is held to that pixel for pixel.
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (qAlpha(drawn.pixel(x, y)) >= 160) out += QRect(x, y, 1, 1);
    return out;
}

// A widget that fills a rounded box in `colour` and counts its paints.
class PaintedBox : public QWidget {
public:
    PaintedBox(QWidget* parent, const QRect& geometry, QColor colour) : QWidget(parent), m_colour(colour) { setGeometry(geometry); }
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        ++paints;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_colour);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }

private:
    QColor m_colour;
};

}  // namespace

// The shape leaves out the painting of what lies inside the window's solid drawing (the
// dock's tiles within its panel) and still equals the whole drawing: children reaching
// out of the panel, faint over faint, hidden ones, before the window is shown and after.
TEST(FloatingWindow, TheShapeSkipsWhatLiesInsideTheDrawingAndEqualsTheWholeDrawing)
{
    FakeWorkspaces workspaces;
    workspaces.blends = false;
    struct Case {
        const char* name;
        std::function<void(QWidget& window, QList<PaintedBox*>& inside)> make;
    };
    // Drawn alone, alpha 110 stays under the 160 of wholeDrawing. Two layers give 110 + 110 × (255
    // − 110) / 255, about 172, which is solid.
    const QColor solid(40, 40, 48, 245), faint(255, 59, 48, 110);
    const Case cases[] = {
        {"tiles inside a panel",
         [&](QWidget& window, QList<PaintedBox*>& inside) {
             auto* panel = new PaintedBox(&window, QRect(0, 0, 160, 220), solid);
             for (int i = 0; i < 6; ++i)
                 inside << new PaintedBox(panel, QRect(12 + (i % 2) * 70, 12 + (i / 2) * 64, 60, 56), QColor(90, 200, 250));
         }},
        {"a badge reaching out of the panel",
         [&](QWidget& window, QList<PaintedBox*>& inside) {
             auto* panel = new PaintedBox(&window, QRect(10, 10, 150, 200), solid);
             inside << new PaintedBox(panel, QRect(20, 20, 40, 40), QColor(90, 200, 250));
             new PaintedBox(panel, QRect(130, -6, 24, 24), QColor(255, 59, 48));  // clipped by the panel
             // A child of the window, not of the panel, so the panel does not clip it and it
             // sticks out past the top and right edges. It changes the shape, so it has to be
             // painted and is not listed in inside.
             new PaintedBox(&window, QRect(150, 0, 30, 30), QColor(255, 59, 48));
         }},
        {"faint over faint, and hidden",
         [&](QWidget& window, QList<PaintedBox*>&) {
             auto* glow = new PaintedBox(&window, QRect(0, 0, 180, 120), faint);
             new PaintedBox(glow, QRect(30, 30, 60, 60), faint);  // solid only where both lie
             auto* hidden = new PaintedBox(&window, QRect(0, 130, 100, 60), solid);
             hidden->hide();
         }},
        {"nested: a column in a panel in a frame",
         [&](QWidget& window, QList<PaintedBox*>& inside) {
             auto* frame = new QWidget(&window);
             frame->setGeometry(0, 0, 180, 230);
             auto* panel = new PaintedBox(frame, QRect(5, 5, 170, 220), solid);
             auto* column = new QWidget(panel);
             column->setGeometry(10, 10, 150, 200);
             // The frame and the column draw nothing themselves, but their offsets add up: the
             // first box lies at (15, 15) in the window.
             for (int i = 0; i < 3; ++i) inside << new PaintedBox(column, QRect(0, i * 66, 150, 60), QColor(52, 199, 89));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(190, 240);
        FloatingWindow::prepare(&window, {.outsideManager = true, .translucent = true});
        QList<PaintedBox*> inside;
        c.make(window, inside);
        FloatingWindow::keepShaped(&window);
        // Must come before wholeDrawing, whose grab paints the visible children and would raise
        // these counts.
        for (const PaintedBox* box : inside) EXPECT_EQ(box->paints, 0);
        EXPECT_EQ(window.mask(), wholeDrawing(window));
        window.show();
        window.resize(190, 250);
        window.resize(190, 240);
        FloatingWindow::keepShaped(&window);
        EXPECT_EQ(window.mask(), wholeDrawing(window));
    }
}

TEST(FloatingWindow, TheKeyboardGoesBackToTheAppThatHadItOnlyWhenWeHaveIt)
{
    FakeAppRegistry apps;
    const qint64 us = QCoreApplication::applicationPid();
    apps.apps = {{100, "org.editor", "Editor"}, {200, "Terminal", "Terminal"}, {us, "dev.vesk", "Vesk"}};
    apps.front(200);
    FloatingWindow::handFocusBack();
    EXPECT_TRUE(apps.activated.isEmpty());  // another app has it already

    // The editor comes to the front, then we do: the app just before us, 100, gets the keyboard,
    // not the earlier 200.
    apps.front(100);
    apps.front(us);
    FloatingWindow::handFocusBack();
    ASSERT_EQ(apps.activated.size(), 1);
    EXPECT_EQ(apps.activated.first().pid, 100);
    EXPECT_EQ(apps.frontmost()->pid, 100);

    // Gone meanwhile: nothing to hand it to.
    apps.front(us);
    // The first entry is the editor, 100. Terminal is still listed and was in front once, yet
    // nothing more is activated: the focus is not passed on to an older app.
    apps.apps.removeFirst();
    FloatingWindow::handFocusBack();
    EXPECT_EQ(apps.activated.size(), 1);
}
