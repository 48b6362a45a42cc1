#pragma once
#include "agents/Agent.h"
#include "agents/Person.h"
#include "teamchat/chats/DirectChat.h"
#include "teamchat/TeamContact.h"

#include <QList>
#include <QString>
#include <optional>

class AgentStore;

// The context texts handed to an agent run: who the agent is, whom it talks
// to, what it knows, and what a group said since it last spoke.
namespace Contexts {
QString dmContext(const TeamContact& contact, const AgentStore& store, const QList<TeamContact>& group = {});
QString personContext(const Person& person);
QString memberContext(const QString& seat, const Agent& mission, const AgentStore& store);
QString missionContext(const Agent& mission, const AgentStore& store);
std::optional<QString> groupNews(const DirectChat& chat, qsizetype member, const QString& round);
}  // namespace Contexts
