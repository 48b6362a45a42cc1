#pragma once
#include <QDateTime>
#include <QString>

// A date said against now in words, the largest unit that is not zero, with
// the named forms where a language has them: "5 minutes ago", "in 3 hours",
// "yesterday", "tomorrow", "last week", "next month", "now".
namespace RelativeDate {
QString text(const QDateTime& date, const QDateTime& now);
}  // namespace RelativeDate
