#pragma once
#include "agents/Schedules.h"
#include "shell/LaunchHooks.h"

#include <QStringList>
#include <optional>

class StartupSchedule;

// The start-up schedule and the window flags of the command line.
namespace LaunchSteps {

// Whether `flag` occurs anywhere among the arguments.
bool has(const QStringList& arguments, const QString& flag);
// The argument after the first occurrence of `flag`, whatever it is; nothing
// when the flag is absent or last.
std::optional<QString> valueAfter(const QStringList& arguments, const QString& flag);

// Adds the fixed steps, then the window flags, to `schedule` (which the caller starts).
void schedule(StartupSchedule& schedule, const QStringList& arguments, const LaunchHooks& hooks);
// Only the window flags: at start, and when a second launch hands its arguments over.
void windowFlags(StartupSchedule& schedule, const QStringList& arguments, const LaunchHooks& hooks);

// The vacations timer's interval.
inline constexpr int vacationsMs = Schedules::vacationSeconds * 1000;

}  // namespace LaunchSteps
