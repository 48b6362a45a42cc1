#pragma once
#include "agents/Agent.h"
#include "agents/Mission.h"
#include "agents/Person.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <functional>
#include <optional>

class AgentStore;
class PeopleAdoption;

// The user's agent people: one JSON file each in "<data>/people", each with an
// agent folder "person-<id>" among the agent folders, through which the engine
// runs them. Missions name people by id in `lead` and in a member's `person`.
// Lives on the main thread; every operation runs to its end at once.
class People : public QObject {
    Q_OBJECT
public:
    // What People needs of the agent store. filesStore() gives one that reads
    // and writes the agent folders itself; storeOf() lends the store's own.
    struct Store {
        // Every mission agent that is neither hidden nor archived, in the store's order.
        std::function<QList<Agent>()> allMissions;
        // The missions the user sees: empty while the missions feature is off.
        std::function<QList<Agent>()> missions;
        std::function<std::optional<Agent>(const QString& name)> agentNamed;
        // Saves a mission under the agent's folder name: no pull, stop state kept.
        std::function<void(const Mission& mission, const QString& name)> saveMission;
        // Re-reads the agent folders.
        std::function<void()> refresh;
    };
    static Store filesStore(const QString& dataFolder);
    static Store storeOf(AgentStore& agents);

    // A mission draft's team member, as far as people go: the draft hands these
    // to commit() and takes `person` and `name` back.
    struct Member {
        QString name;
        QString model;   // empty: none
        QString effort;  // empty: none
        std::optional<QString> person;
        Mission::Sources sources;
    };

    // The edition's data folder; loads at once.
    static People& shared();
    // Reads the people of the data folder (their files, their agent folders made
    // or refreshed) on another thread; the next People made for that folder takes
    // them instead of reading it, waiting for the read when it is not done.
    static void readAhead(const QString& dataFolder);
    // The same for the edition's data folder; shared() is made once they are in.
    static void readSharedAhead();
    // Loads at once. Until setStore(), missions are read from the folder itself.
    explicit People(const QString& dataFolder, QObject* parent = nullptr);
    void setStore(Store store) { m_store = std::move(store); }
    const Store& store() const { return m_store; }

    QString dataFolder() const { return m_data; }
    QString dir() const;        // <data>/people
    QString agentsDir() const;  // <data>/agents

    // Sorted by name (case-insensitive, in the user's language); equal names keep
    // the folder's order.
    const QList<Person>& all() const { return m_all; }

    // Re-reads the people folder. Files that cannot be read or decoded, and
    // people whose id cannot name a file, are left out without a word.
    void load();
    // The first person with exactly this id.
    std::optional<Person> person(const QString& id) const;
    // The person whose agent folder is `agentName` ("person-<id>").
    std::optional<Person> ofAgent(const QString& agentName) const;
    // The person behind a chat contact id: "person:<id>", a mission agent's
    // name (its lead) or "<mission agent>/<member name>".
    std::optional<Person> personFor(const QString& contactID) const;
    // The mission agents that have the person as lead or as a member.
    QList<Agent> missions(const Person& person) const;

    // Writes the person, carries its name, sources, model and effort into every
    // mission that uses it and reloads. False (and nothing else touched) when the
    // file could not be written.
    bool save(const Person& person);
    // Sets (a date) or clears (nothing) the vacation, then saves.
    bool setVacation(const Person& person, const std::optional<QDateTime>& until);
    // Takes the person off every mission, moves the file to the Trash and
    // reloads. The agent folder stays, with the person's past runs.
    void deletePerson(const Person& person);

    // Makes or updates one person per member of a mission draft being saved and
    // writes the person ids and names back into the members. Unnamed members get
    // default names ("Lead", "Agent 2", "Watcher" …, "… of <title>" when taken).
    void commit(QList<Member>& members, const QString& title, const QString& kind);
    // Gives every mission lead and member without a person a new person. Answers
    // the lines it logged.
    QStringList adopt();
    // The same, one mission per turn of the main loop; `adopted` when done. A call
    // while one is going on does nothing.
    void adoptInSteps();

    // Writes the person's file only, leaving the list as it is; false when the id
    // cannot name a file or the file there cannot be read.
    bool writeFile(const Person& person);

    // Makes the agent folder "person-<id>" hold the person's persona.md and the
    // fixed agent.json, writing only a file that differs. Answers the folder
    // name, the agent name for the engine; empty for an id that cannot name a folder.
    QString home(const Person& person);
    // The lower-cased name's runs of letters and digits joined by "-" ("agent"
    // when none), "-" and four random hexadecimal characters, drawn again while
    // the id is in use (a file, an agent folder, a person, an id given out before).
    QString newID(const QString& name);
    static QString idStem(const QString& name);

    // Gives the person a seat on the agent's mission (none when it has one) and saves it.
    void assign(const Person& person, const Agent& agent);
    // Takes the person off the agent's mission (lead and seats) and saves it.
    void unassign(const Person& person, const Agent& agent);

    static QString personaText(const Person& person);
    static QByteArray agentSettings();  // agent.json of every person

    // The developer mode "--adopt": refresh the store, adopt, print the lines the
    // adoption logged. Answers the exit status.
    static int adoptMode();
    static int adoptMode(People& people, FILE* out);

    // Replaces the random characters of new ids: called once per draw with the
    // number of characters wanted.
    void setDrawForTesting(std::function<QString(int)> draw) { m_draw = std::move(draw); }

Q_SIGNALS:
    void allChanged();
    // After every load, changed or not: what was built from people (chat lists,
    // threads, mention names) is to be built again.
    void reloaded();
    void adopted();

private:
    // The people folder's people, sorted, each with its agent folder made or refreshed.
    static QList<Person> readFolder(const QString& dataFolder);
    static QString homeIn(const QString& agentsDir, const Person& person);
    void publish(const QList<Person>& found);
    bool inUse(const QString& id) const;
    void note(const QString& line, QStringList* lines = nullptr);

    QString m_data;
    Store m_store;
    QList<Person> m_all;
    QSet<QString> m_issued;
    std::function<QString(int)> m_draw;
    PeopleAdoption* m_adoption;
};
