#pragma once
#include "usage/PlanLimits.h"
#include "usage/UsageReport.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <utility>

// The token section as data: the period picker's rows, where the counts come
// from, the detail's header, token kinds, days and ranked breakdowns.
namespace TokenDetail {

// The period words and their labels, in the picker's order.
const QList<std::pair<QString, QString>>& periods();
// Where the token figures come from for a period word.
PlanLimits::Trust tokenTrust(const QString& period);
// Whether the detail is drawn for the period picked ("today" and "7").
bool showsDetail(const QString& period);
// The single note drawn instead: label, ": " and help text.
QString notCounted(const QString& period);

// "Tokens, today", "Tokens, last 9 days".
QString title(const UsageReport& report);
// The source row's trust: the report's own period's, "7" when it has none.
PlanLimits::Trust sourceTrust(const UsageReport& report);

struct Verdict {
    QString label;
    QString icon;
    bool bad = false;  // drawn in red
};
// The report's own check that every breakdown sums back to the total.
Verdict addsUp(bool tiesOut);
inline const QString kAddsUpHelp = QStringLiteral("Every breakdown below sums back to the total");

struct KindRow {
    QString label;
    qint64 count = 0;
    QString share;
    QString note;
};
QList<KindRow> kinds(const UsageReport& report);

struct DayBar {
    QString label;  // a day key's month and day ("12/5", by the region), else the key's last five characters
    qint64 total = 0;
};
QList<DayBar> byDay(const UsageReport& report);

struct BarRow {
    QString key;   // empty for the "N more" row
    QString name;
    qint64 count = 0;
    bool operator==(const BarRow&) const = default;
};
// The first `limit` entries by total, largest first, then "N more" with the
// sum of the rest, unless the rest add up to less than one.
QList<BarRow> breakdown(const QMap<QString, UsageReport::Tokens>& entries, int limit,
                        const std::function<QString(const QString&)>& name);

struct Breakdown {
    QString title;
    QList<BarRow> rows;
};
// "Where from", "Projects" and "Models", in this order.
QList<Breakdown> breakdowns(const UsageReport& report);
// The name a source key is listed under.
QString sourceName(const QString& key);
// "1.2M · 40%".
QString figures(qint64 count, qint64 grand);
// The bar's width in a row `available` wide: never below 2.
double barWidth(double available, qint64 count, qint64 grand);

QString footer();
inline const QString kLive = QStringLiteral("live, not saved");
inline const QString kByDay = QStringLiteral("By day");

}  // namespace TokenDetail
