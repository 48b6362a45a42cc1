/*
 * Loads the organisation policy from the first usable of two JSON files, the system-wide one
 * before the user's. The files are never merged: load() returns as soon as one parses to an
 * object, and records which file it was and whether it is enforced. shared() keeps a loaded copy,
 * so later edits to a file do not alter that copy.
 */
#include "app/Policy.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"

#include <QJsonDocument>

#include <algorithm>

namespace {
QString& systemPathSlot()
{
    static QString p = QStringLiteral("/etc/vesk/policy.json");
    return p;
}
}  // namespace

QString Policy::systemPath()
{
    return systemPathSlot();
}

void Policy::setSystemPathForTesting(const QString& path)
{
    // Affects later load() calls only; a Policy already built keeps what it read, so set the path
    // before the first shared().
    systemPathSlot() = path;
}

QString Policy::userPath()
{
    return Flavor::data() + QStringLiteral("/policy.json");
}

const Policy& Policy::shared()
{
    return Owner::current().get<Policy>([] { return new Policy(load()); });
}

Policy Policy::load()
{
    // The order is the precedence, and only the system file marks its policy as enforced.
    const struct { QString path; bool enforced; } candidates[] = {{systemPath(), true}, {userPath(), false}};
    for (const auto& candidate : candidates) {
        const auto bytes = Files::read(candidate.path);
        // A file that cannot be read is passed over without a log line.
        if (!bytes) continue;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(*bytes, &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            // Skipped, as the policy must be; still say why, so an administrator can find the fault.
            Log::line(QStringLiteral("policy: ignored %1: %2").arg(candidate.path,
                error.error != QJsonParseError::NoError ? error.errorString() : QStringLiteral("not a JSON object")));
            continue;
        }
        const QJsonObject o = doc.object();
        Policy p;
        // A key that yields no list counts as an empty one, so it disables nothing and the rest of
        // the file still applies.
        const QStringList disabled = Json::textListOf(o.value(QStringLiteral("disable"))).value_or(QStringList());
        p.disabled = QSet<QString>(disabled.begin(), disabled.end());
        p.deniedTools = Json::textListOf(o.value(QStringLiteral("deny_tools"))).value_or(QStringList());
        p.deniedMCP = Json::textListOf(o.value(QStringLiteral("deny_mcp"))).value_or(QStringList());
        p.message = Json::textOf(o.value(QStringLiteral("message")));
        p.source = candidate.path;
        p.enforced = candidate.enforced;
        // QSet has no fixed order, so the log uses a sorted copy of the list: ["b", "a", "b"] is
        // logged as off ["a", "b"].
        QStringList sorted = disabled;
        sorted.removeDuplicates();
        std::sort(sorted.begin(), sorted.end());
        QStringList quoted;
        for (const QString& id : sorted) quoted << QLatin1Char('"') + id + QLatin1Char('"');
        Log::line(QStringLiteral("policy: %1 (%2): off [%3]")
                      .arg(candidate.path, candidate.enforced ? QStringLiteral("enforced") : QStringLiteral("trial"),
                           quoted.join(QStringLiteral(", "))));
        return p;
    }
    // With no usable file nothing is disabled or denied, and source stays empty.
    return Policy();
}
