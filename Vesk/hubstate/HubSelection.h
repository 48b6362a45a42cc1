#pragma once
#include <QString>
#include <optional>

// What the hub's reading pane shows. Every case and its payload take part in
// equality: `editMission` without a name differs from `editMission` with any.
struct HubSelection {
    enum class Kind { chat, newChat, mission, editMission, fleet, shelf, briefs, room, channel, agent, newAgent, person };

    Kind kind = Kind::newChat;
    std::optional<QString> value;  // the conversation, mission, team, channel, contact or person

    static HubSelection chat(const QString& id) { return {Kind::chat, id}; }
    static HubSelection newChat() { return {Kind::newChat, std::nullopt}; }
    static HubSelection mission(const QString& name) { return {Kind::mission, name}; }
    static HubSelection editMission(const std::optional<QString>& name = std::nullopt) { return {Kind::editMission, name}; }
    static HubSelection fleet() { return {Kind::fleet, std::nullopt}; }
    static HubSelection shelf() { return {Kind::shelf, std::nullopt}; }
    static HubSelection briefs() { return {Kind::briefs, std::nullopt}; }
    static HubSelection room(const QString& team) { return {Kind::room, team}; }
    static HubSelection channel(const QString& name) { return {Kind::channel, name}; }
    static HubSelection agent(const QString& contact) { return {Kind::agent, contact}; }
    static HubSelection newAgent() { return {Kind::newAgent, std::nullopt}; }
    static HubSelection person(const QString& id) { return {Kind::person, id}; }

    QString text() const { return value.value_or(QString()); }
    bool operator==(const HubSelection&) const = default;
};

size_t qHash(const HubSelection& selection, size_t seed = 0);
