#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"

#include <QList>
#include <QString>

// The user's mission agents read from and written to the agents folder
// directly, the way the store reads them: for a caller that works without the
// store (the people store's own default, tests).
namespace MissionFiles {

// The folders of `agentsFolder` with a readable persona.md and a mission that
// decodes, neither hidden (agent.json "hidden" true) nor archived (an
// "archived" entry), ascending by folder name.
QList<Agent> allMissions(const QString& agentsFolder);

// Writes <agentsFolder>/<name>/mission.json, keeping the keys of the file this
// program does not know. Leaves the stop marker alone. A name that would leave
// the folder, a file that cannot be read or a failed write logs
// "mission: could not save <name>" and answers false.
bool save(const QString& agentsFolder, const Mission& mission, const QString& name);

}  // namespace MissionFiles
