#include "platform/AppInfo.h"

#include "base/Json.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>

namespace AppInfo {
namespace {
QMutex lock;
std::optional<QJsonObject>& overrideValue()
{
    static std::optional<QJsonObject> value;
    return value;
}

QString programFolder()
{
    // Works before a QCoreApplication exists.
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QJsonObject load()
{
    QJsonObject p;
    p.insert(QStringLiteral("CFBundleIdentifier"), QStringLiteral(VESK_BUNDLE_ID));
    p.insert(QStringLiteral("CFBundleShortVersionString"), QStringLiteral(VESK_VERSION));
    const QString folder = programFolder();
    for (const QString& candidate : {folder + QStringLiteral("/../share/vesk/info.json"),
                                     folder + QStringLiteral("/share/vesk/info.json")}) {
        if (const auto extra = Json::readObject(candidate)) {
            for (auto it = extra->begin(); it != extra->end(); ++it) p.insert(it.key(), it.value());
            break;
        }
    }
    return p;
}
}  // namespace

QJsonObject properties()
{
    QMutexLocker locker(&lock);
    if (overrideValue()) return *overrideValue();
    static const QJsonObject loaded = load();
    return loaded;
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
    if (const auto set = text(QStringLiteral("VeskResourcesPath"))) return *set;  // for tests and odd installs
    const QString folder = QDir::cleanPath(programFolder() + QStringLiteral("/../share/vesk"));
    if (QFileInfo(folder).isDir()) return folder;
    return std::nullopt;
}

void setForTesting(std::optional<QJsonObject> properties)
{
    QMutexLocker locker(&lock);
    overrideValue() = std::move(properties);
}

}  // namespace AppInfo
