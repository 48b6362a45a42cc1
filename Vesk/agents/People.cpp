#include "agents/People.h"

#include "base/Owner.h"
#include "base/Text.h"

#include "agents/AgentStore.h"
#include "agents/MissionFiles.h"
#include "agents/SourcesLabel.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Time.h"
#include "platform/Trash.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QUuid>
#include <algorithm>

// --- creation ------------------------------------------------------------------------

People& People::shared()
{
    return Owner::current().get<People>([] {
        AgentStore& store = AgentStore::shared();
        auto* made = new People(Flavor::data());
        made->setStore(storeOf(store));
        return made;
    });
}

People::People(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_data(dataFolder), m_store(filesStore(dataFolder))
{
    load();
}

People::Store People::storeOf(AgentStore& agents)
{
    Store store;
    store.allMissions = [&agents] { return agents.allMissions(); };
    store.missions = [&agents] { return agents.missions(); };
    store.agentNamed = [&agents](const QString& name) { return agents.views().agentNamed(name); };
    store.saveMission = [&agents](const Mission& mission, const QString& name) {
        agents.operations().save(mission, name, /*pullNow=*/false, /*keepState=*/true);
    };
    store.refresh = [&agents] { agents.refresh(); };
    return store;
}

People::Store People::filesStore(const QString& dataFolder)
{
    const QString agents = dataFolder + QStringLiteral("/agents");
    Store store;
    store.allMissions = [agents] { return MissionFiles::allMissions(agents); };
    store.missions = [agents] {
        return Features::on(Feature::missions) ? MissionFiles::allMissions(agents) : QList<Agent>();
    };
    store.agentNamed = [agents](const QString& name) -> std::optional<Agent> {
        for (const Agent& a : MissionFiles::allMissions(agents))
            if (a.name == name) return a;
        return std::nullopt;
    };
    store.saveMission = [agents](const Mission& mission, const QString& name) {
        if (MissionFiles::save(agents, mission, name)) Log::line(QStringLiteral("mission saved: ") + name);
    };
    store.refresh = [] {};
    return store;
}

QString People::dir() const
{
    return m_data + QStringLiteral("/people");
}

QString People::agentsDir() const
{
    return m_data + QStringLiteral("/agents");
}

void People::note(const QString& line, QStringList* lines)
{
    Log::line(line);
    if (lines) *lines << line;
}

// --- reading ---------------------------------------------------------------------------

void People::load()
{
    QList<Person> found;
    const QStringList names = QDir(dir()).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (QFileInfo(name).suffix() != QLatin1String("json")) continue;
        const auto bytes = Files::contents(dir() + QLatin1Char('/') + name);
        if (!bytes) continue;
        const auto person = Person::decode(bytes.value());
        if (!person || !Person::usableID(person->id)) continue;
        found << *person;
    }
    // A collator loads the locale's collation tables: not for a list with nothing to order.
    if (found.size() > 1) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::stable_sort(found.begin(), found.end(),
                         [&](const Person& a, const Person& b) { return collator.compare(a.name, b.name) < 0; });
    }
    if (found != m_all) {
        m_all = found;
        Q_EMIT allChanged();
    }
    for (const Person& p : std::as_const(m_all)) home(p);
    Q_EMIT reloaded();
}

std::optional<Person> People::person(const QString& id) const
{
    for (const Person& p : m_all)
        if (p.id == id) return p;
    return std::nullopt;
}

std::optional<Person> People::personFor(const QString& contactID) const
{
    static const QString prefix = QStringLiteral("person:");
    if (contactID.startsWith(prefix)) return person(contactID.mid(prefix.size()));
    if (contactID == QLatin1String("mirel")) return std::nullopt;

    // A contact id splits into its mission (the first piece) and member (the last).
    const QStringList pieces = contactID.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QString mission = pieces.isEmpty() ? QString() : pieces.first();
    const bool hasMember = contactID.contains(QLatin1Char('/'));
    const QString member = pieces.isEmpty() ? QString() : pieces.last();

    const auto agent = m_store.agentNamed ? m_store.agentNamed(mission) : std::nullopt;
    if (!agent || !agent->mission) return std::nullopt;
    if (hasMember) {
        for (const Mission::Satellite& s : agent->mission->satellites.value_or(QList<Mission::Satellite>()))
            if (s.name == member) return s.person ? person(*s.person) : std::nullopt;
        return std::nullopt;
    }
    return agent->mission->lead ? person(*agent->mission->lead) : std::nullopt;
}

// --- writing -----------------------------------------------------------------------------

bool People::writeFile(const Person& person)
{
    if (!Person::usableID(person.id)) return false;
    const QString path = dir() + QLatin1Char('/') + person.id + QStringLiteral(".json");
    const auto onDisk = Json::objectFile(path);
    // A file that is there but cannot be read is left alone.
    if (onDisk.isUnreadable()) return false;
    return Files::writeAtomic(path, person.encode(onDisk.value()), Files::Private);
}

