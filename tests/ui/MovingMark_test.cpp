// The marks that move with time draw each step straight into their window's
// backing store: no widget of the window is painted for it, and what the window
// holds is what a whole repaint at that moment gives. Laid over, moved, clipped
// otherwise or under a fade, a mark is painted the usual way.
#include "support/FakeClock.h"
#include "ui/ThinkingDots.h"
#include "ui/ThinkingDotsClock.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// A card of narrow stripes, so what lies under a mark differs pixel to pixel.
class Card : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        for (int x = 0; x < width(); x += 3)
            p.fillRect(QRect(x, 0, 3, height()), (x / 3) % 2 ? QColor(250, 240, 200) : QColor(40, 90, 160));
    }
};

// A translucent panel.
class Veil : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(200, 0, 0, 90)); }
};

// Counts the paint events widgets of one window get.
struct Paints : QObject {
    QWidget* window;
    int count = 0;
    explicit Paints(QWidget* w) : window(w) { qApp->installEventFilter(this); }
    ~Paints() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->isWidgetType() && static_cast<QWidget*>(o)->window() == window) ++count;
        return false;
    }
};

// What the window shows, and what painting all of it anew at this moment gives.
QImage shown(QWidget& window)
{
    return window.screen()->grabWindow(window.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}
QImage repainted(QWidget& window)
{
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

struct MarkOnACard {
    QWidget window;
    Card* card = new Card(&window);
    ThinkingDots* dots = new ThinkingDots(card);
    QWidget* cover = new Veil(&window);

    MarkOnACard()
    {
        window.resize(120, 60);
        card->setGeometry(10, 10, 100, 40);
        dots->setGeometry(20, 15, 40, 10);
        cover->setGeometry(40, 20, 50, 30);  // over part of the mark, when shown
        cover->hide();
        window.show();
        if (QTest::qWaitForWindowExposed(window.windowHandle()))
            for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }
    // One step of the clock, and the paint it asks for when it draws nothing itself.
    void step(FakeClock& clock)
    {
        clock.set(clock.now().addMSecs(ThinkingDotsClock::kStepMs));
        const int frames = dots->frames();
        ThinkingDotsClock::shared().step();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dots->frames() > frames; }));
    }
    // The panel shown or hidden, and the window painted for it.
    void setCovered(bool covered)
    {
        Paints paints(&window);
        cover->setVisible(covered);
        EXPECT_TRUE(QTest::qWaitFor([&] { return paints.count > 0; }));
    }
};

}  // namespace

TEST(MovingMark, AStepDrawsOnlyTheMarkOverWhatLayUnderIt)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    MarkOnACard w;
    ASSERT_TRUE(w.window.windowHandle()->isExposed());
    Paints paints(&w.window);
    for (int i = 0; i < 4; ++i) {
        paints.count = 0;
        w.step(clock);
        EXPECT_EQ(paints.count, 0) << "step " << i;
        EXPECT_EQ(w.dots->framesOnScreen(), i + 1);
        EXPECT_EQ(shown(w.window), repainted(w.window)) << "step " << i;
    }
}

TEST(MovingMark, LaidOverOrMovedAMarkIsPaintedTheUsualWay)
{
    FakeClock clock(QDateTime::fromMSecsSinceEpoch(0, Qt::UTC));
    MarkOnACard w;
    w.step(clock);
    ASSERT_EQ(w.dots->framesOnScreen(), 1);

    // A panel over part of it: the steps repaint the window's widgets there, the panel on top.
    w.setCovered(true);
    Paints paints(&w.window);
    w.step(clock);
    w.step(clock);
    EXPECT_EQ(w.dots->framesOnScreen(), 1);
    EXPECT_GT(paints.count, 0);
    EXPECT_EQ(shown(w.window), repainted(w.window));

    // The panel gone, the steps draw on screen again once the mark is painted whole.
    w.setCovered(false);
    w.step(clock);
    EXPECT_EQ(shown(w.window), repainted(w.window));
    w.step(clock);
    EXPECT_EQ(w.dots->framesOnScreen(), 2);
    EXPECT_EQ(shown(w.window), repainted(w.window));

    // Moved, and a step before the window is painted for it: not drawn at the old place.
    w.dots->move(30, 20);
    w.step(clock);
    EXPECT_EQ(w.dots->framesOnScreen(), 2);
    EXPECT_EQ(shown(w.window), repainted(w.window));
    w.step(clock);
    EXPECT_EQ(w.dots->framesOnScreen(), 3);

    // Under a fade, the steps go through it.
    auto* fade = new QGraphicsOpacityEffect;
    fade->setOpacity(0.5);
    w.card->setGraphicsEffect(fade);
    w.step(clock);
    w.step(clock);
    EXPECT_EQ(w.dots->framesOnScreen(), 3);
    EXPECT_EQ(shown(w.window), repainted(w.window));
}
