// The ring panels over the current guide's steps.
#include "guide/Guide.h"
#include "guide/view/GuideRings.h"
#include "guide/view/GuideWindows.h"
#include "guide/view/RingView.h"

#include "support/GuideSteps.h"
#include "support/Render.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPainter>
#include <QScreen>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

GuideStep ringStep(int id, std::optional<QRectF> target, bool done = false) { return guideStep(id, target, done); }

}  // namespace

TEST(GuideRings, PanelsFollowTheStepsAndNeverTakeClicks)
{
    GuideWindows::install();
    const QRectF box(100, 200, 50, 20);
    Guide::state().setSteps({ringStep(3, box), ringStep(4, box), ringStep(5, std::nullopt), ringStep(6, QRectF(10, 10, 30, 30), true)});
    Guide::showRings();
    const QList<QWidget*> panels = GuideRings::panels();
    ASSERT_EQ(panels.size(), 2);
    // 4 and 3 points around the target, then the 22-point margin.
    const QRect want = box.adjusted(-26, -25, 26, 25).toAlignedRect();
    for (QWidget* panel : panels) {
        EXPECT_EQ(panel->geometry(), want);
        EXPECT_TRUE(panel->windowFlags() & Qt::WindowTransparentForInput);
        EXPECT_TRUE(panel->windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(panel->isVisible());
    }
    const auto* first = panels[0]->findChild<RingView*>();
    const auto* second = panels[1]->findChild<RingView*>();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->number(), 3);
    EXPECT_FALSE(first->right());
    EXPECT_EQ(second->number(), 4);
    EXPECT_TRUE(second->right());
    EXPECT_EQ(first->geometry(), QRect(QPoint(), want.size()));

    QList<GuideStep> done = Guide::state().steps();
    for (GuideStep& s : done) s.done = true;
    Guide::state().setSteps(done);
    Guide::showRings();
    EXPECT_TRUE(GuideRings::panels().isEmpty());

    Guide::state().setSteps({ringStep(7, box)});
    Guide::showRings();
    EXPECT_EQ(GuideRings::panels().size(), 1);
    Guide::clearRings();
    EXPECT_TRUE(GuideRings::panels().isEmpty());
}

// Small targets side by side: each number keeps clear of the others on screen.
TEST(GuideRings, BadgesOfNeighbouringTargetsNeverMeet)
{
    GuideWindows::install();
    struct Case {
        const char* what;
        QList<QRectF> targets;
        QList<bool> right;  // the corner each badge ends on
    };
    const QList<Case> cases{
        {"two small buttons side by side", {QRectF(100, 200, 24, 20), QRectF(128, 200, 24, 20)}, {false, true}},
        {"one target twice", {QRectF(100, 200, 50, 20), QRectF(100, 200, 50, 20)}, {false, true}},
        {"far apart", {QRectF(100, 200, 24, 20), QRectF(400, 200, 24, 20)}, {false, false}},
        {"one above the other", {QRectF(100, 200, 80, 20), QRectF(100, 226, 80, 20)}, {false, true}},
    };
    for (const Case& c : cases) {
        QList<GuideStep> steps;
        for (qsizetype i = 0; i < c.targets.size(); ++i) steps << ringStep(int(i) + 1, c.targets[i]);
        Guide::state().setSteps(steps);
        Guide::showRings();
        const QList<QWidget*> panels = GuideRings::panels();
        ASSERT_EQ(panels.size(), c.targets.size()) << c.what;
        QList<QRectF> badges;
        for (qsizetype i = 0; i < panels.size(); ++i) {
            const auto* ring = panels[i]->findChild<RingView*>();
            ASSERT_TRUE(ring) << c.what;
            EXPECT_EQ(ring->right(), c.right[i]) << c.what << " " << i;
            badges << ring->badgeRect().translated(panels[i]->geometry().topLeft() + ring->geometry().topLeft());
        }
        for (qsizetype i = 0; i < badges.size(); ++i)
            for (qsizetype j = i + 1; j < badges.size(); ++j)
                EXPECT_FALSE(badges[i].adjusted(-2, -2, 2, 2).intersects(badges[j])) << c.what;
        Guide::clearRings();
    }
}

