#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// When missions are due by their schedules.
class Schedules {
public:
    // Today at the time of day of a "dailyAt" value ("HH:mm"); a time skipped by
    // a clock change gives the first time after the gap, a repeated one its first
    // occurrence.
    static std::optional<QDateTime> today(const QString& at);
};
