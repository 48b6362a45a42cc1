/*
 * Draws three dots whose opacity is worked out from the current time. The shared clock calls
 * step(), and a repaint then calls draw(), which takes each dot's phase from Time::nowMs(), so no
 * animation state is kept between frames and a late or skipped step leaves the wave in the right
 * place.
 */
#include "teamchat/view/TypingDots.h"

#include "base/Time.h"
#include "teamchat/thread/BubbleParts.h"
#include "ui/DotSprite.h"
#include "ui/ThinkingDotsClock.h"

#include <QPainter>
#include <QtMath>

TypingDots::TypingDots(const QColor& color, qreal size, QWidget* parent) : MovingMark(parent), m_color(color), m_size(size)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Every step: the wave is slow, the clock's four frames a second draw it well.
    ThinkingDotsClock::shared().follow(this, [this] { step(); });
}

bool TypingDots::animating() const
{
    return ThinkingDotsClock::shared().moving(this);
}

QSize TypingDots::sizeHint() const
{
    // Dots start 1.7 sizes apart, leaving gaps of 0.7: at size 3.5 that is 10.5 + 4.9 = 15.4,
    // rounded up to 16 wide and 4 high. Change it together with the 1.7 in draw().
    return QSize(qCeil(3 * m_size + 2 * m_size * 0.7), qCeil(m_size));
}

void TypingDots::draw(QPainter& p)
{
    const double seconds = double(Time::nowMs()) / 1000.0;
    const qreal top = (height() - m_size) / 2;
    for (int i = 0; i < 3; ++i) {
        QColor dot = m_color;
        dot.setAlphaF(float(m_color.alphaF() * BubbleParts::dotOpacity(seconds, i)));
        DotSprite::draw(p, QRectF(i * m_size * 1.7, top, m_size, m_size), dot);
    }
}
