#include "ui/ThinkingDots.h"
#include "ui/ThinkingDotsClock.h"
#include "support/FakeClock.h"
#include "support/Render.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <QtMath>
#include <gtest/gtest.h>

TEST(ThinkingDots, TheBrightnessRunsFromLeftToRight)
{
    EXPECT_EQ(ThinkingDots::orange(), QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1.0f));
    // At t = π/8 the first dot is at its peak; the others follow 2.1 radians apart.
    const double peak = M_PI / 8;
    EXPECT_NEAR(ThinkingDots::opacity(0, peak), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(1, peak + 2.1 / 4), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(2, peak + 4.2 / 4), 1.0, 1e-9);
    EXPECT_NEAR(ThinkingDots::opacity(0, peak + M_PI / 4), 0.3, 1e-9);
    // One round every 2π/4 seconds.
    for (double t : {0.0, 0.3, 1.1, 123.4})
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(ThinkingDots::opacity(i, t), ThinkingDots::opacity(i, t + M_PI / 2), 1e-9);
            EXPECT_GE(ThinkingDots::opacity(i, t), 0.3 - 1e-12);
            EXPECT_LE(ThinkingDots::opacity(i, t), 1.0 + 1e-12);
        }
}

TEST(ThinkingDots, AnimatesOnlyWhileShownAndFollowsTheClock)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC).addMSecs(qRound64(M_PI / 8 * 1000)));
    ThinkingDots dots;
    EXPECT_EQ(dots.sizeHint(), QSize(26, 6));
    EXPECT_FALSE(dots.animating());
    const QImage image = Render::grab(&dots, QSize(26, 6));
    EXPECT_TRUE(dots.animating());
    // The first dot is full orange at this moment; the last one shows the background through.
    auto far = [](const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    };
    const QColor orange = ThinkingDots::orange();
    EXPECT_LE(far(image.pixelColor(3, 3), orange), 6);
    EXPECT_GT(far(image.pixelColor(23, 3), orange), 60);
    Render::save(image, "thinking-dots");
    dots.hide();
    EXPECT_FALSE(dots.animating());
}

TEST(ThinkingDots, EveryMarkStepsWithOneClockThatStopsWhileNoWindowShowsOne)
{
    ThinkingDotsClock& clock = ThinkingDotsClock::shared();
    EXPECT_EQ(clock.interval(), ThinkingDotsClock::kStepMs);
    EXPECT_EQ(1000 / clock.interval(), ThinkingDotsClock::kStepsPerSecond);

    QWidget first;
    auto* column = new QVBoxLayout(&first);
    auto* a = new ThinkingDots;
    auto* b = new ThinkingDots;
    column->addWidget(a);
    column->addWidget(b);
    QWidget second;
    auto* c = new ThinkingDots(&second);
    EXPECT_FALSE(clock.running());  // made, not shown

    first.show();
    second.show();
    EXPECT_TRUE(clock.running());
    EXPECT_TRUE(a->animating() && b->animating() && c->animating());
    // Each mark is drawn again at a step of the one clock, not by a timer of its own.
    QApplication::processEvents();
    const int framesA = a->frames();
    const int framesC = c->frames();
    clock.step();
    EXPECT_TRUE(QTest::qWaitFor([&] { return a->frames() > framesA && c->frames() > framesC; }));
    EXPECT_TRUE(a->findChildren<QTimer*>().isEmpty());

    // A mark hidden on its own stops; one window hidden leaves the other's going.
    a->hide();
    EXPECT_FALSE(a->animating());
    first.hide();
    EXPECT_FALSE(b->animating());
    EXPECT_TRUE(clock.running());
    // Minimised, the last window stops the clock; restored, it starts it again.
    second.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(c->animating());
    EXPECT_FALSE(clock.running());
    second.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(clock.running());
    EXPECT_TRUE(c->animating());
    // A mark gone takes its needs with it.
    delete c;
    EXPECT_FALSE(clock.running());
    first.show();
    EXPECT_TRUE(clock.running());
    EXPECT_FALSE(a->animating());
    EXPECT_TRUE(b->animating());
}

TEST(ThinkingDots, AFollowerOfEveryNthStepTicksThatOften)
{
    ThinkingDotsClock& clock = ThinkingDotsClock::shared();
    QWidget w;
    int ticks = 0;
    clock.follow(&w, [&] { ++ticks; }, ThinkingDotsClock::kStepsPerSecond);
    for (int i = 0; i < 2 * ThinkingDotsClock::kStepsPerSecond; ++i) clock.step();
    EXPECT_EQ(ticks, 0);  // not shown
    w.show();
    for (int i = 0; i < 2 * ThinkingDotsClock::kStepsPerSecond; ++i) clock.step();
    EXPECT_EQ(ticks, 2);
    clock.unfollow(&w);
    EXPECT_FALSE(clock.running());
    for (int i = 0; i < ThinkingDotsClock::kStepsPerSecond; ++i) clock.step();
    EXPECT_EQ(ticks, 2);
}

TEST(ThinkingDots, TheClockStepsFourTimesASecondAndStopsWhileEveryMarkIsCovered)
{
    ThinkingDotsClock& clock = ThinkingDotsClock::shared();
    EXPECT_EQ(ThinkingDotsClock::kStepsPerSecond, 4);
    EXPECT_EQ(clock.interval() * ThinkingDotsClock::kStepsPerSecond, 1000);

    // A mark in a scrolling list, and a panel that can be laid over it.
    QWidget window;
    window.resize(200, 100);
    auto* scroll = new QScrollArea(&window);
    scroll->setGeometry(0, 0, 200, 100);
    auto* column = new QWidget;
    column->setFixedSize(180, 1000);
    auto* dots = new ThinkingDots(column);
    dots->move(10, 10);
    scroll->setWidget(column);
    auto* cover = new QWidget(&window);
    cover->setAutoFillBackground(true);
    cover->setGeometry(0, 0, 200, 100);
    cover->hide();
    window.show();
    ASSERT_TRUE(window.windowHandle() && QTest::qWaitForWindowExposed(window.windowHandle()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.running(); }));
    EXPECT_TRUE(dots->animating());

    // Scrolled away: the next step finds no mark to move and the clock stops.
    scroll->verticalScrollBar()->setValue(500);
    clock.step();
    EXPECT_FALSE(clock.running());
    EXPECT_FALSE(dots->animating());
    // Scrolled back, it is drawn again and the clock goes on.
    scroll->verticalScrollBar()->setValue(0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.running(); }));
    EXPECT_TRUE(dots->animating());

    // Under another widget of the window: the same.
    cover->show();
    cover->raise();
    clock.step();
    EXPECT_FALSE(clock.running());
    cover->hide();
    EXPECT_TRUE(QTest::qWaitFor([&] { return clock.running(); }));
}