// A target in a corner of the screen or along an edge: its ring runs off the screen
// there, but the badge stays whole on it, so its number reads.
TEST(GuideRings, ABadgeNearTheScreensEdgeIsWholeOnTheScreen)
{
    GuideWindows::install();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QList<QRectF> targets{QRectF(screen.left(), screen.top(), 40, 20), QRectF(screen.left() + 200, screen.top() + 2, 60, 20),
                                QRectF(screen.left(), screen.top() + 300, 30, 24),
                                QRectF(screen.right() + 1 - 40, screen.top(), 40, 20)};
    for (const QRectF& target : targets) {
        const std::string at = std::to_string(int(target.x())) + "," + std::to_string(int(target.y()));
        for (const bool twice : {false, true}) {
            QList<GuideStep> steps{ringStep(1, target)};
            if (twice) steps << ringStep(2, target);  // the second's badge on the right
            Guide::state().setSteps(steps);
            Guide::showRings();
            for (QWidget* panel : GuideRings::panels()) {
                const auto* ring = panel->findChild<RingView*>();
                ASSERT_TRUE(ring) << at;
                const QRectF badge = ring->badgeRect().translated(panel->geometry().topLeft() + ring->geometry().topLeft());
                EXPECT_TRUE(QRectF(screen).contains(badge))
                    << at << (ring->right() ? " right" : " left") << ": badge at " << badge.x() << "," << badge.y();
                // Still on its ring's corner, moved no further than the screen asks: less than its own width.
                EXPECT_LT(QLineF(badge.center(), RingView::badgeFor(ring->ringRect(), ring->right())
                                                     .translated(panel->geometry().topLeft() + ring->geometry().topLeft())
                                                     .center())
                              .length(),
                          badge.width())
                    << at;
            }
            Guide::clearRings();
        }
    }
}

namespace {

// Whether two pictures agree inside a circle a little smaller than a badge.
bool sameInside(const QImage& a, const QImage& b, const QRectF& badge)
{
    const QPointF c = badge.center();
    const double r = badge.width() / 2 - 2.5;
    for (int y = int(c.y() - r); y <= int(c.y() + r); ++y)
        for (int x = int(c.x() - r); x <= int(c.x() + r); ++x) {
            if (QLineF(c, QPointF(x + 0.5, y + 0.5)).length() > r) continue;
            if (a.pixel(x, y) != b.pixel(x, y)) return false;
        }
    return true;
}

}  // namespace

// Two steps on one control and one just under it: each ring is a window of its own,
// the later above the earlier. Every number reads as it does alone: no ring's line
// runs across another ring's badge (a "1" crossed by a line reads "7").
TEST(GuideRings, NoRingsLineRunsAcrossAnotherRingsBadge)
{
    GuideWindows::install();
    const QRectF box(100, 200, 50, 20);
    Guide::state().setSteps({ringStep(1, box), ringStep(2, box), ringStep(3, QRectF(100, 226, 50, 20))});
    Guide::showRings();
    const QList<QWidget*> panels = GuideRings::panels();
    ASSERT_EQ(panels.size(), 3);
    QRect all;
    for (QWidget* panel : panels) all |= panel->geometry();
    // The windows as the screen stacks them, the first at the bottom.
    QImage screen(all.size(), QImage::Format_ARGB32_Premultiplied);
    screen.fill(Qt::white);
    QPainter p(&screen);
    for (QWidget* panel : panels) {
        auto* ring = panel->findChild<RingView*>();
        ASSERT_TRUE(ring);
        p.drawImage(panel->geometry().topLeft() - all.topLeft(), Render::grab(ring, panel->size(), 1));
    }
    p.end();
    Render::save(screen, "guide-rings-shared-control");
    for (QWidget* panel : panels) {
        const auto* ring = panel->findChild<RingView*>();
        RingView alone(QRect(QPoint(), panel->size()), ring->inset(), ring->number(), ring->right());
        QImage lone(all.size(), QImage::Format_ARGB32_Premultiplied);
        lone.fill(Qt::white);
        QPainter q(&lone);
        q.drawImage(panel->geometry().topLeft() - all.topLeft(), Render::grab(&alone, panel->size(), 1));
        q.end();
        const QRectF badge = ring->badgeRect().translated(panel->geometry().topLeft() - all.topLeft());
        EXPECT_TRUE(sameInside(screen, lone, badge)) << "badge " << ring->number();
    }
    Guide::clearRings();

    // The check's picture draws every ring before any badge.
    const QRectF ring(40, 40, 116, 26);
    QImage both(240, 120, QImage::Format_ARGB32_Premultiplied), first(240, 120, QImage::Format_ARGB32_Premultiplied);
    for (QImage* image : {&both, &first}) image->fill(Qt::white);
    {
        QPainter a(&both);
        RingView::paintAll(a, {ring, ring}, {false, true}, {1, 2}, 1);
        QPainter b(&first);
        RingView::paintAll(b, {ring}, {false}, {1}, 1);
    }
    EXPECT_TRUE(sameInside(both, first, RingView::badgeFor(ring, false)));
}
