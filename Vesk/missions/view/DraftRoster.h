#pragma once
#include "missions/DraftTiles.h"

#include <QWidget>

class MissionHost;
class MissionFormModel;
class People;
class QHBoxLayout;
class QMenu;
class RosterAddTile;
class RosterCircle;

// The mission form's row of agents: one tile per agent of the form's draft,
// lead first, then the add tile. A tile asks the hub for the agent editor on
// that agent of the draft (of `host`, when there is one); the add menu appends a
// person or asks for a new agent.
class DraftRoster : public QWidget {
    Q_OBJECT
public:
    DraftRoster(MissionFormModel& form, MissionHost* host, QWidget* parent = nullptr);

    const QList<DraftTiles::Tile>& tiles() const { return m_tiles; }
    QList<RosterCircle*> circles() const { return m_circles; }
    RosterAddTile* addTile() const { return m_add; }

private:
    void refresh();
    void fillAdd(QMenu* menu);
    void editAgent(const AgentEditTarget& target);

    MissionFormModel& m_form;
    MissionHost* m_host;
    People& m_people;
    bool m_notes = false;
    bool m_built = false;
    QList<DraftTiles::Tile> m_tiles;
    QHBoxLayout* m_row;
    QList<RosterCircle*> m_circles;
    RosterAddTile* m_add;
};
