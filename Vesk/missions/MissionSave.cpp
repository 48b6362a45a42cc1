#include "missions/MissionSave.h"

#include "agents/AgentStore.h"
#include "agents/TeamsFile.h"
#include "agents/People.h"
#include "base/Text.h"

void MissionSave::commitPeople(MissionDraft& draft, People& people)
{
    // People take the sources as the mission saves them, placeholders filled in:
    // a person's sources are carried into its missions whenever it is saved.
    const Mission filled = draft.mission();
    QList<Mission::Sources> sources{filled.sources};
    for (const Mission::Satellite& s : filled.satellites.value_or(QList<Mission::Satellite>())) sources << s.sources;
    QList<People::Member> members;
    for (qsizetype i = 0; i < draft.satellites.size(); ++i) {
        const MissionDraft::Satellite& row = draft.satellites.at(i);
        members << People::Member{row.name, row.model, row.effort, row.person, sources.value(i)};
    }
    // Fallback names ("Watcher of …") take the title as saved, not its placeholders.
    people.commit(members, filled.title, draft.kind);
    for (qsizetype i = 0; i < members.size() && i < draft.satellites.size(); ++i) {
        draft.satellites[i].person = members.at(i).person;
        draft.satellites[i].name = members.at(i).name;
    }
}

std::optional<QString> MissionSave::save(MissionDraft& draft, const QString& openedObjective, AgentStore& store, People& people)
{
    const bool isNew = !draft.name;

    // Every mission of a team shares its objective: only a change made here is written.
    const QString circle = Text::trimBlanks(draft.circle);
    const QString objective = Text::trimBlanks(draft.objective);
    if (!circle.isEmpty() && objective != Text::trimBlanks(openedObjective))
        TeamsFile::setObjective(TeamsFile::editionFile(), circle, objective);

    commitPeople(draft, people);

    return store.operations().save(draft.mission(), draft.name, isNew && draft.startNow, false);
}
