#pragma once
#include <QWidget>

// The lead's badge on a roster circle: a white star on the lead colour, set on
// the circle's bottom-trailing corner, 3 points out.
class LeadStar : public QWidget {
    Q_OBJECT
public:
    static constexpr int size = 16;
    explicit LeadStar(QWidget* parent = nullptr);
    // Places the badge on a circle of `circle` (in the parent's coordinates).
    void placeOn(const QRect& circle);

protected:
    void paintEvent(QPaintEvent* event) override;
};
