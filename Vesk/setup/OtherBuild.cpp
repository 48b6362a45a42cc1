/*
 * Looks for another build of the program running beside this one and, when first() finds one, has
 * check() ask the user whether to quit that one, this one or neither.
 */
#include "setup/OtherBuild.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "app/Mirel.h"
#include "base/Log.h"
#include "platform/Alerts.h"
#include "platform/AppInfo.h"
#include "platform/Instances.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QMap>

namespace OtherBuild {

std::optional<Running> first()
{
    const QString own = AppInfo::bundleId();
    const QMap<QString, QString> builds = Flavor::builds();
    // The map is sorted by id, so with several other builds running the one with the lowest id is
    // reported, and only that one.
    for (auto it = builds.cbegin(); it != builds.cend(); ++it) {
        // Without this the running program could find itself and offer to quit its own process as
        // the other.
        if (it.key() == own) continue;
        if (const auto entry = Instances::running(it.key())) return Running{it.key(), it.value(), entry->pid};
    }
    return std::nullopt;
}

void check()
{
    const std::optional<Running> other = first();
    if (!other) return;
    const QString shown = AppName::shown();
    const int chosen = Alerts::shared().show(
        {other->name + QStringLiteral(" is also running"),
         QStringLiteral("Two copies fight over the screenshot keys and ") + Mirel::name()
             + QStringLiteral("'s Telegram bot, so neither works well. Keep one running."),
         {QStringLiteral("Quit ") + other->name, QStringLiteral("Quit ") + shown, QStringLiteral("Keep Both")}});
    // The answer is the button's position in the list above: 0 quits the other build, 1 quits this
    // one, and anything else leaves both running.
    if (chosen == 0) {
        // Its answer is not awaited: a build that refuses simply keeps running.
        const bool sent = Processes::shared().terminate(other->pid);
        Log::line(QStringLiteral("other build: ") + (sent ? QStringLiteral("asked ") : QStringLiteral("could not ask "))
                  + other->name + QStringLiteral(" to quit"));
    } else if (chosen == 1) {
        QCoreApplication::quit();
    }
}

}  // namespace OtherBuild
