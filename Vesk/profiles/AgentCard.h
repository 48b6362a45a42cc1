#pragma once
#include "agents/Agent.h"
#include "agents/MissionState.h"
#include "agents/Person.h"
#include "profiles/ProfileTile.h"
#include "teamchat/ChatID.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

class AgentStore;
class People;
class TeamChatState;

// One contact of team chat as its card shows it: the assistant, a person, a
// mission's lead or one seat of its team. Everything is worked out when the card
// is made (on a store or state change), from the store, the roster and the
// window's state; the small files behind the facts go through stamp caches.
class AgentCard {
public:
    struct Row {
        QString value;
        QString label;
        bool operator==(const Row&) const = default;
    };
    struct MissionRow {
        Agent agent;
        QString role;
        bool operator==(const MissionRow&) const = default;
    };
    // How a person's status sheet is shown; the card's owner knows the window.
    using PersonStatus = std::function<void(const Person&)>;

    AgentCard(const TeamContact& contact, const ChatID& chat, AgentStore& store, TeamChatState& state, People& people);

    const TeamContact& contact() const { return m_contact; }
    AgentStore& store() const { return m_store; }
    const std::optional<Agent>& missionAgent() const { return m_agent; }
    const std::optional<Person>& person() const { return m_person; }
    std::optional<MissionState::Away> away() const;
    bool isAssistant() const;

    QString role(const std::optional<Agent>& agent) const;
    QList<Row> rows(const std::optional<Agent>& agent) const;
    QList<MissionRow> missions() const;
    // The chat shown is already the one-to-one chat with this contact.
    bool isThisChat() const;
    // Opens the newest one-to-one chat with the contact, else the new-chat pane
    // with only the contact picked.
    void message() const;
    // A mission row's click: that mission's chat.
    void openMission(const QString& agent) const;
    QList<ProfileTile> tiles(const PersonStatus& personStatus) const;
    // A person's vacation ends; else a paused mission goes on.
    void clearStatus() const;

private:
    QList<Row> memberPullRows(const Agent& agent, const QString& member) const;
    QString personFolder() const;

    TeamContact m_contact;
    ChatID m_chat;
    AgentStore& m_store;
    TeamChatState& m_state;
    People& m_people;
    std::optional<Agent> m_agent;
    std::optional<Person> m_person;
};
