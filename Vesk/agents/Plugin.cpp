/*
 * Reads a JSON array of plugins into a list, all or nothing: one entry that is not an object, or
 * that lacks a proper field, refuses the whole list. An empty array is a valid, empty list.
 */
#include "agents/Plugin.h"

#include "base/Json.h"

std::optional<QList<Plugin>> Plugin::decodeList(const QByteArray& json)
{
    const auto array = Json::parseArray(json);
    if (!array) return std::nullopt;
    QList<Plugin> plugins;
    for (const QJsonValue& value : *array) {
        if (!value.isObject()) return std::nullopt;
        Json::Reader r(value.toObject());
        Plugin p;
        p.name = r.requiredText(QStringLiteral("name")).value_or(QString());
        p.title = r.requiredText(QStringLiteral("title")).value_or(QString());
        p.description = r.requiredText(QStringLiteral("description")).value_or(QString());
        const auto skills = r.textList(QStringLiteral("skills"));
        // textList() answers an optional, so missing skills are caught here by hand.
        if (!skills || !r.ok()) return std::nullopt;
        p.skills = *skills;
        plugins << p;
    }
    return plugins;
}

size_t qHash(const Plugin& plugin, size_t seed)
{
    return qHashMulti(seed, plugin.name, plugin.title, plugin.description, plugin.skills);
}
