#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "agents/Mission.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

class AgentStore;

// Contacts and mission seats: who the user can talk to, derived afresh from the
// store and the people roster at every call.
namespace Contacts {
QList<TeamContact> contacts(const AgentStore& store);
std::optional<TeamContact> contact(const QString& id, const AgentStore& store);
std::optional<TeamContact> memberContact(const QString& id, const AgentStore& store);
// The other party of a direct-message conversation, by its first run's `dm` file.
std::optional<TeamContact> dmWith(const Conversation& conversation, const AgentStore& store);
QString seatName(const std::optional<Mission>& mission);
// The names of a mission's team members, in the record's order.
QStringList satelliteNames(const Mission& mission);
QString via(const QString& channel);
// The mission agents sorted by title (case-insensitive, in the user's language).
QList<Agent> missions(const AgentStore& store);
}  // namespace Contacts
