#pragma once
#include "agents/Agent.h"
#include "agents/Person.h"
#include "missions/AgentEditTarget.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class People;

// The roster of a mission page as data: the lead, each member in the mission's
// order, and what the add tile offers. A person named by id but not found counts
// as no person at all.
namespace MissionRoster {

// One circle of the row.
struct Entry {
    enum class Kind { person, member };
    Kind kind = Kind::member;
    QString name;
    QString note;
    QColor color;        // a member's; a person's tint
    QString symbol;      // empty: the name's initial
    QString key;         // a member circle's pop-over key
    std::optional<QString> satellite;  // none: the lead
    std::optional<QString> person;     // a person circle's person id
    bool lead = false;   // the star on a person circle
    bool canEdit = false;  // the member's card offers "Edit"
    bool operator==(const Entry&) const = default;
};

inline constexpr int narrow = 60;  // circle width without notes; the add tile's always
inline constexpr int wide = 84;    // with notes

QString memberKey(const QString& agent, const std::optional<QString>& satellite);
QList<Entry> entries(const Agent& agent, const People& people);
// The people the add menu lists: neither the lead nor anyone a member names.
QList<Person> addable(const Agent& agent, const People& people);
// Puts a person on the mission: the lead of a mission without one (saved with
// no pull and its state kept), else a member.
void pick(const Person& person, const Agent& agent, AgentStore& store, People& people);
// The editor's target for a circle's "Edit": the first agent of the saved
// mission's draft with the satellite's name, else the lead.
AgentEditTarget editTarget(const Agent& agent, const std::optional<QString>& satellite, const People& people);
// The editor's target for "New Agent…".
AgentEditTarget newAgent(const Agent& agent);
QString tooltip(const Entry& entry);

}  // namespace MissionRoster
