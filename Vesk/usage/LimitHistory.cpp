#include "usage/LimitHistory.h"

#include "app/Dates.h"
#include "app/AppName.h"

#include <QLocale>
#include <algorithm>

namespace LimitHistory {
namespace {

QDateTime startOfDay(const QDateTime& now)
{
    return now.date().startOfDay();
}

QDateTime fromSeconds(double seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000.0));
}

}  // namespace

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
        from = startOfDay(now);
        if (first && *first < from) from = *first;
    }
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
            if (!out.first || date < *out.first) out.first = date;
        }
    }
    out.range = range(period, out.first, now);
    if (current)
        for (const UsageReport::Window& w : current->windows) all.append({out.range.to, w.name, double(w.pct)});
    for (const Point& p : all)
        if (p.at >= out.range.from && p.at <= out.range.to) out.points.append(p);
    return out;
}

QList<Line> lines(const Plot& plot, int columns)
{
    columns = std::max(columns, 1);
    const qint64 from = plot.range.from.toMSecsSinceEpoch();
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
    return QLocale().toString(date, axisFormat(period));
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
