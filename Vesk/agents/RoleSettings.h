#pragma once
#include "agents/Agent.h"
#include "platform/SettingKey.h"

#include <QString>
#include <QStringList>
#include <optional>

class Defaults;

// The model and effort chosen for a kind of request ("agents", "chat", …) in the
// user's settings, and those written in a mission. Read at every call, so a
// changed setting applies to the next request.
class RoleSettings {
public:
    explicit RoleSettings(const Defaults& defaults) : m_defaults(defaults) {}
    // Over the program's settings (Defaults::shared()).
    static RoleSettings shared();

    // The settings "model.<role>" and "effort.<role>".
    static SettingKey<QString> modelKey(const QString& role);
    static SettingKey<QString> effortKey(const QString& role);
    // Their values as stored; nothing when missing, empty or not text.
    std::optional<QString> model(const QString& role) const;
    std::optional<QString> effort(const QString& role) const;
    QStringList modelArgs(const QString& role) const;  // ["--model", <model>] or nothing

    // The model (effort) written in the agent's mission: its own with no member,
    // else that of the first member of that name.
    static std::optional<QString> model(const Agent& agent, const std::optional<QString>& member = std::nullopt);
    static std::optional<QString> effort(const Agent& agent, const std::optional<QString>& member = std::nullopt);

private:
    std::optional<QString> setting(const SettingKey<QString>& key) const;

    const Defaults& m_defaults;
};
