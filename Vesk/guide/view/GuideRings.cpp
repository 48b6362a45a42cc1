#include "guide/view/GuideRings.h"

#include "guide/Guide.h"
#include "guide/GuideGeometry.h"
#include "guide/view/RingView.h"
#include "ui/FloatingWindow.h"

#include <QPointer>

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
    for (const GuideGeometry::Ring& ring : GuideGeometry::rings(Guide::state().steps(), top)) {
        // Placed once, in the toolkit's top-left space.
        const QRect frame = GuideGeometry::fromCocoa(ring.frame, top).toAlignedRect();
        auto* panel = new QWidget;
        FloatingWindow::Style style;
        style.clickThrough = true;
        // A managed window gets a frame from some window managers, which would take the clicks.
        style.outsideManager = true;
        style.translucent = true;
        FloatingWindow::prepare(panel, style);
        panel->setGeometry(frame);
        new RingView(QRect(QPoint(), frame.size()), GuideGeometry::ringInset, ring.number, ring.right, panel);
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
