#include "ui/MovingMark.h"

#include <QBackingStore>
#include <QEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QWindow>

MovingMark::MovingMark(QWidget* parent) : QWidget(parent) {}

void MovingMark::step()
{
    if (!stepOnScreen()) update();
}

void MovingMark::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    keepUnder(p, event->region());
    draw(p);
    ++m_frames;
}

void MovingMark::changeEvent(QEvent* event)
{
    // What lies under a mark in a new palette or style is painted anew with it.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange) m_under = QImage();
    QWidget::changeEvent(event);
}

void MovingMark::keepUnder(QPainter& p, const QRegion& painted)
{
    // A grab or a print paints elsewhere and leaves what is kept as it is.
    QBackingStore* store = window()->backingStore();
    QPaintDevice* device = store && p.paintEngine() ? p.paintEngine()->paintDevice() : nullptr;
    if (!device || device != store->paintDevice()) return;
    m_under = QImage();
    // Only a paint of the whole mark has what lies under all of it in the store.
    if (device->devType() != QInternal::Image || !(QRegion(rect()) - painted).isEmpty()) return;
    if (laidOver()) return;
    const auto* image = static_cast<const QImage*>(device);
    const QRect under = p.deviceTransform().mapRect(QRectF(rect())).toAlignedRect();
    if (!image->rect().contains(under)) return;
    m_under = image->copy(under);
    m_under.setDevicePixelRatio(image->devicePixelRatio());
    m_at = mapTo(window(), QPoint());
    m_shown = visibleRegion();
}

bool MovingMark::laidOver() const
{
    // A widget above the mark or one of its parents, where they overlap: a step
    // would draw over it. Windows of their own are the window manager's to stack.
    QRect area = rect();
    for (const QWidget* w = this; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget* parent = w->parentWidget();
        const QRect inParent = area.translated(w->pos());
        const QObjectList& siblings = parent->children();
        for (qsizetype i = siblings.indexOf(const_cast<QWidget*>(w)) + 1; i < siblings.size(); ++i) {
            const auto* s = qobject_cast<const QWidget*>(siblings[i]);
            if (s && !s->isWindow() && s->isVisible() && s->geometry().intersects(inParent)) return true;
        }
        area = inParent & parent->rect();
        if (area.isEmpty()) return false;
    }
    return false;
}

bool MovingMark::stepOnScreen()
{
    if (m_under.isNull() || !updatesEnabled()) return false;
    QWidget* top = window();
    QWindow* handle = top->windowHandle();
    QBackingStore* store = top->backingStore();
    if (!handle || !store || !handle->isExposed() || handle->surfaceType() != QSurface::RasterSurface) return false;
    // Under an effect (a fade) the mark reaches the window through the effect's picture.
    for (const QWidget* w = this; w; w = w->parentWidget())
        if (w->graphicsEffect()) return false;
    // Moved, resized or clipped otherwise since: the usual paint keeps what is under it anew.
    if (mapTo(top, QPoint()) != m_at || m_under.deviceIndependentSize() != QSizeF(size())) return false;
    if (visibleRegion() != m_shown) return false;
    const QRegion area = m_shown.translated(m_at);
    store->beginPaint(area);
    QPaintDevice* device = store->paintDevice();
    if (!device || device->devicePixelRatio() != m_under.devicePixelRatio()) {
        store->endPaint();
        m_under = QImage();
        return false;
    }
    {
        QPainter p(device);
        p.setClipRegion(area);
        p.translate(m_at);
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.drawImage(QPointF(0, 0), m_under);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
        draw(p);
    }
    store->endPaint();
    store->flush(area, handle);
    ++m_frames;
    ++m_framesOnScreen;
    return true;
}
