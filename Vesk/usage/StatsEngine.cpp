/*
 * Runs an engine subcommand through EngineRead and passes its output to a callback, under two
 * contracts. One accepts only exit code 0 and reports failure as nothing; the other accepts the
 * output of a run whatever its status and otherwise stays silent. Both take their options from the
 * first argument, and share the file's time limit override.
 */
#include "usage/StatsEngine.h"

#include "agents/EngineRead.h"
#include "agents/Vesk.h"
#include "base/Log.h"

namespace StatsEngine {
namespace {

constexpr int kDefaultTimeoutMs = 5 * 60 * 1000;
int timeoutOverride = 0;
QString timeoutOverrideFor;

EngineRead::Options options(const QStringList& args)
{
    EngineRead::Options o;
    // The override counts only above 0 and for its own command, so other commands keep the
    // default.
    o.timeoutMs = timeoutOverride > 0 && args.value(0) == timeoutOverrideFor ? timeoutOverride : timeoutMs();
    o.logFailure = false;  // the callers' own lines, or none
    o.json = args.value(0) != QLatin1String("limits");  // only its effect counts
    return o;
}

}  // namespace

int timeoutMs()
{
    return kDefaultTimeoutMs;
}

void setTimeoutForTesting(int ms, const QString& command)
{
    timeoutOverride = ms;
    timeoutOverrideFor = command;
}

void checked(const QStringList& args, Done done)
{
    if (!Vesk::root()) {
        if (done) done(std::nullopt);
        return;
    }
    // Copied for the callback, which may run after `args` is gone.
    const QString first = args.value(0);
    EngineRead::run(args, [first, done](const EngineRead::Answer& answer) {
        const bool timedOut = !answer.ran && answer.failure == QLatin1String("timed out");
        if (answer.ran && answer.exitCode == 0) {
            if (done) done(answer.out);
            return;
        }
        if (answer.ran || timedOut) Log::line(QStringLiteral("vesk ") + first + QStringLiteral(" failed"));
        if (done) done(std::nullopt);
    }, options(args));
}

void unchecked(const QStringList& args, Done done)
{
    if (!Vesk::root()) return;
    EngineRead::run(args, [done](const EngineRead::Answer& answer) {
        if (answer.ran && done) done(answer.out);
    }, options(args));
}

}  // namespace StatsEngine
