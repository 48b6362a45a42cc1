#pragma once
#include "ui/MovingMark.h"

#include <QColor>

// The working mark: three small orange dots whose brightness runs from left to
// right, about once every 1.57 s. It steps with the shared ThinkingDotsClock,
// and only while its window shows it; a step draws only the dots (MovingMark).
class ThinkingDots : public MovingMark {
    Q_OBJECT
public:
    explicit ThinkingDots(QWidget* parent = nullptr);

    static QColor orange();
    // The opacity of dot `i` (0, 1, 2) at `t` seconds: 0.3 to 1.0.
    static qreal opacity(int i, double t);
    // The program's clock in seconds, which the dots follow.
    static double now();

    static constexpr int kDot = 6;
    static constexpr int kGap = 4;

    QSize sizeHint() const override;
    bool animating() const;

protected:
    void draw(QPainter& painter) override;
};
