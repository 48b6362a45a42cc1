#pragma once
#include "usage/ActivityReport.h"

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

// The day heatmap as data: one column per calendar week, the current week
// last, seven days each, from the report's earliest day (at most 53 weeks).
namespace ActivityHeatmap {

enum class Fill { clear, empty, accent };

struct Cell {
    QDate date;
    std::optional<qint64> count;  // none after today
    Fill fill = Fill::clear;
    double opacity = 0;  // of the accent or the secondary colour
    QString tooltip;
};

struct Grid {
    int columns = 1;
    QList<QList<Cell>> weeks;  // columns × 7
};

// Weeks begin on `firstDay` (the locale's first weekday).
Grid grid(const ActivityReport& report, const QDate& today, Qt::DayOfWeek firstDay);

}  // namespace ActivityHeatmap
