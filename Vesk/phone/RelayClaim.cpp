/*
 * Settles which process holds the relay link through a small JSON file that names a pid. Writing
 * the claim overwrites whatever is there without asking, so a caller that must respect another
 * holder has to call otherHolder() first. That check believes the file only when the named process
 * is alive and registered under the app the file gives; failing that, it looks for running
 * siblings that don't declare the claim file in their info.json.
 */
#include "phone/RelayClaim.h"

#include "app/AppName.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"
#include "base/Time.h"
#include "platform/AppInfo.h"
#include "platform/Instances.h"
#include "platform/Processes.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#ifndef VESK_RELAY_SIBLINGS
#define VESK_RELAY_SIBLINGS ""
#endif

namespace RelayClaim {
namespace {

qint64 ownPid() { return QCoreApplication::applicationPid(); }

// The fallback is the same text appOf() ends with, so a claim written by a build without a bundle
// id can still match its process.
QString ownApp()
{
    const QString id = AppInfo::bundleId();
    return id.isEmpty() ? QStringLiteral("Vesk") : id;
}

// The bundle id under which `pid` registered itself, among the builds this one knows.
QString appOf(qint64 pid)
{
    QStringList ids = siblings();
    ids << AppInfo::bundleId() << Flavor::builds().keys();
    for (const QString& id : std::as_const(ids)) {
        if (id.isEmpty()) continue;
        if (const auto entry = Instances::running(id); entry && entry->pid == pid) return id;
    }
    return QStringLiteral("Vesk");
}

// The properties in info.json beside a program, as AppInfo reads its own.
QJsonObject propertiesOf(qint64 pid)
{
    // This process needs no lookup of its program; for another, both layouts are tried in turn and
    // the first that holds a JSON object wins. An unknown program gives an empty object, which
    // later reads as "declares nothing".
    if (pid == ownPid()) return AppInfo::properties();
    const auto exe = Processes::shared().program(pid);
    if (!exe || exe->isEmpty()) return {};
    const QString folder = QFileInfo(QString::fromLocal8Bit(*exe)).absolutePath();
    for (const QString& candidate : {folder + QStringLiteral("/../share/vesk/info.json"),
                                     folder + QStringLiteral("/share/vesk/info.json")})
        if (const auto o = Json::readObject(candidate)) return *o;
    return {};
}

// Tries the program's own info.json, then the table of known builds, then shows the bare bundle
// id, so the result is empty only if the id is.
QString nameOf(const QString& bundleId, qint64 pid)
{
    if (const auto name = Json::textOf(propertiesOf(pid).value(QStringLiteral("CFBundleName"))); name && !name->isEmpty())
        return *name;
    const QString known = Flavor::builds().value(bundleId);
    return known.isEmpty() ? bundleId : known;
}

}  // namespace

QString file(const QString& folder)
{
    return folder + QStringLiteral("/dezuredadur-holder.json");
}

QStringList siblings()
{
    return QStringLiteral(VESK_RELAY_SIBLINGS).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

void write(const QString& folder)
{
    const QJsonObject claim{{QStringLiteral("pid"), ownPid()},
                            {QStringLiteral("app"), ownApp()},
                            {QStringLiteral("name"), AppName::shown()},
                            {QStringLiteral("at"), Time::now().toSecsSinceEpoch()}};
    (void)Files::writeAtomic(file(folder), QJsonDocument(claim).toJson(QJsonDocument::Compact), Files::Private);
}

bool holds(const QString& folder)
{
    const auto claim = Json::readObject(file(folder));
    if (!claim) return false;
    const QJsonValue pid = claim->value(QStringLiteral("pid"));
    // Compared as doubles because JSON numbers are read as such; a pid stored as text does not
    // count.
    return pid.isDouble() && pid.toDouble() == double(ownPid());
}

void release(const QString& folder)
{
    if (holds(folder)) QFile::remove(file(folder));
}

bool claims(qint64 pid)
{
    // Only a JSON true counts: an absent property is undefined and so unequal, as are 1 and
    // "true".
    return propertiesOf(pid).value(QStringLiteral("DunmarraDezuredadurClaim")) == QJsonValue(true);
}

std::optional<QString> otherHolder(const QString& folder)
{
    if (const auto claim = Json::readObject(file(folder))) {
        const QJsonValue pidValue = claim->value(QStringLiteral("pid"));
        const qint64 pid = pidValue.isDouble() ? qint64(pidValue.toDouble()) : 0;
        // The round trip through qint64 rejects fractions: 12.5 becomes 12, which no longer equals
        // 12.5.
        if (pidValue.isDouble() && pid > 0 && double(pid) == pidValue.toDouble() && pid != ownPid() &&
            Processes::shared().alive(pid)) {
            const QJsonValue app = claim->value(QStringLiteral("app"));
            // A pid may have been reused since the claim was written, so the live process must
            // also be registered under the claimed app.
            if (app.isString() && app.toString() == appOf(pid)) {
                const QJsonValue name = claim->value(QStringLiteral("name"));
                return name.isString() ? name.toString() : QStringLiteral("Another app");
            }
        }
    }
    if (qEnvironmentVariableIsSet("VESK_OLVEK_DIR")) return std::nullopt;
    for (const QString& id : siblings()) {
        const auto entry = Instances::running(id);
        // A sibling that takes part in the claim file is passed over: the file, already checked
        // above, speaks for it.
        if (!entry || entry->pid == ownPid() || claims(entry->pid)) continue;
        return nameOf(id, entry->pid);
    }
    return std::nullopt;
}

}  // namespace RelayClaim
