/*
 * Turns the person files into a sorted list in memory and keeps that list, the agent folders and
 * the seats on missions in step. Reading is static and needs no People object, so it can run on a
 * worker thread; publish() then installs the result in m_all and signals. save() goes the other
 * way: the person's file first, then the agent folder, then the missions that seat the person,
 * then a reload that brings m_all up to date. Missions are reached through the callbacks in
 * m_store, so the same code works on bare folders or on a live agent store.
 */
#include "agents/People.h"

#include "agents/AgentStore.h"
#include "agents/MissionFiles.h"
#include "agents/PeopleAdoption.h"
#include "agents/SourcesLabel.h"
#include "app/Feature.h"
#include "app/Features.h"
#include "app/Flavor.h"
#include "base/Files.h"
#include "base/FilesGuard.h"
#include "base/Json.h"
#include "base/Log.h"
#include "base/Owner.h"
#include "base/Text.h"
#include "base/Time.h"
#include "platform/Trash.h"

#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QCoreApplication>
#include <QFuture>
#include <QHash>
#include <QTimer>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

// --- creation ------------------------------------------------------------------------

People& People::shared()
{
    // The constructor loads before setStore() replaces its file-based store. That order works
    // because loading touches person files and agent folders but calls nothing in the store.
    return Owner::current().get<People>([] {
        AgentStore& store = AgentStore::shared();
        auto* made = new People(Flavor::data());
        made->setStore(storeOf(store));
        return made;
    });
}

namespace {

// The people read ahead on another thread, by data folder, until a People takes them.
QHash<QString, QFuture<QList<Person>>>& readsAhead()
{
    // The hash has no lock, so its users (both read-ahead functions and the constructor) belong on
    // the main thread; the worker runs readFolder() alone.
    static QHash<QString, QFuture<QList<Person>>> reads;
    return reads;
}

}  // namespace

void People::readAhead(const QString& dataFolder)
{
    // A call made before a People has taken the earlier read is dropped, so two workers do not
    // write the same agent folders at once.
    if (readsAhead().contains(dataFolder)) return;
    readsAhead().insert(dataFolder, QtConcurrent::run([dataFolder] { return readFolder(dataFolder); }));
}

void People::readSharedAhead()
{
    if (Owner::current().find<People>()) return;
    const QString data = Flavor::data();
    // If shared() is called before the read is done, the constructor takes the future and waits.
    // The continuation hangs on its own copy of the future, runs on the application's thread and
    // then just finds the object already made.
    readAhead(data);
    // Made once the files are read: its making then reads nothing.
    readsAhead().value(data).then(QCoreApplication::instance(), [](const QList<Person>&) { shared(); });
}

People::People(const QString& dataFolder, QObject* parent)
    : QObject(parent), m_data(dataFolder), m_store(filesStore(dataFolder)), m_adoption(new PeopleAdoption(*this))
{
    // take() removes the entry, so a read serves one People and a later one for the same folder
    // reads afresh. result() blocks until the worker is done.
    if (readsAhead().contains(m_data)) {
        QFuture<QList<Person>> read = readsAhead().take(m_data);
        publish(read.result());
    } else {
        load();
    }
}