bool People::save(const Person& person)
{
    if (!writeFile(person)) {
        Log::line(QStringLiteral("people: could not save ") + person.id);
        return false;
    }
    home(person);
    for (const Agent& agent : missions(person)) {
        if (!agent.mission) continue;
        Mission mission = *agent.mission;
        if (mission.lead == person.id) {
            mission.sources = person.sources;
            mission.model = person.model;
            mission.effort = person.effort;
        }
        if (mission.satellites) {
            for (Mission::Satellite& s : *mission.satellites) {
                if (s.person != person.id) continue;
                s.name = person.name;
                s.sources = person.sources;
                s.model = person.model;
                s.effort = person.effort;
            }
        }
        if (m_store.saveMission) m_store.saveMission(mission, agent.name);
    }
    load();
    Log::line(QStringLiteral("people: saved ") + person.id);
    return true;
}

bool People::setVacation(const Person& person, const std::optional<QDateTime>& until)
{
    Person changed = person;
    changed.vacation = until ? std::optional<QString>(Time::isoLocal(*until)) : std::nullopt;
    return save(changed);
}

void People::deletePerson(const Person& person)
{
    for (const Agent& agent : missions(person)) unassign(person, agent);
    if (Person::usableID(person.id)) {
        const QString path = dir() + QLatin1Char('/') + person.id + QStringLiteral(".json");
        QString why;
        if (!Trash::shared().moveToTrash(path, &why))
            Log::line(QStringLiteral("people: could not move ") + person.id + QStringLiteral(" to the Trash: ") + why);
    }
    load();
}

// --- ids --------------------------------------------------------------------------------------

QString People::idStem(const QString& name)
{
    const QString stem = Text::slug(name);
    return stem.isEmpty() ? QStringLiteral("agent") : stem;
}

bool People::inUse(const QString& id) const
{
    const auto there = [](const QString& path) {
        const QFileInfo info(path);
        return info.exists() || info.isSymLink();
    };
    return m_issued.contains(id) || person(id) || there(dir() + QLatin1Char('/') + id + QStringLiteral(".json"))
        || there(agentsDir() + QStringLiteral("/person-") + id);
}

QString People::newID(const QString& name)
{
    const QString stem = idStem(name);
    for (int draw = 0;; ++draw) {
        // Four characters as a rule; a name whose short ids are nearly all taken gets longer ones.
        const int width = draw < 64 ? 4 : 8;
        const QString suffix = m_draw ? m_draw(width)
                                      : QUuid::createUuid().toString(QUuid::WithoutBraces).left(width).toLower();
        const QString id = stem + QLatin1Char('-') + suffix;
        if (!inUse(id) || draw > 10000) {
            m_issued.insert(id);
            return id;
        }
    }
}

// --- the agent folder ---------------------------------------------------------------------------

QString People::personaText(const Person& p)
{
    QString t;
    t += QStringLiteral("# ") + p.name + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("> ") + (p.role.isEmpty() ? QStringLiteral("One of your agents") : p.role) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("You are ") + p.name;
    if (!p.role.isEmpty()) t += QStringLiteral(", ") + p.role;
    t += QStringLiteral(", one of the user's agents in Quindle. You are your own agent: not Mirel, and not any other agent.\n");
    if (!p.about.isEmpty()) t += QStringLiteral("\nAbout you: ") + p.about + QLatin1Char('\n');
    if (p.sources != Mission::Sources())
        t += QStringLiteral("\nWhat you read: ") + SourcesLabel::of(p.sources) + QLatin1Char('\n');
    if (!p.instructions.isEmpty()) t += QStringLiteral("\nHow you work:\n") + p.instructions + QLatin1Char('\n');
    t += QStringLiteral("\n- Answer first, briefly, like a chat. Link sources when you looked something up.\n");
    t += QStringLiteral("- Never use em dashes.\n");
    return t;
}

QByteArray People::agentSettings()
{
    return QByteArrayLiteral(R"({"hidden": true, "icon": "person.fill", "tools": ["WebSearch", "WebFetch"], )"
                             R"("mcp": ["vesk-tools", "vesk-memory"], "maxTurns": 12})"
                             "\n");
}

QString People::home(const Person& person)
{
    if (!Person::usableID(person.id)) return {};
    const QString name = QStringLiteral("person-") + person.id;
    const QString folder = agentsDir() + QLatin1Char('/') + name;
    Files::makeFolder(folder);
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("persona.md"), personaText(person).toUtf8()},
        {QStringLiteral("agent.json"), agentSettings()},
    };
    for (const auto& [file, wanted] : files) {
        const QString path = folder + QLatin1Char('/') + file;
        const auto now = Files::contents(path);
        if (now.isUnreadable()) {
            Log::line(QStringLiteral("people: cannot read ") + path + QStringLiteral(": ") + now.reason());
            continue;
        }
        if (now.hasValue() && now.value() == wanted) continue;
        Files::writeAtomic(path, wanted, Files::Private);
    }
    return name;
}

// --- the developer mode --------------------------------------------------------------------------

int People::adoptMode()
{
    return adoptMode(shared(), stdout);
}

int People::adoptMode(People& people, FILE* out)
{
    if (people.store().refresh) people.store().refresh();
    for (const QString& line : people.adopt()) std::fprintf(out, "%s\n", line.toUtf8().constData());
    std::fflush(out);
    return 0;
}
