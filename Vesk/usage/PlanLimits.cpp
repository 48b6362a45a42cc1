/*
 * Turns a plan-limit reading into what its section displays: badge, tint, bar fill, percentage,
 * caption and note lines. The functions are independent of one another and keep no state beyond
 * the badge, which is built once on first use. Raw percentages go in unclamped, so limiting
 * happens only where a bar is sized.
 */
#include "usage/PlanLimits.h"

#include "app/AppName.h"
#include "app/RelativeDate.h"

#include <algorithm>

namespace PlanLimits {

const Trust& verified()
{
    static const Trust t{QStringLiteral("Verified"), QStringLiteral("checkmark.seal"),
                         QStringLiteral("Claude's own numbers, read from Claude Code's /usage. Nothing here is worked out by ") +
                             AppName::shown() + QLatin1Char('.')};
    return t;
}

Tint tint(qint64 pct)
{
    if (pct < 50) return Tint::accent;
    if (pct < 80) return Tint::orange;
    return Tint::red;
}

// Clamps both ends: 130 fills the bar at 1.0 and a negative value gives 0, while percentText still
// prints the 130.
double fraction(qint64 pct)
{
    return std::clamp(double(pct) / 100.0, 0.0, 1.0);
}

QString percentText(qint64 pct)
{
    return QString::number(pct) + QLatin1Char('%');
}

bool shown(const std::optional<UsageReport::Limits>& limits)
{
    return limits && !limits->windows.isEmpty();
}

QString caption(double at, const QDateTime& now)
{
    // `at` is in seconds since 1970.
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(qint64(at * 1000.0));
    return QStringLiteral("From Claude Code's /usage, ") + RelativeDate::text(when, now) +
           QStringLiteral(". The same limits Claude Code and ") + AppName::shown() +
           QStringLiteral("'s agents draw from.");
}

QList<NoteLine> noteLines(const std::optional<QStringList>& notes)
{
    QList<NoteLine> out;
    if (!notes) return out;
    for (const QString& line : *notes) {
        qsizetype from = 0;
        qsizetype to = line.size();
        auto blank = [&](qsizetype i) { return line.at(i) == QLatin1Char(' ') || line.at(i) == QLatin1Char('\t'); };
        while (from < to && blank(from)) ++from;
        while (to > from && blank(to - 1)) --to;
        // The indent is tested on the untrimmed line, since trimming removes it: "  a " gives "a"
        // with sub set. A blank line still yields an entry, with empty text.
        out.append({line.mid(from, to - from), line.startsWith(QLatin1String("  "))});
    }
    return out;
}

QString checkLabel(bool checking)
{
    return checking ? QStringLiteral("Checking…") : QStringLiteral("Check now");
}

}  // namespace PlanLimits
