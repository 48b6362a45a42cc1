#pragma once
#include "usage/ActivityHeatmap.h"

#include <QWidget>

// The day heatmap, painted from its grid: a column per week, a cell per day.
class Heatmap : public QWidget {
    Q_OBJECT
public:
    explicit Heatmap(QWidget* parent = nullptr);
    // Today and the first weekday are read here, not while painting.
    void update(const ActivityReport& report);
    const ActivityHeatmap::Grid& grid() const { return m_grid; }
    // The cell under a point, if any.
    const ActivityHeatmap::Cell* cellAt(const QPoint& point) const;
    QColor fillOf(const ActivityHeatmap::Cell& cell) const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    ActivityHeatmap::Grid m_grid;
};
