#pragma once
#include <QDateTime>
#include <optional>

// A schedule stores its moments as seconds since 1970.
namespace ScheduleTime {
// The moment; none for values no calendar can show.
std::optional<QDateTime> instant(double seconds);
double secondsOf(const QDateTime& t);
}  // namespace ScheduleTime
