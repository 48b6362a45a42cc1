#include "agents/PeopleAdoption.h"

#include "agents/People.h"
#include "base/Log.h"
#include "base/Time.h"

#include <QFileInfo>
#include <QTimer>

namespace {

double createdNow()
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

QSet<QString> namesGiven(const QList<Person>& people)
{
    QSet<QString> out;
    for (const Person& p : people) out.insert(p.name.toLower());
    return out;
}

void note(const QString& line, QStringList* lines)
{
    Log::line(line);
    if (lines) *lines << line;
}

}  // namespace

PeopleAdoption::PeopleAdoption(People& people) : QObject(&people), m_people(people)
{
}

QStringList PeopleAdoption::adopt()
{
    QStringList lines;
    QSet<QString> taken = namesGiven(m_people.all());
    const QList<Agent> agents = m_people.store().allMissions ? m_people.store().allMissions() : QList<Agent>();
    for (const Agent& agent : agents) adoptMission(agent, taken, lines);
    m_people.load();
    return lines;
}

void PeopleAdoption::adoptInSteps()
{
    if (m_adopting) return;
    m_adopting = true;
    m_adoptQueue.clear();
    for (const Agent& agent : m_people.store().allMissions ? m_people.store().allMissions() : QList<Agent>())
        if (agent.mission) m_adoptQueue << agent.name;
    m_adoptTaken = namesGiven(m_people.all());
    QTimer::singleShot(0, this, &PeopleAdoption::adoptNext);
}

// One mission per turn of the main loop: each writes and syncs a few files, and a
// folder of many missions would otherwise hold the loop for seconds.
void PeopleAdoption::adoptNext()
{
    if (m_adoptQueue.isEmpty()) {
        m_adopting = false;
        m_people.load();
        Q_EMIT m_people.adopted();
        return;
    }
    const QString name = m_adoptQueue.takeFirst();
    // The mission as it is now: the user may have changed or deleted it meanwhile.
    for (const Agent& agent : m_people.store().allMissions ? m_people.store().allMissions() : QList<Agent>()) {
        if (agent.name != name) continue;
        QStringList lines;
        adoptMission(agent, m_adoptTaken, lines);
        break;
    }
    QTimer::singleShot(0, this, &PeopleAdoption::adoptNext);
}

void PeopleAdoption::adoptMission(const Agent& agent, QSet<QString>& taken, QStringList& lines)
{
    // A seat that names a person whose file was never written: an adoption ended between
    // linking the seat and writing the person. The person is written under that id.
    const auto unwritten = [this](const std::optional<QString>& id) {
        if (!id || !Person::usableID(*id) || m_people.person(*id)) return false;
        const QFileInfo file(m_people.dir() + QLatin1Char('/') + *id + QStringLiteral(".json"));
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
        p.id = id ? *id : m_people.newID(name);
        p.name = name;
        p.sources = sources;
        p.model = model;
        p.effort = effort;
        p.created = createdNow();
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
    if (m_people.store().saveMission) m_people.store().saveMission(mission, agent.name);

    bool unlinked = false;
    for (const Seat& seat : seats) {
        if (!m_people.writeFile(seat.person)) {
            // The mission is not pointed at a person whose file is not there.
            note(QStringLiteral("people: could not save ") + seat.person.id, &lines);
            link(seat, std::nullopt);
            unlinked = true;
            continue;
        }
        m_people.home(seat.person);
        note(seat.line, &lines);
    }
    if (unlinked && m_people.store().saveMission) m_people.store().saveMission(mission, agent.name);
}
