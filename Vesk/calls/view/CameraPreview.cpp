/*
 * Draws the newest camera frame over a dark rounded ground, about 30 times a second. Showing the
 * view starts the repaint timer, hiding it stops the timer, and each paint fetches the frame
 * itself. Without a running camera or a usable frame, painting ends after the ground, so the view
 * stays plain dark.
 */
#include "calls/view/CameraPreview.h"

#include "calls/CallCamera.h"
#include "platform/Camera.h"

#include <QPainter>
#include <QPainterPath>

CameraPreview::CameraPreview(QWidget* parent) : QWidget(parent)
{
    m_frames.setInterval(33);
    connect(&m_frames, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

void CameraPreview::showEvent(QShowEvent*)
{
    // Frames are read only while the call's camera runs and the preview shows.
    if (CallCamera::shared().running()) m_frames.start();
}

void CameraPreview::hideEvent(QHideEvent*)
{
    m_frames.stop();
}

void CameraPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 10, 10);
    painter.setClipPath(clip);
    painter.fillRect(rect(), QColor(20, 20, 20));
    if (!CallCamera::shared().running()) return;
    const std::optional<QImage> frame = Camera::shared().latestFrame();
    if (!frame || frame->isNull()) return;
    const QImage mirrored = frame->mirrored(true, false);
    // Expanding covers the whole view and lets the clip cut the excess: a 640 by 480 frame in a
    // 240 by 240 view becomes 320 by 240, losing 40 on each side.
    const QSizeF fill = QSizeF(mirrored.size()).scaled(QSizeF(size()), Qt::KeepAspectRatioByExpanding);
    QRectF target(QPointF(), fill);
    target.moveCenter(QRectF(rect()).center());
    painter.drawImage(target, mirrored);
}
