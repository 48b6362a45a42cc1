#pragma once
#include "agents/Agent.h"

#include <QDateTime>
#include <QString>
#include <optional>

class AgentStore;

// The missions as the owner sees and names them in Telegram: the list that
// answers "/missions", the forgiving lookup behind "/pull" and "/ask", and the
// note that tells the live conversation which missions exist. Each reads the
// store when called and keeps nothing.
namespace Telegram {

QString missionsList(const AgentStore& store, const QDateTime& now);
std::optional<Agent> mission(const AgentStore& store, const QString& named);
QString topicsNote(const AgentStore& store);

// What the owner types after "/pull": the name without "mission-".
QString shortName(const Agent& agent);
// Lower case, letters and digits of any script only: "AI Agents" and "ai-agents" are "aiagents".
QString nameKey(const QString& text);

}  // namespace Telegram
