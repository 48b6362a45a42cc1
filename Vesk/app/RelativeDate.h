#pragma once
#include <QDateTime>
#include <QString>

// A date said relative to now, the way lists say when something last happened:
// named forms where English has them ("yesterday", "tomorrow", "last week",
// "next month"), otherwise "2 hours ago" or "in 3 hours", with whole units.
// The largest calendar unit that is at least one is used, so 23 hours back is
// "23 hours ago" and 26 hours back is "yesterday".
namespace RelativeDate {

QString text(const QDateTime& date, const QDateTime& now);
// Numbers and short units only, as chat messages say it: "2 hr. ago", "1 day ago", "in 3 wk.".
QString shortText(const QDateTime& date, const QDateTime& now);

}  // namespace RelativeDate
