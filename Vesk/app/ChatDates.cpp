/*
 * Takes the calendar difference, then drops a last day not yet complete: Monday 15:00 to Tuesday
 * 14:00 gives 0.
 */
#include "app/ChatDates.h"

std::optional<qint64> ChatDates::wholeDays(const QDateTime& date, const QDateTime& now)
{
    if (!date.isValid() || !now.isValid()) return std::nullopt;
    qint64 days = date.date().daysTo(now.date());
    if (days > 0 && date.addDays(days) > now) --days;
    if (days < 0 && date.addDays(days) < now) ++days;
    return days;
}
