/*
 * Builds the program's properties in layers, later ones winning: compiled-in values, the edition's
 * identifier, then info.json or the object a test put in its place. The other getters look their
 * key up through properties(), which builds a fresh object on each call, so a changed edition or
 * test override shows at the next one.
 */
#include "platform/AppInfo.h"

#include "base/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace AppInfo {
namespace {
// Guards the override and the edition identifier. It is not recursive, so properties() and what
// calls it must not run while it is held.
QMutex lock;
std::optional<QJsonObject>& overrideValue()
{
    static std::optional<QJsonObject> value;
    return value;
}
QString& editionId()
{
    static QString id;
    return id;
}

QString programFolder()
{
    // Works before a QCoreApplication exists.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// share/vesk/info.json beside the installed program, when there is one.
QJsonObject installed()
{
    const QString folder = programFolder();
    // The first candidate that reads as an object wins; the two are not merged.
    for (const QString& candidate : {folder + QStringLiteral("/../share/vesk/info.json"),
                                     folder + QStringLiteral("/share/vesk/info.json")}) {
        if (const auto extra = Json::readObject(candidate)) return *extra;
    }
    return {};
}
}  // namespace

QJsonObject properties()
{
    QMutexLocker locker(&lock);
    QJsonObject p;
    p.insert(QStringLiteral("CFBundleIdentifier"),
             editionId().isEmpty() ? QStringLiteral(VESK_BUNDLE_ID) : editionId());
    p.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(VESK_VERSION));
    p.insert(QStringLiteral("CFBundleVersion"), QStringLiteral(VESK_BUILD_NUMBER));
    // Read once per process, so later changes to info.json are not seen.
    static const QJsonObject file = installed();
    // An override replaces the whole file, including keys it does not name.
    const QJsonObject& extra = overrideValue() ? *overrideValue() : file;
    for (auto it = extra.begin(); it != extra.end(); ++it) p.insert(it.key(), it.value());
    return p;
}

std::optional<QString> text(const QString& key)
{
    return Json::textOf(properties().value(key));
}

QString bundleId()
{
    return text(QStringLiteral("CFBundleIdentifier")).value_or(QString());
}

QString version()
{
    return text(QStringLiteral("CFBundleShortVersionString")).value_or(QString());
}

std::optional<QString> resourcesFolder()
{
    // Returned as set, with no check that the folder exists.
    if (const auto set = text(QStringLiteral("VeskResourcesPath"))) return *set;  // for tests and odd installs
    // Beside the program in a build tree; one folder up in an installed tree (bin/, share/).
    for (const QString& candidate : {QStringLiteral("/share/vesk"), QStringLiteral("/../share/vesk")}) {
        // cleanPath folds the "..": a program in /opt/x/bin gives /opt/x/share/vesk.
        const QString folder = QDir::cleanPath(programFolder() + candidate);
        if (QFileInfo(folder).isDir()) return folder;
    }
    return std::nullopt;
}

void setEditionBundleId(const QString& id)
{
    QMutexLocker locker(&lock);
    editionId() = id;
}

void setForTesting(std::optional<QJsonObject> properties)
{
    QMutexLocker locker(&lock);
    overrideValue() = std::move(properties);
}

}  // namespace AppInfo
