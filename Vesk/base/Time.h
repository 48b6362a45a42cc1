#pragma once
#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>
#include <utility>

namespace Time {

// "Now" for the whole program; tests replace the clock.
QDateTime now();
void setClock(std::function<QDateTime()> clock);  // empty function: the real clock again
// The same moment in milliseconds since the epoch, without the local-time
// conversion `now()` pays on the real clock: for marks that step many times a second.
qint64 nowMs();

// Run ids begin with the local start time as "yyyyMMdd-HHmmss" (15 characters).
QString runStamp(const QDateTime& time);
// Reads the first 15 characters of a run id as local time; nothing when they are no stamp.
std::optional<QDateTime> parseRunStamp(const QString& id);

// Stored dates as "yyyy-MM-dd'T'HH:mm:ss" in local time.
QString isoLocal(const QDateTime& time);
std::optional<QDateTime> parseIsoLocal(const QString& text);

// A stored time of day such as "07:30" ("dailyAt", schedule times): the text is
// split at ":" (empty pieces dropped) and the pieces that are whole decimal
// numbers (an optional sign, then digits) are kept; exactly two, an hour 0–23
// and a minute 0–59, make the time. Anything else gives nothing.
std::optional<QTime> hourAndMinute(const QString& text);
// The two numbers of such a text before any range test, so a caller can tell a
// text that names no time ("8", "830") from one no clock holds ("25:00").
std::optional<std::pair<qint64, qint64>> hourAndMinuteNumbers(const QString& text);

// Stored weekdays count from 1 = Sunday; Qt counts from 1 = Monday.
int qtWeekdayFromStored(int stored);
int storedWeekdayFromQt(int qt);

}  // namespace Time
