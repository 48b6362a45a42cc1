/*
 * Shapes a usage report into the rows and texts of the token section. The period word decides
 * first: only some periods show the detail, and the rest get a single note made from the same
 * trust text. For a shown period the report's totals are split by kind, by day and by source,
 * project and model, the last three through one shared ranking function. Everything is computed
 * from the arguments, with no state kept between calls.
 */
#include "usage/TokenDetail.h"

#include "app/AppName.h"
#include "app/Dates.h"
#include "base/Text.h"
#include "usage/UsageFormat.h"

#include <algorithm>

namespace TokenDetail {

const QList<std::pair<QString, QString>>& periods()
{
    static const QList<std::pair<QString, QString>> rows{
        {QStringLiteral("today"), QStringLiteral("Today")},   {QStringLiteral("7"), QStringLiteral("7 days")},
        {QStringLiteral("30"), QStringLiteral("30 days")},    {QStringLiteral("year"), QStringLiteral("This year")},
        {QStringLiteral("all"), QStringLiteral("All time")},
    };
    return rows;
}

PlanLimits::Trust tokenTrust(const QString& period)
{
    // Two wordings are enough because the text is used only when showsDetail accepts the period,
    // which is "today" or "7". Letting another period through there would label it "last 7 days"
    // here.
    const QString since = period == QLatin1String("today") ? QStringLiteral("since midnight")
                                                           : QStringLiteral("last 7 days");
    if (showsDetail(period))
        return {QStringLiteral("From transcripts"), QStringLiteral("doc.text.magnifyingglass"),
                QStringLiteral("Counted from Claude Code's transcripts on this computer, ") + since +
                    QStringLiteral(". /usage prints no token count, so these tokens aren't verified. Its request counts are checked beside this.")};
    return {QStringLiteral("Not counted"), QStringLiteral("info.circle"),
            QStringLiteral("Tokens are shown for today and 7 days only, the periods /usage can check. Past that they'd be worked out from transcript files, which can be deleted or edited. The history above is /usage's own numbers.")};
}

bool showsDetail(const QString& period)
{
    return period == QLatin1String("today") || period == QLatin1String("7");
}

QString notCounted(const QString& period)
{
    const PlanLimits::Trust t = tokenTrust(period);
    return t.label + QStringLiteral(": ") + t.help;
}

// A report whose period is one of the picker's words takes that label in lower case, so "7" gives
// "Tokens, 7 days". With no period, or a word not in the list, the title falls back to the
// report's day count.
QString title(const UsageReport& report)
{
    if (report.period)
        for (const auto& [word, label] : periods())
            if (word == *report.period) return QStringLiteral("Tokens, ") + label.toLower();
    return QStringLiteral("Tokens, last ") + Text::counted(report.days, QStringLiteral("day"), QStringLiteral("days"));
}

PlanLimits::Trust sourceTrust(const UsageReport& report)
{
    return tokenTrust(report.period.value_or(QStringLiteral("7")));
}

Verdict addsUp(bool tiesOut)
{
    if (tiesOut) return {QStringLiteral("Adds up"), QStringLiteral("checkmark.seal"), false};
    return {QStringLiteral("Doesn't add up: a bug"), QStringLiteral("exclamationmark.triangle"), true};
}

// The shares are taken of the grand total and rounded one by one, so the printed percentages need
// not add up to 100.
QList<KindRow> kinds(const UsageReport& report)
{
    const qint64 grand = report.total.total();
    const auto row = [grand](const char* label, qint64 n, const char* note) {
        return KindRow{QString::fromUtf8(label), n, UsageFormat::pct(n, grand), QString::fromUtf8(note)};
    };
    return {row("Cache reads", report.total.cache_read, "Claude re-reading the conversation so far"),
            row("Cache writes", report.total.cache_write, "new context saved for re-reading"),
            row("Output", report.total.output, "what Claude wrote"),
            row("Fresh input", report.total.input, "new words not in the cache")};
}

QList<DayBar> byDay(const UsageReport& report)
{
    QList<DayBar> out;
    // Keys ("2026-12-11") in text order, each worded as every date of the program is, in
    // the region's order ("Dec 11", "11 Dec"); a key that is no date as it stands.
    for (auto it = report.by_day.cbegin(); it != report.by_day.cend(); ++it) {
        const QDate day = QDate::fromString(it.key(), Qt::ISODate);
        // The bar's figure is the day's total over all token kinds.
        out.append({day.isValid() ? Dates::day(day, {.year = false, .abbreviated = true}) : it.key(), it.value().total()});
    }
    return out;
}

// With a limit of 2 and totals 50, 30, 15 and 5, the result is the rows for 50 and 30, then "2
// more" with 20. An empty map gives no rows.
QList<BarRow> breakdown(const QMap<QString, UsageReport::Tokens>& entries, int limit,
                        const std::function<QString(const QString&)>& name)
{
    QList<std::pair<QString, qint64>> sorted;
    for (auto it = entries.cbegin(); it != entries.cend(); ++it) sorted.append({it.key(), it.value().total()});
    // The map is walked in key order and the sort is stable, so entries with equal totals stay in
    // key order and the rows don't jump about between refreshes.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
    QList<BarRow> out;
    qint64 rest = 0;
    for (qsizetype i = 0; i < sorted.size(); ++i) {
        if (i < limit) out.append({sorted[i].first, name(sorted[i].first), sorted[i].second});
        else rest += sorted[i].second;
    }
    // The extra row has an empty key, which marks it as no real entry. When the leftover entries
    // sum to 0 it is left out.
    if (sorted.size() > limit && rest >= 1)
        out.append({QString(), QString::number(sorted.size() - limit) + QStringLiteral(" more"), rest});
    return out;
}

// Every key other than "vesk" gets the second name, so two such keys would show as two rows with
// the same name.
QString sourceName(const QString& key)
{
    return key == QLatin1String("vesk") ? AppName::shown() + QStringLiteral("'s agents")
                                        : QStringLiteral("Claude Code sessions");
}

QList<Breakdown> breakdowns(const UsageReport& report)
{
    // Models without tokens are dropped before ranking, so they neither take a row nor swell the
    // number in "N more". Sources and projects are not filtered this way.
    QMap<QString, UsageReport::Tokens> models;
    for (auto it = report.by_model.cbegin(); it != report.by_model.cend(); ++it)
        if (it.value().total() != 0) models.insert(it.key(), it.value());
    return {{QStringLiteral("Where from"), breakdown(report.by_source, 20, sourceName)},
            {QStringLiteral("Projects"), breakdown(report.by_project, 8, UsageFormat::project)},
            {QStringLiteral("Models"), breakdown(models, 20, [](const QString& k) { return k; })}};
}

QString figures(qint64 count, qint64 grand)
{
    return UsageFormat::shortText(count) + QStringLiteral(" \u00B7 ") + UsageFormat::pct(count, grand);
}

double barWidth(double available, qint64 count, qint64 grand)
{
    // A grand total of 0 is treated as 1 to avoid dividing by zero. With 200 available, 30 of 120
    // gives 50.
    const double w = available * double(count) / double(std::max<qint64>(grand, 1));
    // The minimum applies to a count of 0 as well, so each row keeps a visible sliver.
    return std::max(w, 2.0);
}

QString footer()
{
    return QStringLiteral("From Claude Code's own transcripts on this computer (~/.claude/projects). Claude chats on claude.ai aren't stored locally, so they aren't counted.");
}

}  // namespace TokenDetail
