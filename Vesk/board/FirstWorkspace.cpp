/*
 * Reads the workspace file, picks the alphabetically first entry and gives nothing as soon as a
 * check fails.
 */
#include "board/FirstWorkspace.h"

#include "base/Files.h"
#include "base/Json.h"

#include <QDir>
#include <QJsonObject>
#include <QStringList>

#include <algorithm>

namespace FirstWorkspace {

std::optional<std::pair<QString, QString>> folder()
{
    const auto bytes = Files::contents(QDir::homePath() + QStringLiteral("/.vesk/workspaces.json"));
    if (!bytes.hasValue()) return std::nullopt;
    const std::optional<QJsonObject> all = Json::parseObject(bytes.value());
    if (!all) return std::nullopt;
    QStringList names = all->keys();
    // One entry that is not an object rejects the whole file, even if it is not the first by name.
    for (const QString& name : names)
        if (!all->value(name).isObject()) return std::nullopt;
    if (names.isEmpty()) return std::nullopt;
    std::sort(names.begin(), names.end());
    const QJsonValue folder = all->value(names.first()).toObject().value(QStringLiteral("folder"));
    // A first workspace without a text folder gives nothing; the second is not tried.
    if (!folder.isString()) return std::nullopt;
    return std::make_pair(names.first(), folder.toString());
}

}  // namespace FirstWorkspace
