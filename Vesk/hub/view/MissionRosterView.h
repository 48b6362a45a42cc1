#pragma once
#include "agents/Agent.h"
#include "hub/MissionRoster.h"
#include "ui/Popover.h"

#include <QPointer>
#include <QWidget>

class AgentStore;
class HubState;
class People;
class QHBoxLayout;
class RosterAddTile;
class RosterCircle;

// The mission page's roster: the lead, the members and the add tile. The
// circles are made again only when what they show changed; the open agent
// inspector follows `HubState::inspect` and saves its choices as it closes.
class MissionRosterView : public QWidget {
    Q_OBJECT
public:
    MissionRosterView(const QString& agent, AgentStore& store, HubState& state, People& people, bool notes,
                      QWidget* parent = nullptr);

    const QList<MissionRoster::Entry>& entries() const { return m_entries; }
    QList<RosterCircle*> circles() const { return m_circles; }
    RosterAddTile* addTile() const { return m_add; }
    Popover* popover() const { return m_pop; }
    QString popoverKey() const { return m_popKey; }
    void setNotes(bool notes);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void rebuild();
    void followInspect();
    void openCard(const MissionRoster::Entry& entry, RosterCircle* anchor);
    void fillAdd(class QMenu* menu);

    QString m_name;
    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    bool m_notes;
    std::optional<Agent> m_agent;
    QList<MissionRoster::Entry> m_entries;
    bool m_built = false;
    QHBoxLayout* m_row;
    QList<RosterCircle*> m_circles;
    RosterAddTile* m_add;
    QPointer<Popover> m_pop;
    QString m_popKey;
};
