#pragma once
#include "usage/ActivityReport.h"

#include <QList>
#include <QString>
#include <optional>

// The Activity section's texts as data: its header, the six tiles, the two
// notes that reconcile the counts with Claude's stats card, and the footer.
namespace ActivityTiles {

// The picker's segments: value and label.
const QList<std::pair<QString, QString>>& periods();

struct Tile {
    QString label;
    QString value;
    QString help;
    bool operator==(const Tile&) const = default;
};
// Two rows of three.
QList<Tile> tiles(const ActivityReport& report);

// The notes mark bold type with a pair of double asterisks.
std::optional<QString> checksNote(const ActivityReport& report);  // only with checks ≥ 1
QString tokenNote(const ActivityReport& report);
// "Up to …: Claude Code's own saved stats (…)", for "all" reports that have it.
std::optional<QString> savedLine(const ActivityReport& report);
inline const QString kTiesHelp = QStringLiteral("Per model and per day, the tokens add back to the total");

// An hour of the day as the locale writes it alone ("3 PM"), or "25:00".
QString hour(qint64 h);
// The report is for the period picked.
bool matches(const std::optional<ActivityReport>& report, const QString& period);

inline const QString kTitle = QStringLiteral("Activity");
inline const QString kLike = QStringLiteral("like Claude's stats card");
inline const QString kInfo = QStringLiteral("Worked out from this computer's transcripts, which can be deleted or edited, so it can't be checked against /usage. Not saved.");
inline const QString kReading = QStringLiteral("Reading your transcripts…");

}  // namespace ActivityTiles
