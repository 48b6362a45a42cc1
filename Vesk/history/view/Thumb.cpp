/*
 * Paints a picture file as a rounded tile and fetches its thumbnail when needed. The constructor
 * takes an image from the cache if there is one; otherwise the first show requests it, and the
 * callback stores the result, repaints and emits imageChanged. Until then paintTile draws the grey
 * placeholder.
 */
#include "history/view/Thumb.h"

#include "app/Palette.h"
#include "history/ThumbCache.h"
#include "platform/Workspace.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

void Thumb::paintTile(QPainter* painter, const QRectF& rect, const std::optional<QImage>& image, const QPalette& palette)
{
    const Palette::Tone tone = Palette::tone(palette);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(rect, 8, 8);
    painter->setClipPath(clip);
    if (image && !image->isNull()) {
        // Scaled to fill: the picture covers the tile, centred, its overflow cut.
        const QSizeF fill = QSizeF(image->size()).scaled(rect.size(), Qt::KeepAspectRatioByExpanding);
        const QRectF target(rect.center().x() - fill.width() / 2, rect.center().y() - fill.height() / 2, fill.width(), fill.height());
        painter->drawImage(target, *image);
    } else {
        QColor grey = Palette::secondary(tone);
        grey.setAlphaF(0.15);
        painter->fillRect(rect, grey);
    }
    // The outline is centred on the tile's edge, so the clip would cut away its outer half.
    painter->setClipping(false);
    painter->setPen(QPen(Palette::edge(tone), 0.5));
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(clip);
    painter->restore();
}

Thumb::Thumb(const QString& path, qreal size, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), m_path(path), m_size(size), m_onTap(std::move(onTap))
{
    setFixedSize(frame(size).toSize());
    // Made earlier: shown without waiting.
    m_image = ThumbCache::cached(path, pixels(size));
}

QSize Thumb::sizeHint() const { return frame(m_size).toSize(); }

void Thumb::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    load();
}

void Thumb::load()
{
    // Showing the tile again while a request is running starts no second one. A request that
    // brought no image leaves m_image empty, so the next show tries again.
    if (m_image || m_loading) return;
    m_loading = true;
    ThumbCache::request(m_path, pixels(m_size), this, [this](const std::optional<QImage>& image) {
        m_loading = false;
        m_image = image;
        update();
        Q_EMIT imageChanged();
    });
}

void Thumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintTile(&p, QRectF(rect()), m_image, palette());
}

void Thumb::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the tile cancels the tap. A double click contains two releases, so the tap
    // action runs for both, before and after the file is opened.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) m_onTap();
    QWidget::mouseReleaseEvent(event);
}

void Thumb::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Workspace::shared().openFile(m_path);
    QWidget::mouseDoubleClickEvent(event);
}
