// People's seats on missions: who sits where, taking seats and leaving them,
// and turning mission members into people (a draft being saved, older missions).
#include "agents/People.h"

#include "base/Log.h"
#include "base/Text.h"
#include "base/Time.h"

#include <QFileInfo>
#include <QTimer>

namespace {

double nowSeconds()
{
    return double(Time::now().toMSecsSinceEpoch()) / 1000.0;
}

// The name of the lead seat of a mission that names no lead.
QString seatName(const Mission& mission)
{
    if (!mission.satellites.value_or(QList<Mission::Satellite>()).isEmpty()) return QStringLiteral("Lead");
    if (mission.role && !mission.role->isEmpty()) return *mission.role;
    const QString kind = mission.kind.value_or(QStringLiteral("orbit"));
    if (kind == QLatin1String("watch")) return QStringLiteral("Watcher");
    if (kind == QLatin1String("heartbeat")) return QStringLiteral("Heartbeat");
    return QStringLiteral("Agent");
}

QSet<QString> lowerNames(const QList<Person>& people)
{
    QSet<QString> out;
    for (const Person& p : people) out.insert(p.name.toLower());
    return out;
}

}  // namespace

QList<Agent> People::missions(const Person& person) const
{
    QList<Agent> out;
    if (!m_store.allMissions) return out;
    for (const Agent& agent : m_store.allMissions()) {
        if (!agent.mission) continue;
        bool seated = agent.mission->lead == person.id;
        for (const Mission::Satellite& s : agent.mission->satellites.value_or(QList<Mission::Satellite>()))
            seated = seated || (s.person && *s.person == person.id);
        if (seated) out << agent;
    }
    return out;
}

void People::assign(const Person& person, const Agent& agent)
{
    if (!agent.mission) return;
    Mission mission = *agent.mission;
    QList<Mission::Satellite> seats = mission.satellites.value_or(QList<Mission::Satellite>());
    for (const Mission::Satellite& s : seats)
        if (s.person == person.id) return;
    if (seats.isEmpty()) {
        // The mission's own seat becomes a member first, so it keeps working as before.
        Mission::Satellite own;
        own.name = QStringLiteral("agent");
        own.sources = mission.sources;
        own.model = mission.model;
        own.effort = mission.effort;
        seats << own;
    }
    Mission::Satellite seat;
    seat.name = person.name;
    seat.sources = person.sources;
    seat.model = person.model;
    seat.effort = person.effort;
    seat.person = person.id;
    seats << seat;
    mission.satellites = seats;
    if (m_store.saveMission) m_store.saveMission(mission, agent.name);
    Log::line(QStringLiteral("people: ") + person.id + QStringLiteral(" joins ") + agent.name);
}

void People::unassign(const Person& person, const Agent& agent)
{
    if (!agent.mission) return;
    Mission mission = *agent.mission;
    if (mission.lead == person.id) mission.lead.reset();
    if (mission.satellites) {
        QList<Mission::Satellite> kept;
        for (const Mission::Satellite& s : *mission.satellites)
            if (s.person != person.id) kept << s;
        mission.satellites = kept.isEmpty() ? std::nullopt : std::optional<QList<Mission::Satellite>>(kept);
    }
    if (m_store.saveMission) m_store.saveMission(mission, agent.name);
    Log::line(QStringLiteral("people: ") + person.id + QStringLiteral(" leaves ") + agent.name);
}

void People::commit(QList<Member>& members, const QString& title, const QString& kind)
{
    QSet<QString> taken = lowerNames(m_all);
    for (qsizetype i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        std::optional<Person> found = member.person ? person(*member.person) : std::nullopt;

        QString name = Text::trimBlanks(member.name);
        if (name.isEmpty()) {
            if (i > 0) name = QStringLiteral("Agent ") + QString::number(i + 1);
            else if (members.size() > 1) name = QStringLiteral("Lead");
            else if (kind == QLatin1String("watch")) name = QStringLiteral("Watcher");
            else if (kind == QLatin1String("heartbeat")) name = QStringLiteral("Heartbeat");
            else name = QStringLiteral("Agent");
            if (taken.contains(name.toLower())) name += QStringLiteral(" of ") + title;
        }

        Person p;
        if (found) {
            p = *found;
        } else {
            p.id = newID(name);
            p.created = nowSeconds();
        }
        taken.insert(name.toLower());
        p.name = name;
        p.sources = member.sources;
        p.model = member.model.isEmpty() ? std::nullopt : std::optional<QString>(member.model);
        p.effort = member.effort.isEmpty() ? std::nullopt : std::optional<QString>(member.effort);
        // A member points at its person only once the person's file is there.
        if (save(p)) member.person = p.id;
        member.name = name;
    }
}

