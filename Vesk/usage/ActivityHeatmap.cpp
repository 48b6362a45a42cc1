/*
 * Lays out a report's daily message counts as week columns of seven cells, ready to draw. It fixes
 * the range of weeks first, then the busiest day, and then fills each cell relative to that day.
 */
#include "usage/ActivityHeatmap.h"

#include "app/Dates.h"

#include <algorithm>

namespace ActivityHeatmap {

Grid grid(const ActivityReport& report, const QDate& today, Qt::DayOfWeek firstDay)
{
    QDate start = today;
    if (!report.days.isEmpty()) {  // keys come in text order, which is date order
        const QDate first = QDate::fromString(report.days.firstKey(), QStringLiteral("yyyy-MM-dd"));
        if (first.isValid()) start = first;
    }
    // Steps back to the start of the current week: on a Wednesday (3) with Monday (1) first that
    // is 2 days, with Sunday (7) first it is 3.
    const QDate weekStart = today.addDays(-((today.dayOfWeek() - int(firstDay) + 7) % 7));
    const qint64 d = start.daysTo(weekStart);
    Grid out;
    out.columns = int(std::min<qint64>(std::max<qint64>(d / 7, 0), 52)) + 1;
    const QDate gridStart = weekStart.addDays(-7 * (out.columns - 1));

    qint64 top = 0;
    for (const ActivityReport::Day& day : report.days) top = std::max(top, day.messages);
    // Keeps the divisor below at 1 or more when no day has messages.
    if (top < 2) top = 1;

    for (int w = 0; w < out.columns; ++w) {
        QList<Cell> column;
        for (int r = 0; r < 7; ++r) {
            Cell cell;
            cell.date = gridStart.addDays(7 * w + r);
            // Later days of the current week keep the default clear cell, without count or
            // tooltip.
            if (cell.date <= today) {
                const auto it = report.days.constFind(cell.date.toString(QStringLiteral("yyyy-MM-dd")));
                const qint64 n = it == report.days.cend() ? 0 : it->messages;
                cell.count = n;
                if (n > 0) {
                    cell.fill = Fill::accent;
                    // With a top of 10, 5 messages give 0.65 and 10 give 1.0; the 0.3 base keeps a
                    // quiet day visible.
                    cell.opacity = double(n) * 0.7 / double(top) + 0.3;
                } else {
                    cell.fill = Fill::empty;
                    cell.opacity = 0.15;
                }
                cell.tooltip = Dates::day(cell.date, {.abbreviated = true}) + QStringLiteral(": ") +
                               QString::asprintf("%lld", static_cast<long long>(n)) + QStringLiteral(" messages");
            }
            column.append(cell);
        }
        out.weeks.append(column);
    }
    return out;
}

}  // namespace ActivityHeatmap
