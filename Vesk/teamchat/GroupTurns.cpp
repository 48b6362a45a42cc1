#include "teamchat/GroupTurns.h"

#include "app/Flavor.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QJsonArray>
#include <QJsonObject>

namespace {

std::optional<QString> rosterPath(const QString& groupID)
{
    return Files::childPath(GroupTurns::dir(), groupID + QStringLiteral(".json"));
}

}  // namespace

QString GroupTurns::dir()
{
    return Flavor::data() + QStringLiteral("/groups");
}

std::optional<QStringList> GroupTurns::roster(const QString& groupID)
{
    const auto path = rosterPath(groupID);
    if (!path) return std::nullopt;
    const auto object = Json::objectFile(*path);
    if (!object) return std::nullopt;
    const QJsonValue members = object->value(QStringLiteral("members"));
    if (!members.isArray()) return std::nullopt;
    QStringList ids;
    for (const QJsonValue& v : members.toArray()) {
        if (!v.isString()) return std::nullopt;
        ids << v.toString();
    }
    return ids;
}

bool GroupTurns::saveRoster(const QString& groupID, const QStringList& members)
{
    const auto path = rosterPath(groupID);
    if (!path) return false;
    return Files::writeAtomic(*path, Json::write(QJsonObject{{QStringLiteral("members"), QJsonArray::fromStringList(members)}}), Files::Private);
}

QHash<QString, GroupTurns::Turns>& GroupTurns::active()
{
    static QHash<QString, Turns> rounds;
    return rounds;
}

QHash<QString, DirectChat>& GroupTurns::fresh()
{
    static QHash<QString, DirectChat> groups;
    return groups;
}

bool GroupTurns::busy(const QString& groupID)
{
    return active().contains(groupID);
}
