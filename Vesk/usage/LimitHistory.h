#pragma once
#include "usage/UsageReport.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QPointF>
#include <QString>
#include <optional>

// The limit history chart as data: the saved readings as one line per limit
// window over the chosen period, each line ending at the present moment with
// the current reading.
namespace LimitHistory {

// Window names that older readings used, by the names readings use now.
const QMap<QString, QString>& oldNames();

struct Range {
    QDateTime from;
    QDateTime to;
    bool operator==(const Range&) const = default;
};
// From the period's start to `now`: "today" the start of the day, "7" and
// "30" that many days of hours back, "year" the first of January, anything
// else the earlier of the start of today and `first`.
Range range(const QString& period, const std::optional<QDateTime>& first, const QDateTime& now);

struct Point {
    QDateTime at;
    QString name;
    double pct = 0;
    bool operator==(const Point&) const = default;
};

struct Plot {
    QList<Point> points;            // within the range, saved ones first
    std::optional<QDateTime> first; // the earliest saved reading
    Range range;
};
Plot plot(const QList<UsageReport::Reading>& history, const std::optional<UsageReport::Limits>& current,
          const QString& period, const QDateTime& now);

// One line of the chart: x in milliseconds since 1970, y the percentage.
struct Line {
    QString name;
    QList<QPointF> points;
};
// The points grouped by name, in the order names first come, each line with
// at most one point per `columns` slice of the range (the last of each), so
// a year of readings draws no more points than the chart is wide.
QList<Line> lines(const Plot& plot, int columns);

// The x axis's label format for a period: the hour, month and day, or month.
QString axisFormat(const QString& period);
QString axisLabel(const QString& period, const QDateTime& date);
// A mark of the x axis: where it stands (milliseconds since 1970) and its label.
struct Tick {
    qint64 at = 0;
    QString label;
    bool operator==(const Tick&) const = default;
};
// The x axis's marks over `range`, each on a whole unit of the period's labels so a
// label stands where its day (hour, month) begins: whole hours for "today", midnights
// for "7" and "30" (each day of a week, every few days of a month), first days of
// months otherwise; about six of them, at most eight.
QList<Tick> ticks(const QString& period, const Range& range);

// The caption under the chart.
QString caption(const std::optional<QDateTime>& first);

inline const QString kTitle = QStringLiteral("History");

}  // namespace LimitHistory
