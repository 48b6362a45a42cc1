/*
 * Shows one pop-over at a time under a chart box, driven by the key in HubPaneState::inspect. A
 * change of that key runs follow, which closes a pop-over of another key, moves one that already
 * matches, or queues show; show builds the content and place positions it. Closing feeds back by
 * clearing the key. After a rebuild the chart calls clear, then add for each box, then follow.
 */
#include "fleet/view/ChartPopovers.h"

#include "hubstate/HubPaneState.h"
#include "ui/Popover.h"

#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

ChartPopovers::ChartPopovers(HubPaneState& state, QWidget* owner) : QObject(owner), m_state(state), m_owner(owner)
{
    connect(&state, &HubPaneState::togglesChanged, this, &ChartPopovers::follow);
}

void ChartPopovers::clear() { m_boxes.clear(); }

void ChartPopovers::add(const QString& key, QWidget* anchor, Content content)
{
    m_boxes.insert(key, Box{anchor, std::move(content)});
}

bool ChartPopovers::shows(const QString& key) const { return m_state.inspect() && *m_state.inspect() == key; }

void ChartPopovers::setShows(const QString& key, bool on)
{
    if (!on && shows(key)) m_state.setInspect(std::nullopt);
}

void ChartPopovers::closeAll()
{
    if (m_pop) m_pop->close();
}

void ChartPopovers::follow()
{
    const std::optional<QString>& key = m_state.inspect();
    if (m_pop && (!key || *key != m_popKey)) {
        m_pop->close();
        m_pop.clear();  // it goes later; the next one need not wait for that
    }
    if (!key || !m_boxes.contains(*key)) return;
    if (m_pop) {
        place();  // the same pop-over, under its box as drawn now
        return;
    }
    // Opened from the event loop, so a pop-over giving way has finished closing.
    QTimer::singleShot(0, this, [this, want = *key] {
        // The state may change before this runs: a second queued call finds m_pop set, and a
        // replaced key no longer matches.
        if (!m_pop && m_state.inspect() == want) show(want);
    });
}

void ChartPopovers::show(const QString& key)
{
    const Box box = m_boxes.value(key);
    // An unknown key yields a Box with a null anchor, so its empty content is not called.
    if (!box.anchor || !m_owner->isVisible()) return;
    auto* pop = new Popover(m_owner);
    auto* v = new QVBoxLayout(pop);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(box.content());
    m_pop = pop;
    m_popKey = key;
    connect(pop, &Popover::closed, this, [this, key] {
        // Compared with the captured key, since inspect may already name the next box.
        if (m_state.inspect() == key) m_state.setInspect(std::nullopt);
    });
    pop->adjustSize();
    place();
    pop->show();
}

void ChartPopovers::place()
{
    const Box box = m_boxes.value(m_popKey);
    if (!m_pop || !box.anchor) return;
    const QRect anchor = onScreen(box.anchor);
    QPoint at(anchor.center().x() - m_pop->width() / 2, anchor.bottom() + 4);
    if (const QScreen* screen = m_owner->screen()) {
        const QRect room = screen->availableGeometry();
        // On a screen from 0 to 1919, a 300 wide pop-over starts at 1619 at most; qMax keeps the
        // bounds in order when it is wider than the screen.
        at.setX(qBound(room.left(), at.x(), qMax(room.left(), room.right() - m_pop->width())));
        // No room below: above the box instead.
        if (at.y() + m_pop->height() > room.bottom()) at.setY(anchor.top() - m_pop->height() - 4);
        at.setY(qBound(room.top(), at.y(), qMax(room.top(), room.bottom() - m_pop->height())));
    }
    m_pop->move(at);
}

QRect ChartPopovers::onScreen(QWidget* widget)
{
    QWidget* top = widget->window();
    // Inside a canvas the bounds go through the scene and its first view, so at half zoom a 200 by
    // 60 box measures about 100 by 30.
    if (QGraphicsProxyWidget* proxy = top->graphicsProxyWidget(); proxy && proxy->scene()) {
        const QRectF inTop(widget->mapTo(top, QPoint(0, 0)), QSizeF(widget->size()));
        const QPolygonF inScene = proxy->mapToScene(inTop);
        const QList<QGraphicsView*> views = proxy->scene()->views();
        if (!views.isEmpty()) {
            QGraphicsView* view = views.first();
            const QRect r = view->mapFromScene(inScene).boundingRect();
            return {view->viewport()->mapToGlobal(r.topLeft()), r.size()};
        }
    }
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}
