/*
 * Reads and writes the file that fixes who belongs to a group chat and in which order. Both
 * directions take their path from rosterPath(), so an id refused there is neither read nor
 * written.
 */
#include "teamchat/chats/GroupRoster.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

std::optional<QString> rosterPath(const QString& groupID)
{
    return Files::childPath(GroupRoster::dir(), groupID + QStringLiteral(".json"));
}

}  // namespace

QString GroupRoster::dir()
{
    return Flavor::data() + QStringLiteral("/groups");
}

std::optional<QStringList> GroupRoster::roster(const QString& groupID)
{
    const auto path = rosterPath(groupID);
    if (!path) return std::nullopt;
    const auto object = Json::objectFile(*path);
    if (!object) return std::nullopt;
    const QJsonValue members = object->value(QStringLiteral("members"));
    if (!members.isArray()) return std::nullopt;
    QStringList ids;
    for (const QJsonValue& v : members.toArray()) {
        // One entry that is not text discards the whole list, so directChats() falls back to
        // conversation order instead of using part of a roster. An empty list is still a roster.
        if (!v.isString()) return std::nullopt;
        ids << v.toString();
    }
    return ids;
}

bool GroupRoster::saveRoster(const QString& groupID, const QStringList& members)
{
    const auto path = rosterPath(groupID);
    if (!path) return false;
    return Files::writeAtomic(*path, Json::write(QJsonObject{{QStringLiteral("members"), QJsonArray::fromStringList(members)}}), Files::Private);
}
