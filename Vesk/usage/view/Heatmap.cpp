/*
 * Lays out a prepared grid with weeks as columns and days as rows, and answers tooltips for it.
 * update() stores the grid; the size hint, painting and hit testing then read that copy with the
 * same step, so a cell is hit just where it is drawn.
 */
#include "usage/view/Heatmap.h"

#include "base/Time.h"
#include "usage/view/UsageStyle.h"

#include <QHelpEvent>
#include <QLocale>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kCell = 10;
constexpr int kStep = 13;  // a cell and the 3 points between cells
}  // namespace

Heatmap::Heatmap(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void Heatmap::update(const ActivityReport& report)
{
    m_grid = ActivityHeatmap::grid(report, Time::now().date(), QLocale().firstDayOfWeek());
    // The number of columns may have changed, and the fixed size policy makes the layout follow
    // the size hint alone.
    updateGeometry();
    QWidget::update();
}

QSize Heatmap::sizeHint() const
{
    // No gap follows the last column or row, so 3 is taken off: 10 columns give 127 by 88.
    return {m_grid.columns * kStep - 3, 7 * kStep - 3};
}

const ActivityHeatmap::Cell* Heatmap::cellAt(const QPoint& point) const
{
    const int w = point.x() / kStep;
    const int r = point.y() / kStep;
    // Division rounds towards zero, so without the sign check x = -5 would pass as column 0.
    if (point.x() < 0 || point.y() < 0 || w >= m_grid.weeks.size() || r >= 7) return nullptr;
    // x = 25 is column 1 at offset 12, which lies in the gap and hits nothing.
    if (point.x() % kStep >= kCell || point.y() % kStep >= kCell) return nullptr;
    // The pointer leads into m_grid, so it holds only until the next update().
    return &m_grid.weeks[w][r];
}

QColor Heatmap::fillOf(const ActivityHeatmap::Cell& cell) const
{
    QColor c;
    switch (cell.fill) {
    case ActivityHeatmap::Fill::clear: return Qt::transparent;
    case ActivityHeatmap::Fill::empty: c = UsageStyle::secondary(this); break;
    case ActivityHeatmap::Fill::accent: c = UsageStyle::accent(this); break;
    }
    c.setAlphaF(cell.opacity);
    return c;
}

void Heatmap::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int w = 0; w < m_grid.weeks.size(); ++w)
        for (int r = 0; r < m_grid.weeks[w].size(); ++r) {
            const ActivityHeatmap::Cell& cell = m_grid.weeks[w][r];
            if (cell.fill == ActivityHeatmap::Fill::clear) continue;
            p.setBrush(fillOf(cell));
            p.drawRoundedRect(QRectF(w * kStep, r * kStep, kCell, kCell), 2, 2);
        }
}

bool Heatmap::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const ActivityHeatmap::Cell* cell = cellAt(help->pos());
        if (cell && !cell->tooltip.isEmpty()) QToolTip::showText(help->globalPos(), cell->tooltip, this);
        else QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}
