#pragma once
#include "agents/Schedules.h"
#include "app/SettingsPane.h"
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
// The links and the window flags, each at the next turn of the main queue: at start,
// and when a second launch hands its arguments over.
void windowFlags(StartupSchedule& schedule, const QStringList& arguments, const LaunchHooks& hooks);
// The arguments that are neither flags nor a flag's value: the links given.
QStringList links(const QStringList& arguments);
// The settings pane of that name when the sidebar lists it; nothing otherwise.
std::optional<SettingsPane> listedPane(const QString& name);

// The vacations timer's interval.
inline constexpr int vacationsMs = Schedules::vacationSeconds * 1000;

}  // namespace LaunchSteps
