#pragma once
#include "agents/Schedules.h"
#include "app/SettingsPane.h"
#include "shell/LaunchWork.h"

#include <QStringList>
#include <functional>
#include <optional>

class StartupSchedule;

// The start-up schedule and the window flags of the command line.
namespace LaunchSteps {

// Whether `flag` occurs anywhere among the arguments.
bool has(const QStringList& arguments, const QString& flag);
// The argument after the first occurrence of `flag`, whatever it is; nothing
// when the flag is absent or last.
std::optional<QString> valueAfter(const QStringList& arguments, const QString& flag);

// Who the steps call: windows open through `Navigation::shared()`, the rest
// through `work`, which outlives the schedule.
struct Callees {
    LaunchWork* work;
    // Runs `open`, a window the user asked for (by a flag, a link, a reopen); the
    // application object keeps that window in front of those it opens by itself.
    std::function<void(const std::function<void()>& open)> asked = [](const std::function<void()>& open) { open(); };
    // The application object's own link handler, registered after the work's.
    std::function<void()> linkHandler = [] {};
    // Runs `open`, a window that shows the agents, once a start has read them.
    std::function<void(const std::function<void()>& open)> afterAgents = [](const std::function<void()>& open) { open(); };
};

// Adds the fixed steps, then the window flags, to `schedule` (which the caller starts).
void schedule(StartupSchedule& schedule, const QStringList& arguments, const Callees& callees);
// The links and the window flags, each at the next turn of the main queue: at start,
// and when a second launch hands its arguments over.
void windowFlags(StartupSchedule& schedule, const QStringList& arguments, const Callees& callees);
// The arguments that are neither flags nor a flag's value: the links given.
QStringList links(const QStringList& arguments);
// The settings pane of that name when the sidebar lists it; nothing otherwise.
std::optional<SettingsPane> listedPane(const QString& name);

// The vacations timer's interval.
inline constexpr int vacationsMs = Schedules::vacationSeconds * 1000;

}  // namespace LaunchSteps
