#pragma once
#include "usage/UsageReport.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The plan-limit section as data: the badge, each window's meter, the caption
// under the meters and the reading's own notes. Nothing here is worked out:
// every figure is the reading's.
namespace PlanLimits {

// Where a figure comes from: a label, a symbol name and a help text.
struct Trust {
    QString label;
    QString icon;
    QString help;
    bool operator==(const Trust&) const = default;
};
// The badge of a reading: Claude's own numbers.
const Trust& verified();

enum class Tint { accent, orange, red };
// Below 50 the accent colour, up to 79 orange, from 80 red.
Tint tint(qint64 pct);
// The bar's fill: pct ÷ 100, never past a full bar.
double fraction(qint64 pct);
// "42%", the true number even past 100.
QString percentText(qint64 pct);

// Whether a reading is shown (present, with at least one window).
bool shown(const std::optional<UsageReport::Limits>& limits);
// "From Claude Code's /usage, 5 minutes ago. …"
QString caption(double at, const QDateTime& now);

// One line of the notes: a sub-line began with two spaces.
struct NoteLine {
    QString text;  // blanks and tabs at both ends removed
    bool sub = false;
    bool operator==(const NoteLine&) const = default;
};
// Nothing when the notes are absent or empty.
QList<NoteLine> noteLines(const std::optional<QStringList>& notes);

QString checkLabel(bool checking);  // "Checking…" or "Check now"

inline const QString kTitle = QStringLiteral("Plan limits");
inline const QString kRefreshes = QStringLiteral("refreshes every minute");
inline const QString kCheckHelp = QStringLiteral("Runs Claude Code's /usage: no model call, no tokens");
inline const QString kNotesLabel = QStringLiteral("What's using your limits (from /usage)");
inline const QString kNoReading = QStringLiteral("No limit reading yet. Press Check now.");

}  // namespace PlanLimits
