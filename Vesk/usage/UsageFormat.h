#pragma once
#include "usage/UsageReport.h"

#include <QString>
#include <QStringList>
#include <optional>

// The texts every section of the Usage window shares: compact numbers and
// percentages, the reset text of a limit window, readable project names, and
// the request tie-out between the token scan and /usage. No state; numbers in
// printf formats use the C locale, grouped counts and weekdays the user's.
namespace UsageFormat {

// 999, 1k, 1000k, 1.2M, 1.0B.
QString shortText(qint64 n);
// A whole number grouped as the user's region writes it (8,790; 8.790 in Germany).
QString grouped(qint64 n);
// "0%", "<1%", "2%": the part's share of the whole, halves rounded away from zero.
QString pct(qint64 part, qint64 whole);
// "Resets in 5 min", "Resets in 2 hr 5 min", "Resets Tue 3:05 PM", "Resets " and
// the reading's own words, or nothing; by the program's clock and local calendar.
QString resets(const UsageReport::Window& window);
// A project key of the report made readable: the home folder as "~/", the
// repos folder and worktrees shortened, the program's own agents named as such.
QString project(const QString& key);
// /usage's own request count for "24h" or "7d", read from a reading's notes.
std::optional<qint64> usageRequests(const std::optional<QStringList>& notes, const QString& window);

// The verdict of the request tie-out.
struct TieOut {
    enum class Tint { secondary, orange };
    QString label;
    QString icon;  // a symbol name
    QString help;
    Tint color = Tint::secondary;

    bool operator==(const TieOut&) const = default;
};
TieOut requestsTieOut(const UsageReport& report);

}  // namespace UsageFormat
