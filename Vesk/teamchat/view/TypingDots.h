#pragma once
#include "ui/MovingMark.h"

#include <QColor>

// Three dots with a wave of opacity running through them, stepping with the
// shared ThinkingDotsClock while their window shows them; a step draws only
// the dots (MovingMark).
class TypingDots : public MovingMark {
    Q_OBJECT
public:
    TypingDots(const QColor& color, qreal size, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    bool animating() const;
    void setColor(const QColor& color)
    {
        m_color = color;
        update();
    }

protected:
    void draw(QPainter& painter) override;

private:
    QColor m_color;
    qreal m_size;
};
