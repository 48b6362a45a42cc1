#pragma once
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <optional>

// Dates as team chat words them, in the user's language.
namespace ChatDates {
// Whole days from `date` to `now` as a calendar counts them (a day has passed
// when the same clock time on a later day is reached); nothing when either is invalid.
std::optional<qint64> wholeDays(const QDateTime& date, const QDateTime& now);
// Numeric day and month name in the locale's order: "March 5"; with the year
// "March 5, 2025"; `abbreviated` gives "Mar 5".
QString dayAndMonth(const QDate& date, bool withYear, bool abbreviated, const QLocale& locale = QLocale());
}  // namespace ChatDates