QStringList People::adopt()
{
    QStringList lines;
    QSet<QString> taken = lowerNames(m_all);
    const QList<Agent> agents = m_store.allMissions ? m_store.allMissions() : QList<Agent>();
    for (const Agent& agent : agents) adoptMission(agent, taken, lines);
    load();
    return lines;
}

void People::adoptInSteps()
{
    if (m_adopting) return;
    m_adopting = true;
    m_adoptQueue.clear();
    for (const Agent& agent : m_store.allMissions ? m_store.allMissions() : QList<Agent>())
        if (agent.mission) m_adoptQueue << agent.name;
    m_adoptTaken = lowerNames(m_all);
    QTimer::singleShot(0, this, &People::adoptNext);
}

// One mission per turn of the main loop: each writes and syncs a few files, and a
// folder of many missions would otherwise hold the loop for seconds.
void People::adoptNext()
{
    if (m_adoptQueue.isEmpty()) {
        m_adopting = false;
        load();
        emit adopted();
        return;
    }
    const QString name = m_adoptQueue.takeFirst();
    // The mission as it is now: the user may have changed or deleted it meanwhile.
    for (const Agent& agent : m_store.allMissions ? m_store.allMissions() : QList<Agent>()) {
        if (agent.name != name) continue;
        QStringList lines;
        adoptMission(agent, m_adoptTaken, lines);
        break;
    }
    QTimer::singleShot(0, this, &People::adoptNext);
}

void People::adoptMission(const Agent& agent, QSet<QString>& taken, QStringList& lines)
{
    // A seat that names a person whose file was never written: an adoption ended between
    // linking the seat and writing the person. The person is written under that id.
    const auto unwritten = [this](const std::optional<QString>& id) {
        if (!id || !Person::usableID(*id) || person(*id)) return false;
        const QFileInfo file(dir() + QLatin1Char('/') + *id + QStringLiteral(".json"));
        return !file.exists() && !file.isSymLink();
    };
    if (!agent.mission) return;
    Mission mission = *agent.mission;

    // Each seat's person is decided first; -1 is the lead, else the member's place.
    struct Seat {
        qsizetype index;
        Person person;
        QString line;
    };
    QList<Seat> seats;
    const auto make = [&](qsizetype index, const std::optional<QString>& id, const QString& name,
                          const Mission::Sources& sources, const std::optional<QString>& model,
                          const std::optional<QString>& effort, const QString& line) {
        Person p;
        p.id = id ? *id : newID(name);
        p.name = name;
        p.sources = sources;
        p.model = model;
        p.effort = effort;
        p.created = nowSeconds();
        seats << Seat{index, p, line + p.id};
    };

    if (!mission.lead || unwritten(mission.lead)) {
        QString name = seatName(mission);
        if (taken.contains(name.toLower())) name += QStringLiteral(" of ") + mission.title;
        taken.insert(name.toLower());
        make(-1, mission.lead, name, mission.sources, mission.model, mission.effort,
             QStringLiteral("people: ") + agent.name + QStringLiteral("'s ") + name + QStringLiteral(" is now "));
    }
    if (mission.satellites) {
        const QList<Mission::Satellite>& members = *mission.satellites;
        for (qsizetype i = 0; i < members.size(); ++i) {
            const Mission::Satellite& s = members[i];
            if (s.person && !unwritten(s.person)) continue;
            make(i, s.person, s.name, s.sources, s.model, s.effort,
                 QStringLiteral("people: ") + agent.name + QLatin1Char('/') + s.name + QStringLiteral(" is now "));
        }
    }
    if (seats.isEmpty()) return;

    const auto link = [&](const Seat& seat, const std::optional<QString>& id) {
        if (seat.index < 0) mission.lead = id;
        else (*mission.satellites)[seat.index].person = id;
    };
    // The seats are linked before any person is written, so an adoption cut short
    // leaves seats naming unwritten people (written by the next one), never a person
    // that no seat names (which the next one would make a second time).
    for (const Seat& seat : seats) link(seat, seat.person.id);
    if (m_store.saveMission) m_store.saveMission(mission, agent.name);

    bool unlinked = false;
    for (const Seat& seat : seats) {
        if (!writeFile(seat.person)) {
            // The mission is not pointed at a person whose file is not there.
            note(QStringLiteral("people: could not save ") + seat.person.id, &lines);
            link(seat, std::nullopt);
            unlinked = true;
            continue;
        }
        home(seat.person);
        note(seat.line, &lines);
    }
    if (unlinked && m_store.saveMission) m_store.saveMission(mission, agent.name);
}
