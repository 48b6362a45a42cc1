/*
 * No phase is stored: each draw computes the three dots' brightness from the current time, so a
 * missed clock step does not delay the wave.
 */
#include "ui/ThinkingDots.h"

#include "base/Time.h"
#include "ui/DotSprite.h"
#include "ui/ThinkingDotsClock.h"

#include <QPainter>
#include <cmath>

ThinkingDots::ThinkingDots(QWidget* parent) : MovingMark(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The clock drops a follower when it is destroyed, so no unfollow is needed.
    ThinkingDotsClock::shared().follow(this, [this] { step(); });
}

bool ThinkingDots::animating() const
{
    return ThinkingDotsClock::shared().moving(this);
}

QColor ThinkingDots::orange()
{
    static const QColor colour = QColor::fromRgbF(0.85f, 0.47f, 0.34f, 1.0f);
    return colour;
}

qreal ThinkingDots::opacity(int i, double t)
{
    // Each dot trails its left neighbour by 2.1 / 4 ≈ 0.53 s; at t = 0 dot 0 has 0.65, dot 1 about
    // 0.35.
    return 0.3 + 0.7 * 0.5 * (1 + std::sin(4 * t - 2.1 * i));
}

double ThinkingDots::now()
{
    return double(Time::nowMs()) / 1000.0;
}

QSize ThinkingDots::sizeHint() const
{
    return {3 * kDot + 2 * kGap, kDot};
}

void ThinkingDots::draw(QPainter& p)
{
    // Read once, so all three dots show the same instant.
    const double t = now();
    const QSize hint = sizeHint();
    const QPointF origin((width() - hint.width()) / 2.0, (height() - hint.height()) / 2.0);
    for (int i = 0; i < 3; ++i) {
        QColor c = orange();
        c.setAlphaF(float(opacity(i, t)));
        DotSprite::draw(p, QRectF(origin + QPointF(i * (kDot + kGap), 0), QSizeF(kDot, kDot)), c);
    }
}
