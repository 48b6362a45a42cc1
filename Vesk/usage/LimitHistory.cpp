/*
 * Turns saved limit readings into what a chart draws: points, lines, axis ticks and a caption.
 * plot flattens the readings into named points, takes the time range from range and keeps the
 * points inside it. lines then groups those points by name and thins them to the chart's width,
 * while ticks places labels over the same range. The period string ("today", "7", "30", "year" or
 * anything else, which means the whole history) steers both range and axis, so it must be the same
 * in each call. The current time is passed in, not read here.
 */
#include "usage/LimitHistory.h"

#include "app/Dates.h"
#include "app/AppName.h"

#include <QLocale>
#include <algorithm>
#include <functional>

namespace LimitHistory {
namespace {

QDateTime startOfDay(const QDateTime& now)
{
    return now.date().startOfDay();
}

// Keeps the fraction down to milliseconds: 1765540800.25 becomes 1765540800250.
QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

}  // namespace

// Maps names found in older readings to the present ones. lines groups by name, so without this
// one limit would be drawn as two lines.
const QMap<QString, QString>& oldNames()
{
    static const QMap<QString, QString> names{
        {QStringLiteral("5-hour session"), QStringLiteral("5-hour limit")},
        {QStringLiteral("Week \u00B7 all models"), QStringLiteral("Weekly \u00B7 all models")},
        {QStringLiteral("Week \u00B7 Fable"), QStringLiteral("Weekly \u00B7 Fable")},
    };
    return names;
}

Range range(const QString& period, const std::optional<QDateTime>& first, const QDateTime& now)
{
    QDateTime from;
    if (period == QLatin1String("today")) from = startOfDay(now);
    else if (period == QLatin1String("7")) from = now.addSecs(-604800);
    else if (period == QLatin1String("30")) from = now.addSecs(-2592000);
    else if (period == QLatin1String("year")) {
        const QDate jan1(now.date().year(), 1, 1);
        from = jan1.isValid() ? jan1.startOfDay() : now;
    } else {
        // Today is the least this range covers: an earlier first reading moves the start back, a
        // missing one leaves it at midnight.
        from = startOfDay(now);
        if (first && *first < from) from = *first;
    }
    // Keeps from at or before to for the callers.
    if (!from.isValid() || from > now) from = now;
    return {from, now};
}

Plot plot(const QList<UsageReport::Reading>& history, const std::optional<UsageReport::Limits>& current,
          const QString& period, const QDateTime& now)
{
    Plot out;
    QList<Point> all;
    const QString atKey = QStringLiteral("at");
    for (const UsageReport::Reading& reading : history) {
        const std::optional<double> at = reading.value(atKey);
        if (!at) continue;
        const QDateTime date = fromSeconds(*at);
        for (const auto& [key, value] : reading.values) {
            if (key == atKey) continue;
            all.append({date, oldNames().value(key, key), value});
            // Taken over the whole history before any filtering, and only from readings that hold
            // a value besides the time. range needs it, so the points cannot be filtered in this
            // loop.
            if (!out.first || date < *out.first) out.first = date;
        }
    }
    out.range = range(period, out.first, now);
    // The current windows are placed at the very end of the range, so they pass the filter below
    // and come after the saved points.
    if (current)
        for (const UsageReport::Window& w : current->windows) all.append({out.range.to, w.name, double(w.pct)});
    for (const Point& p : all)
        if (p.at >= out.range.from && p.at <= out.range.to) out.points.append(p);
    return out;
}

// Keeps at most one point per line and slice while the points come in time order, so a long
// history costs no more than the chart has columns. Lines stand in the order in which their names
// first appear; index and lastSlot follow the same numbering as out.
QList<Line> lines(const Plot& plot, int columns)
{
    columns = std::max(columns, 1);
    const qint64 from = plot.range.from.toMSecsSinceEpoch();
    // At least 1, since the slot is found by dividing by it.
    const qint64 span = std::max<qint64>(plot.range.to.toMSecsSinceEpoch() - from, 1);
    QList<Line> out;
    QMap<QString, int> index;
    QList<int> lastSlot;
    for (const Point& p : plot.points) {
        auto it = index.find(p.name);
        if (it == index.end()) {
            it = index.insert(p.name, int(out.size()));
            out.append({p.name, {}});
            lastSlot.append(-1);
        }
        Line& line = out[*it];
        const qint64 x = p.at.toMSecsSinceEpoch();
        // Over an hour cut into 6 columns, a point at 25 minutes falls in slot 2 (1500000 * 6 /
        // 3600000). One at the very end would get 6 and is clamped to 5. The point keeps its real
        // time; the slot serves for thinning alone.
        const int slot = int(std::clamp<qint64>((x - from) * columns / span, 0, columns - 1));
        const QPointF point(double(x), p.pct);
        // Saved readings come in time order: a later one in the same slice stands for it.
        if (slot == lastSlot[*it] && !line.points.isEmpty()) line.points.last() = point;
        else line.points.append(point);
        lastSlot[*it] = slot;
    }
    return out;
}

QString axisFormat(const QString& period)
{
    if (period == QLatin1String("today")) return Dates::hourPattern();
    if (period == QLatin1String("7") || period == QLatin1String("30")) return Dates::dayMonthPattern();
    return QStringLiteral("MMM");
}

QString axisLabel(const QString& period, const QDateTime& date)
{
    if (period == QLatin1String("7") || period == QLatin1String("30"))
        return Dates::day(date.date(), {.year = false, .abbreviated = true});
    return QLocale().toString(date, axisFormat(period));
}

QList<Tick> ticks(const QString& period, const Range& range)
{
    if (!range.from.isValid() || !range.to.isValid() || range.to <= range.from) return {};
    // The first whole unit at or after the start, the count of units the range spans,
    // and the step from one to the next.
    QDateTime first;
    std::function<QDateTime(const QDateTime&, int)> add;
    qint64 units = 0;
    if (period == QLatin1String("today")) {
        first = QDateTime(range.from.date(), QTime(range.from.time().hour(), 0));
        if (first < range.from) first = first.addSecs(3600);
        add = [](const QDateTime& t, int n) { return t.addSecs(3600LL * n); };
        units = range.from.secsTo(range.to) / 3600;
    } else if (period == QLatin1String("7") || period == QLatin1String("30")) {
        first = range.from.date().startOfDay();
        // A range seldom starts at midnight; the tick then moves to the next day so that it does
        // not lie before the range.
        if (first < range.from) first = range.from.date().addDays(1).startOfDay();
        // Steps by calendar day and asks for the day's start anew, so ticks stay at the start of
        // the day when the clocks change. Adding 86400 seconds would drift by an hour.
        add = [](const QDateTime& t, int n) { return t.date().addDays(n).startOfDay(); };
        units = range.from.date().daysTo(range.to.date());
    } else {
        const QDate d = range.from.date();
        first = QDate(d.year(), d.month(), 1).startOfDay();
        if (first < range.from) first = QDate(d.year(), d.month(), 1).addMonths(1).startOfDay();
        add = [](const QDateTime& t, int n) { return t.date().addMonths(n).startOfDay(); };
        units = (range.to.date().year() - d.year()) * 12 + range.to.date().month() - d.month();
    }
    // Rounds up so that the range spans at most 7 steps: 30 days give (30 + 6) / 7 = 5, a label
    // every fifth day, and 7 days give 1.
    const int step = int(std::max<qint64>(1, (units + 6) / 7));
    QList<Tick> out;
    for (QDateTime t = first; t <= range.to; t = add(t, step)) out.append({t.toMSecsSinceEpoch(), axisLabel(period, t)});
    // A label the axis shows twice (a month of another year) carries its year.
    QMap<QString, int> times;
    // Counted in a pass of its own, because the first of two equal labels needs the year as well:
    // with January of two years on the axis, both get theirs.
    for (const Tick& tick : out) ++times[tick.label];
    for (Tick& tick : out)
        if (times.value(tick.label) > 1)
            tick.label += QLatin1Char(' ') + QString::number(QDateTime::fromMSecsSinceEpoch(tick.at).date().year());
    return out;
}

QString caption(const std::optional<QDateTime>& first)
{
    if (!first)
        return AppName::shown() + QStringLiteral(" saves each /usage reading, every 15 minutes while it runs. The chart fills in from here.");
    return QStringLiteral("From /usage, recorded since ") + Dates::dayAt(*first, {.year = false, .abbreviated = true}, QStringLiteral(", ")) +
           QStringLiteral(", every 15 minutes while ") + AppName::shown() +
           QStringLiteral(" runs. Nothing before that is shown.");
}

}  // namespace LimitHistory
