#pragma once
#include "agents/Person.h"
#include "missions/AgentEditTarget.h"
#include "missions/MissionDraft.h"
#include "platform/SettingKey.h"

#include <QColor>
#include <QList>
#include <QString>

class People;

// The draft roster of the mission form as data: one tile per agent of the
// draft, lead first, and the people its add menu offers.
namespace DraftTiles {

struct Tile {
    QUuid id;
    QString name;   // as shown
    QString reads;
    QString note;
    QColor color;
    bool lead = false;
    bool operator==(const Tile&) const = default;
};

// Whether rosters show each agent's note under its circle.
inline const SettingKey<bool> notesKey{"roster.notes", false};

inline constexpr int narrow = 60;  // tile width without notes
inline constexpr int wide = 96;    // with notes

// What an agent reads, as one line; "tap to set what it reads" when nothing.
QString reads(const MissionDraft::Satellite& satellite);
QList<Tile> tiles(const MissionDraft& draft, const People& people);
// The people not yet on the draft.
QList<Person> addable(const MissionDraft& draft, const People& people);
// The editor's target for the agent at `index` of the draft.
AgentEditTarget edit(const MissionDraft& draft, int index);
// The editor's target for "New Agent…".
AgentEditTarget newAgent();

}  // namespace DraftTiles