People::Store People::storeOf(AgentStore& agents)
{
    // The callbacks hold a reference to the agent store, which has to outlive every copy of this
    // Store.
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
    // Each call goes back to the folder, which is why refresh below has nothing to do.
    store.allMissions = [agents] { return MissionFiles::allMissions(agents); };
    // The switch is checked on each call. allMissions above ignores it, so saving or deleting a
    // person still reaches the missions while the feature is off.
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

QList<Person> People::readFolder(const QString& dataFolder)
{
    QList<Person> found;
    const QString dir = dataFolder + QStringLiteral("/people");
    // Sorting by file name gives a fixed starting order, which the stable sort below keeps for
    // equal names. The suffix test is case-sensitive: "ada.JSON" is skipped.
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : names) {
        if (QFileInfo(name).suffix() != QLatin1String("json")) continue;
        const auto bytes = Files::contents(dir + QLatin1Char('/') + name);
        if (!bytes) continue;
        const auto person = Person::decode(bytes.value());
        // The id comes from the file's contents, not from its name, and homeIn() builds a path
        // from it, so it is checked before the person is accepted.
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
    const QString agents = dataFolder + QStringLiteral("/agents");
    // Reading also writes: a person file added or edited by hand gets its agent folder brought up
    // to date at the next load.
    for (const Person& p : std::as_const(found)) homeIn(agents, p);
    return found;
}

void People::load()
{
    publish(readFolder(m_data));
}

void People::publish(const QList<Person>& found)
{
    // The list is replaced before either signal goes out, so slots already see the new people.
    if (found != m_all) {
        m_all = found;
        Q_EMIT allChanged();
    }
    Q_EMIT reloaded();
}

std::optional<Person> People::person(const QString& id) const
{
    for (const Person& p : m_all)
        if (p.id == id) return p;
    return std::nullopt;
}

std::optional<Person> People::ofAgent(const QString& agentName) const
{
    static const QString prefix = QStringLiteral("person-");
    // "person-ada-3f9c" gives the id "ada-3f9c": only the leading prefix is cut, and dashes inside
    // the id survive.
    if (!agentName.startsWith(prefix)) return std::nullopt;
    return person(agentName.mid(prefix.size()));
}

std::optional<Person> People::personFor(const QString& contactID) const
{
    static const QString prefix = QStringLiteral("person:");
    if (contactID.startsWith(prefix)) return person(contactID.mid(prefix.size()));
    // This contact has no person, and returning here keeps it from being looked up as a mission's
    // name.
    if (contactID == QLatin1String("mirel")) return std::nullopt;

    // A contact id splits into its mission (the first piece) and member (the last).
    const QStringList pieces = contactID.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    // "orion/Scout" gives mission "orion" and member "Scout". Plain "orion" gives the same text
    // for both, so hasMember, not member, tells the two forms apart.
    const QString mission = pieces.isEmpty() ? QString() : pieces.first();
    const bool hasMember = contactID.contains(QLatin1Char('/'));
    const QString member = pieces.isEmpty() ? QString() : pieces.last();

    // Calling an empty std::function throws, so a Store without this callback counts as one that
    // knows no missions.
    const auto agent = m_store.agentNamed ? m_store.agentNamed(mission) : std::nullopt;
    if (!agent || !agent->mission) return std::nullopt;
    if (hasMember) {
        // The first member with the name decides. When that member has no person the answer is
        // nobody, not the mission's lead.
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
    // encode() gets the object read above along with the person, so the read has to come before
    // the file is replaced.
    return Files::writeAtomic(path, person.encode(onDisk.value()), Files::Private);
}

bool People::save(const Person& person)
{
    if (!writeFile(person)) {
        Log::line(QStringLiteral("people: could not save ") + person.id);
        return false;
    }
    home(person);
    // Seats hold copies of the person's settings, so each copy has to be rewritten. A lead's
    // settings sit on the mission itself, a member's on the seat, and one person may be both,
    // hence two separate checks.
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
    // Until this runs, m_all still holds the person as it was before the save.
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
    // Seats are cleared while the file still exists, so no mission is left naming a person whose
    // file is gone. If the move to the Trash fails, the reload lists the person again, now without
    // seats.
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
    // A name with no letters or digits, such as "!!!", leaves an empty stem; the fallback keeps
    // the id from starting with a dash.
    const QString stem = Text::slug(name);
    return stem.isEmpty() ? QStringLiteral("agent") : stem;
}

bool People::inUse(const QString& id) const
{
    const auto there = [](const QString& path) {
        const QFileInfo info(path);
        // exists() follows symbolic links and is false for a dangling one, so the link itself is
        // tested too.
        return info.exists() || info.isSymLink();
    };
    // m_issued covers ids handed out but not yet written, and person() covers someone whose file
    // has another name. The folder test matters after a deletion: the old agent folder stays, and
    // a new person with that id would inherit its past runs.
    return m_issued.contains(id) || person(id) || there(dir() + QLatin1Char('/') + id + QStringLiteral(".json"))
        || there(agentsDir() + QStringLiteral("/person-") + id);
}

QString People::newID(const QString& name)
{
    const QString stem = idStem(name);
    for (int draw = 0;; ++draw) {
        // Four characters as a rule; a name whose short ids are nearly all taken gets longer ones.
        const int width = draw < 64 ? 4 : 8;
        // The first eight characters of a UUID's text come before its first dash, so both widths
        // give plain hexadecimal. "Ada Lane" may become "ada-lane-3f9c"; four characters allow
        // 65,536 suffixes per stem.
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
    // The text depends on the person alone, with no date or random part, so homeIn() can compare
    // it with the file. Changing any wording here rewrites persona.md for the listed people at the
    // next load.
    QString t;
    t += QStringLiteral("# ") + p.name + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("> ") + (p.role.isEmpty() ? QStringLiteral("One of your agents") : p.role) + QLatin1Char('\n');
    t += QLatin1Char('\n');
    t += QStringLiteral("You are ") + p.name;
    // Ada with the role "Editor" reads "You are Ada, Editor, one of the user's agents"; without a
    // role the middle part drops out.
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
    // The raw literals join with nothing between them, so the comma ending the first one is needed
    // for valid JSON.
    return QByteArrayLiteral(R"({"hidden": true, "icon": "person.fill", "tools": ["WebSearch", "WebFetch"], )"
                             R"("mcp": ["vesk-tools", "vesk-memory"], "maxTurns": 12})"
                             "\n");
}

QString People::home(const Person& person)
{
    return homeIn(agentsDir(), person);
}

QString People::homeIn(const QString& agentsDir, const Person& person)
{
    if (!Person::usableID(person.id)) return {};
    const QString name = QStringLiteral("person-") + person.id;
    const QString folder = agentsDir + QLatin1Char('/') + name;
    Files::makeFolder(folder);
    const std::pair<QString, QByteArray> files[] = {
        {QStringLiteral("persona.md"), personaText(person).toUtf8()},
        {QStringLiteral("agent.json"), agentSettings()},
    };
    for (const auto& [file, wanted] : files) {
        const QString path = folder + QLatin1Char('/') + file;
        const auto now = Files::contents(path);
        // An unreadable file is skipped rather than overwritten, and the other file still gets its
        // turn. A missing file does not stop here and is written below.
        if (now.isUnreadable()) {
            Log::line(QStringLiteral("people: cannot read ") + path + QStringLiteral(": ") + now.reason());
            continue;
        }
        // Each load comes through here for each person; the comparison keeps a plain reload from
        // writing anything.
        if (now.hasValue() && now.value() == wanted) continue;
        Files::writeAtomic(path, wanted, Files::Private);
    }
    return name;
}

// --- the developer mode --------------------------------------------------------------------------

QStringList People::adopt()
{
    return m_adoption->adopt();
}

void People::adoptInSteps()
{
    m_adoption->adoptInSteps();
}

int People::adoptMode()
{
    return adoptMode(shared(), stdout);
}

int People::adoptMode(People& people, FILE* out)
{
    // Adoption works from the store's missions, so the store is refreshed first to take in changes
    // made on disk.
    if (people.store().refresh) people.store().refresh();
    for (const QString& line : people.adopt()) std::fprintf(out, "%s\n", line.toUtf8().constData());
    std::fflush(out);
    return 0;
}

// People's seats on missions: who sits where, taking seats and leaving them, and
// turning the members of a draft being saved into people.
namespace {

double nowSeconds()
{
    // Dividing as a double keeps the fraction: 1500 milliseconds become 1.5 seconds.
    return double(Time::now().toMSecsSinceEpoch()) / 1000.0;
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
        // An empty lead equals no id. The flag adds an agent once even when the person is both
        // lead and member.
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
        // A mission without members that gains Ada ends up with two: "agent", with the mission's
        // settings, and "Ada". The first has no person until an adoption gives it one.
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
    // Only the link goes; the mission keeps the sources, model and effort it had under this lead.
    if (mission.lead == person.id) mission.lead.reset();
    if (mission.satellites) {
        QList<Mission::Satellite> kept;
        for (const Mission::Satellite& s : *mission.satellites)
            if (s.person != person.id) kept << s;
        // An emptied member list is stored as no list, so the mission reads as one without
        // members.
        mission.satellites = kept.isEmpty() ? std::nullopt : std::optional<QList<Mission::Satellite>>(kept);
    }
    if (m_store.saveMission) m_store.saveMission(mission, agent.name);
    Log::line(QStringLiteral("people: ") + person.id + QStringLiteral(" leaves ") + agent.name);
}

void People::commit(QList<Member>& members, const QString& title, const QString& kind)
{
    // Gathered once and extended in the loop, so a default name also avoids those given earlier in
    // the same draft.
    QSet<QString> taken = lowerNames(m_all);
    for (qsizetype i = 0; i < members.size(); ++i) {
        Member& member = members[i];
        // An id that matches nobody in the list counts as no person, and the member gets a new
        // one.
        std::optional<Person> found = member.person ? person(*member.person) : std::nullopt;

        QString name = Text::trimBlanks(member.name);
        if (name.isEmpty()) {
            // Three unnamed members become "Lead", "Agent 2" and "Agent 3"; the kind matters only
            // for a team of one.
            if (i > 0) name = QStringLiteral("Agent ") + QString::number(i + 1);
            else if (members.size() > 1) name = QStringLiteral("Lead");
            else if (kind == QLatin1String("watch")) name = QStringLiteral("Watcher");
            else if (kind == QLatin1String("heartbeat")) name = QStringLiteral("Heartbeat");
            else name = QStringLiteral("Agent");
            // Only default names are changed this way; a typed name may repeat. With "Lead" taken
            // and the title "Morning News", the result is "Lead of Morning News".
            if (taken.contains(name.toLower())) name += QStringLiteral(" of ") + title;
        }

        Person p;
        if (found) {
            // Starting from the stored person keeps what a member does not carry, such as the
            // role, instructions and vacation.
            p = *found;
        } else {
            p.id = newID(name);
            p.created = nowSeconds();
        }
        taken.insert(name.toLower());
        p.name = name;
        // Settings from the draft become the person's own, and save() carries them to the other
        // missions that seat the person.
        p.sources = member.sources;
        p.model = member.model.isEmpty() ? std::nullopt : std::optional<QString>(member.model);
        p.effort = member.effort.isEmpty() ? std::nullopt : std::optional<QString>(member.effort);
        // A member points at its person only once the person's file is there.
        if (save(p)) member.person = p.id;
        // The name goes back even when the save failed, while the member's person then stays as it
        // was.
        member.name = name;
    }
}
