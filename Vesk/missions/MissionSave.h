#pragma once
#include "missions/MissionDraft.h"

#include <QString>
#include <optional>

class AgentStore;
class People;

// Saving a mission draft from the mission form: the team's objective, the
// draft's people, then the mission through the store.
namespace MissionSave {

// Makes or updates one person per agent of the draft and writes their ids and
// names back into the draft's agents.
void commitPeople(MissionDraft& draft, People& people);

// Records the team's objective when it differs from `openedObjective` (what
// the form showed when it opened), makes or updates one person per agent of the
// draft (their ids and names are written back into `draft`), and saves the
// mission: a new draft in a free folder of its title's name, pulled at once
// when it starts now; a saved one in its own folder, not pulled. Either way the
// mission becomes active again. Answers the folder name the store wrote, none
// when the mission could not be saved.
std::optional<QString> save(MissionDraft& draft, const QString& openedObjective, AgentStore& store, People& people);

}  // namespace MissionSave
