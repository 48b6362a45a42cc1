#include "teamchat/view/TypingDots.h"

#include "base/Time.h"
#include "teamchat/BubbleParts.h"

#include <QPainter>
#include <QtMath>

TypingDots::TypingDots(const QColor& color, qreal size, QWidget* parent) : QWidget(parent), m_color(color), m_size(size)
{
    m_timer.setInterval(150);
    connect(&m_timer, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize TypingDots::sizeHint() const
{
    return QSize(qCeil(3 * m_size + 2 * m_size * 0.7), qCeil(m_size));
}

void TypingDots::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const double seconds = Time::now().toMSecsSinceEpoch() / 1000.0;
    const qreal top = (height() - m_size) / 2;
    for (int i = 0; i < 3; ++i) {
        QColor dot = m_color;
        dot.setAlphaF(float(m_color.alphaF() * BubbleParts::dotOpacity(seconds, i)));
        p.setBrush(dot);
        p.drawEllipse(QRectF(i * m_size * 1.7, top, m_size, m_size));
    }
}

void TypingDots::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_timer.start();
}

void TypingDots::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_timer.stop();
}
