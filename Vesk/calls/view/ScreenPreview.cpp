/*
 * Paints a picture of a screen share, or a symbol with a line of text while there is no picture.
 * Nothing is cached here: each change signalled by the share asks for a repaint, which reads the
 * thumbnail or the target's name afresh. The share is held by reference, so it must outlive the
 * view.
 */
#include "calls/view/ScreenPreview.h"

#include "calls/ScreenShare.h"
#include "ui/Symbols.h"

#include <QPainter>

ScreenPreview::ScreenPreview(ScreenShare& share, QWidget* parent) : QWidget(parent), m_share(share)
{
    connect(&share, &ScreenShare::changed, this, qOverload<>(&QWidget::update));
}

void ScreenPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    if (const auto& thumbnail = m_share.thumbnail()) {
        const QSizeF size = QSizeF(thumbnail->size()).scaled(QSizeF(this->size()), Qt::KeepAspectRatioByExpanding);
        QRectF target(QPointF(), size);
        target.moveCenter(QRectF(rect()).center());
        painter.drawImage(target, *thumbnail);
        return;
    }
    QFont font = this->font();
    font.setPixelSize(11);
    const QString text = QStringLiteral("Sharing ") + m_share.target().name();
    const QFontMetricsF metrics(font);
    const qreal symbol = 22;
    // Symbol, gap and text are centred as one block: with text 14 high the block is 42, so in a
    // view 142 high it starts at 50.
    const qreal total = symbol + 6 + metrics.height();
    const qreal top = (height() - total) / 2;
    Symbols::paint(&painter, QRectF((width() - symbol) / 2, top, symbol, symbol), QStringLiteral("rectangle.on.rectangle"),
                       QColor(255, 255, 255, 128));
    painter.setFont(font);
    painter.setPen(QColor(255, 255, 255, 153));
    const QRectF line(0, top + symbol + 6, width(), metrics.height());
    painter.drawText(line, Qt::AlignHCenter | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, width() - 8));
}
