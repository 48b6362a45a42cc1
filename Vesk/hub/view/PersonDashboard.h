#pragma once
#include "hub/PersonPage.h"

#include <QWidget>

class AgentStore;
class HubState;
class People;
class QStackedLayout;
class QVBoxLayout;

// The hub's page for one of the user's agent people: who they are, their
// brain, missions (put on, take off), usage, how they work and their latest
// work; Edit shows the person form in place of the page, Delete asks first.
class PersonDashboard : public QWidget {
    Q_OBJECT
public:
    PersonDashboard(const QString& id, AgentStore& store, HubState& state, People& people, QWidget* parent = nullptr);

    PersonPage& page() { return m_page; }
    bool editing() const { return m_editing; }
    void setEditing(bool on);
    void confirmDelete();

private:
    void rebuild();

    QString m_id;
    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    PersonPage m_page;
    bool m_editing = false;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_shown = nullptr;
    QString m_signature;
};
