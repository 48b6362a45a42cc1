#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// Days as team chat counts them (the words of a date are Dates').
namespace ChatDates {
// Whole days from `date` to `now` as a calendar counts them (a day has passed
// when the same clock time on a later day is reached); nothing when either is invalid.
std::optional<qint64> wholeDays(const QDateTime& date, const QDateTime& now);
}  // namespace ChatDates
