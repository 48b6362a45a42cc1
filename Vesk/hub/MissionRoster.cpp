/*
 * Turns an agent's mission and the known people into the circles of a roster row, the list an add
 * menu offers and the targets an editor opens on. The circles resolve person ids through one
 * lookup, which treats an unknown id like a missing one. Only pick writes anything, through the
 * store or the people; the other functions build fresh values from their arguments.
 */
#include "hub/MissionRoster.h"

#include "agents/AgentStore.h"
#include "agents/People.h"
#include "app/Palette.h"
#include "missions/MissionDraft.h"
#include "hub/MissionPage.h"

#include <QUuid>

namespace MissionRoster {

namespace {

// A missing mission and a mission without a satellites list both give an empty list, so callers
// need just one test for "no members".
QList<Mission::Satellite> seatsOf(const Agent& agent)
{
    if (!agent.mission || !agent.mission->satellites) return {};
    return *agent.mission->satellites;
}

std::optional<Person> lookUp(const People& people, const std::optional<QString>& id)
{
    if (!id) return std::nullopt;
    return people.person(*id);
}

}  // namespace

QString memberKey(const QString& agent, const std::optional<QString>& satellite)
{
    return agent + QLatin1Char('/') + satellite.value_or(QString());
}

// The lead's entry comes first even when nobody is found for it, so two seats give three entries.
QList<Entry> entries(const Agent& agent, const People& people)
{
    const QList<Mission::Satellite> seats = seatsOf(agent);
    QStringList names;
    // Every seat name is gathered before the loop below, because a member's colour is looked up
    // against the whole list.
    for (const Mission::Satellite& s : seats) names << s.name;
    QList<Entry> out;

    Entry lead;
    const std::optional<Person> leader = agent.mission ? lookUp(people, agent.mission->lead) : std::nullopt;
    if (leader) {
        lead.kind = Entry::Kind::person;
        lead.name = leader->name;
        lead.person = leader->id;
        lead.color = leader->tint();
        // The star and the "writes the report" note need members to lead; a leader alone shows
        // what they read instead.
        lead.lead = !seats.isEmpty();
        lead.note = seats.isEmpty() ? QStringLiteral("reads ") + MissionPage::sources(leader->sources)
                                    : QStringLiteral("lead · writes the report");
    } else {
        lead.name = QStringLiteral("nobody yet");
        lead.note = QStringLiteral("add an agent with +");
        lead.color = QColor(0x8E, 0x8E, 0x93);
        lead.symbol = QStringLiteral("person.fill.questionmark");
        lead.key = memberKey(agent.name, std::nullopt);
        // The lead of a team is edited through its members, not on its own.
        lead.canEdit = seats.isEmpty();
    }
    out << lead;

    for (const Mission::Satellite& s : seats) {
        Entry e;
        // The note stays the seat's own sources even when a person fills the seat and supplies the
        // name and colour.
        e.note = MissionPage::sources(s.sources);
        if (const std::optional<Person> p = lookUp(people, s.person)) {
            e.kind = Entry::Kind::person;
            e.name = p->name;
            e.person = p->id;
            e.color = p->tint();
        } else {
            e.name = s.name;
            e.color = Palette::colorOfAgent(s.name, names);
            e.key = memberKey(agent.name, s.name);
            e.satellite = s.name;
            e.canEdit = true;
        }
        out << e;
    }
    return out;
}

// Compares the raw ids, without looking them up.
QList<Person> addable(const Agent& agent, const People& people)
{
    QSet<QString> taken;
    if (agent.mission && agent.mission->lead) taken << *agent.mission->lead;
    for (const Mission::Satellite& s : seatsOf(agent))
        if (s.person) taken << *s.person;
    QList<Person> out;
    for (const Person& p : people.all())
        if (!taken.contains(p.id)) out << p;
    return out;
}

void pick(const Person& person, const Agent& agent, AgentStore& store, People& people)
{
    if (agent.mission && !agent.mission->lead) {
        // The agent is const, so the lead is set on a copy of its mission and that copy is saved.
        Mission mission = *agent.mission;
        mission.lead = person.id;
        store.operations().save(mission, agent.name, false, true);
        people.save(person);
        return;
    }
    people.assign(person, agent);
}

AgentEditTarget editTarget(const Agent& agent, const std::optional<QString>& satellite, const People& people)
{
    const MissionDraft draft(agent, people);
    // Index 0 stands when no satellite is given or no name matches. With names a, b, b, asking for
    // b gives 1, the first match.
    int index = 0;
    if (satellite)
        for (int i = 0; i < draft.satellites.size(); ++i)
            if (draft.satellites.at(i).name == *satellite) {
                index = i;
                break;
            }
    std::optional<MissionDraft::Satellite> initial;
    // An empty draft leaves `initial` unset, since there is no element 0 to take.
    if (index < draft.satellites.size()) initial = draft.satellites.at(index);
    return AgentEditTarget{QUuid::createUuid(), agent.name, index, initial};
}

// Has no index, because the blank satellite stands for no existing entry of the draft.
AgentEditTarget newAgent(const Agent& agent)
{
    return AgentEditTarget{QUuid::createUuid(), agent.name, std::nullopt, MissionDraft::Satellite()};
}

QString tooltip(const Entry& entry)
{
    if (entry.kind == Entry::Kind::person) return entry.name + QStringLiteral(": click for their page");
    return entry.name + QStringLiteral(": click for its attributes");
}

}  // namespace MissionRoster
