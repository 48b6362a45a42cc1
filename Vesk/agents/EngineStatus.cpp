/*
 * Looks for the engine's program on disk and words what is wrong twice, once for the log and once
 * for the windows. Both public functions go through lookAndLog(), so whichever is called first
 * while the engine is missing writes the log line. The file is looked at again on each call, so a
 * program put in place later is noticed by the next one.
 */
#include "agents/EngineStatus.h"

#include "agents/EngineContract.h"
#include "agents/Vesk.h"
#include "app/AppName.h"
#include "base/Log.h"
#include "base/Owner.h"

#include <QFileInfo>

namespace EngineStatus {
namespace {

struct Found {
    QString why;   // for the log
    QString said;  // for the windows
};

std::optional<Found> look()
{
    const QString app = AppName::shown();
    const std::optional<QString> root = Vesk::root();
    if (!root)
        return Found{QStringLiteral("VESK_ROOT is not set"),
                     app + QStringLiteral("'s engine is missing: VESK_ROOT is not set. Install the engine, set VESK_ROOT "
                                          "to its folder (the one that holds bin/vesk) and start ")
                         + app + QStringLiteral(" again.")};
    const QString program = EngineContract::executable(*root);
    const QFileInfo file(program);
    if (!file.exists())
        return Found{program + QStringLiteral(" is not there"),
                     app + QStringLiteral("'s engine is missing: there is no ") + program
                         + QStringLiteral(". Install the engine there, or set VESK_ROOT to the folder that holds bin/vesk and start ")
                         + app + QStringLiteral(" again.")};
    // A folder of that name exists and may count as executable, hence the isFile() test.
    if (!file.isFile() || !file.isExecutable())
        return Found{program + QStringLiteral(" cannot be run"),
                     app + QStringLiteral("'s engine cannot run: ") + program
                         + QStringLiteral(" is not a program this computer can run. Install the engine again.")};
    return std::nullopt;
}

// Said once for each owner of the long-lived objects: once in the program's life.
struct Logged {};

// The presence of a Logged in the current Owner is the flag, so the struct needs no fields. It
// stays once set: a later, different reason is still returned to the caller but not logged under
// that owner.
std::optional<Found> lookAndLog()
{
    std::optional<Found> found = look();
    if (found && !Owner::current().find<Logged>()) {
        Owner::current().get<Logged>([] { return new Logged; });
        Log::line(QStringLiteral("engine: missing: ") + found->why + QStringLiteral("; the windows that need it say so"));
    }
    return found;
}

}  // namespace

std::optional<QString> missing()
{
    const std::optional<Found> found = lookAndLog();
    if (!found) return std::nullopt;
    return found->said;
}

std::optional<QString> why()
{
    const std::optional<Found> found = lookAndLog();
    if (!found) return std::nullopt;
    return found->why;
}

}  // namespace EngineStatus
