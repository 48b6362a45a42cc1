#pragma once
#include "agents/Agent.h"
#include "agents/Person.h"
#include "agents/Run.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

class AgentStore;
class HubState;
class People;

// Everything the person page shows and does, without drawing: derived afresh
// from the people, the store and the report folders at every call.
class PersonPage {
public:
    using Rows = QList<QPair<QString, QString>>;

    PersonPage(QString id, AgentStore& store, People& people);

    std::optional<Person> person() const;
    QList<Agent> missions() const;
    // The reports filed under the person's name on their missions, newest first.
    QList<Run> reports() const;

    QString roleText() const;  // "Agent" when no role
    Rows who() const;
    Rows brain() const;
    Rows usage(const QDateTime& now) const;
    QString howTheyWork() const;
    // The store's missions the person has no seat on: what "Put on a mission…" offers.
    QList<Agent> candidates() const;

    struct WorkLine {
        QString text;
        QString date;
        bool operator==(const WorkLine&) const = default;
    };
    QList<WorkLine> work() const;  // the 20 newest

    // The delete alert's texts.
    QString deleteMessage() const;
    static QString deleteInformative();

    void putOn(const Agent& mission);
    void takeOff(const Agent& mission);
    // Asks through Alerts; on "Delete" the person goes and the hub shows the new-agent page.
    void confirmDelete(HubState& state);

private:
    QString m_id;
    AgentStore& m_store;
    People& m_people;
};
