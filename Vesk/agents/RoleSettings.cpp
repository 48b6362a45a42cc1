/*
 * Looks up the model and effort for a request from two separate sources: the user's settings,
 * keyed by role, and the agent's mission. The two are not merged here; a caller asks for the one
 * it wants, by role or by agent.
 */
#include "agents/RoleSettings.h"

#include "platform/Defaults.h"

SettingKey<QString> RoleSettings::modelKey(const QString& role)
{
    return {QStringLiteral("model.") + role, {}};
}

SettingKey<QString> RoleSettings::effortKey(const QString& role)
{
    return {QStringLiteral("effort.") + role, {}};
}

std::optional<QString> RoleSettings::setting(const SettingKey<QString>& key) const
{
    QString value = m_defaults.get(key);
    // An empty value counts as not set, so modelArgs() never passes "--model" with an empty name.
    if (value.isEmpty()) return std::nullopt;
    return value;
}

RoleSettings RoleSettings::shared()
{
    return RoleSettings(Defaults::shared());
}

std::optional<QString> RoleSettings::model(const QString& role) const
{
    return setting(modelKey(role));
}

std::optional<QString> RoleSettings::effort(const QString& role) const
{
    return setting(effortKey(role));
}

QStringList RoleSettings::modelArgs(const QString& role) const
{
    if (const auto m = model(role)) return {QStringLiteral("--model"), *m};
    return {};
}

namespace {
// One lookup serves model and effort alike: `own` points to the field in the mission, `seat` to
// the same field in a member. An unknown member yields nothing and does not fall back to the
// mission's own value.
std::optional<QString> memberSetting(const Agent& agent, const std::optional<QString>& member,
                                     std::optional<QString> Mission::*own,
                                     std::optional<QString> Mission::Satellite::*seat)
{
    if (!agent.mission) return std::nullopt;
    if (!member) return (*agent.mission).*own;
    if (!agent.mission->satellites) return std::nullopt;
    for (const Mission::Satellite& s : *agent.mission->satellites)
        if (s.name == *member) return s.*seat;
    return std::nullopt;
}
}  // namespace

std::optional<QString> RoleSettings::model(const Agent& agent, const std::optional<QString>& member)
{
    return memberSetting(agent, member, &Mission::model, &Mission::Satellite::model);
}

std::optional<QString> RoleSettings::effort(const Agent& agent, const std::optional<QString>& member)
{
    return memberSetting(agent, member, &Mission::effort, &Mission::Satellite::effort);
}
