#include "guide/view/GuideRings.h"

#include "guide/Guide.h"
#include "guide/GuideGeometry.h"
#include "guide/view/RingView.h"
#include "ui/FloatingWindow.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace GuideRings {

namespace {

QList<QPointer<QWidget>>& shown()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

}  // namespace

void clear()
{
    for (const QPointer<QWidget>& panel : std::exchange(shown(), {}))
        if (panel) {
            panel->hide();
            panel->deleteLater();
        }
}

void show()
{
    clear();
    const double top = GuideGeometry::top();
    const QList<GuideGeometry::Ring> rings = GuideGeometry::rings(Guide::state().steps(), top);
    // Placed once, in the toolkit's top-left space.
    QList<QRect> frames;
    QList<QRectF> drawn;
    QList<bool> asked;
    const double inset = GuideGeometry::ringInset;
    for (const GuideGeometry::Ring& ring : rings) {
        frames << GuideGeometry::fromCocoa(ring.frame, top).toAlignedRect();
        drawn << QRectF(frames.last()).adjusted(inset, inset, -inset, -inset);
        asked << ring.right;
    }
    const QList<bool> sides = RingView::badgeSides(drawn, asked);
    // Each ring is a window of its own, the later ones above: every ring keeps its
    // line off the other rings' badges, so each number reads whole.
    // A badge near the screen's edge is kept whole on the screen its ring is on.
    QList<QRectF> screens;
    for (const QRect& frame : std::as_const(frames)) {
        const QScreen* screen = QGuiApplication::screenAt(frame.center());
        if (!screen) screen = QGuiApplication::primaryScreen();
        screens << (screen ? QRectF(screen->geometry()) : QRectF());
    }
    QList<QRectF> badges;
    for (qsizetype i = 0; i < rings.size(); ++i) badges << RingView::badgeFor(drawn[i], sides[i], 1, screens[i]);
    for (qsizetype i = 0; i < rings.size(); ++i) {
        const GuideGeometry::Ring& ring = rings[i];
        const QRect frame = frames[i];
        auto* panel = new QWidget;
        FloatingWindow::Style style;
        style.clickThrough = true;
        // A managed window gets a frame from some window managers, which would take the clicks.
        style.outsideManager = true;
        style.translucent = true;
        FloatingWindow::prepare(panel, style);
        panel->setGeometry(frame);
        auto* view = new RingView(QRect(QPoint(), frame.size()), inset, ring.number, sides[i], panel);
        QList<QRectF> others;
        for (qsizetype j = 0; j < badges.size(); ++j)
            if (j != i && badges[j].intersects(QRectF(frame))) others << badges[j].translated(-QPointF(frame.topLeft()));
        view->setOtherBadges(others);
        if (!screens[i].isEmpty()) view->setBadgeWithin(screens[i].translated(-QPointF(frame.topLeft())));
        FloatingWindow::show(panel);
        shown() << panel;
    }
}

QList<QWidget*> panels()
{
    QList<QWidget*> out;
    for (const QPointer<QWidget>& panel : shown())
        if (panel) out << panel.data();
    return out;
}

}  // namespace GuideRings
