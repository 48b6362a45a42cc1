#pragma once
#include "agents/Agent.h"
#include "agents/Run.h"
#include "app/Palette.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class ModelPick;

// What the agent inspector shows of one agent of a mission, without widgets.
// `member` absent stands for the mission's lead; a member's runs, tools and
// cost are those of the mission's folder, since a member has no folder of its own.
namespace InspectorFacts {

// The mission's report runs as the store lists them (newest first): the lead's
// are those without a readable `satellite` file, a member's those whose file
// holds exactly its name.
QList<Run> runs(const QList<Run>& pulls, const std::optional<QString>& member);

QString title(const Agent& agent, const std::optional<QString>& member);
QString subtitle(const Agent& agent);  // "in " + the mission's title (or the agent's name)
QString symbol(const Agent& agent, const std::optional<QString>& member);
QColor color(const Agent& agent, const std::optional<QString>& member, Palette::Tone tone = Palette::tone());

QString role(const Agent& agent, const std::optional<QString>& member);
QString sources(const Agent& agent, const std::optional<QString>& member);
// agent.json's `tools`, then its `mcp` entries each followed by " (<app name>)".
QString tools(const Agent& agent);
// "<n> runs · last <when> · fuel <spend>".
QString history(const QList<Run>& runs, const QDateTime& now);

// The pickers' shown ids: the pending choice, else the stored one, else the default (empty).
QString shownModel(const Agent& agent, const std::optional<QString>& member, const ModelPick& pick);
QString shownEffort(const Agent& agent, const std::optional<QString>& member, const ModelPick& pick);

// Saves the pending choices that differ from what is stored, both in one save
// of the mission, and clears them. Answers whether anything was written.
bool commit(AgentStore& store, const Agent& agent, const std::optional<QString>& member, ModelPick& pick);

}  // namespace InspectorFacts
