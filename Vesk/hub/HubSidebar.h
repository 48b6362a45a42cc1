#pragma once
#include "hubstate/HubSelection.h"

#include <QColor>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;
class HubState;
class People;
struct Person;

// The hub sidebar as data: which sections and rows exist, in which order, with
// which tag. The widget draws these and writes the selection through
// setListSelection().
namespace HubSidebar {

struct Row {
    enum class Kind { team, create, mission, person, place };
    Kind kind = Kind::place;
    QString symbol;
    QString title;
    QString detail;
    QColor color;  // the tile's colour; invalid for a create row
    HubSelection tag;
    QString id;    // stable: the tag's words, "person:<id>" for a person
    bool dimmed = false;   // an archived mission: faded tile, archive mark, secondary title
    bool strong = false;   // semibold title: a result waits to be seen
    bool working = false;  // a spinner at the end (a mission) or on the tile (a place)
    bool unread = false;   // the unread dot, when not working

    bool operator==(const Row&) const = default;
};

struct Section {
    QString title;
    QList<Row> rows;
    bool operator==(const Section&) const = default;
};

// What decides the sections besides the models: the edition and the missions feature.
struct Context {
    bool ostrilla = false;
    bool missionsOn = true;
    static Context current();
};

QList<Section> sections(const AgentStore& store, const HubState& state, const People& people, const Context& context);

// The filter menu's hideable sections and their labels, in menu order.
struct Hideable {
    QString key;
    QString label;
};
const QList<Hideable>& hideable();
// A filter is active: a status other than "active", or a hidden section.
bool filterActive(const HubState& state);
void clearFilters(HubState& state);
void setSectionShown(HubState& state, const QString& key, bool shown);

// The line under a person: the role ("agent" when none), " · " and the missions.
QString personRole(const Person& person, const People& people);

// The selection the list shows: never nothing. With nothing selected, the
// assistant's first conversation, else a new chat.
HubSelection listSelection(const AgentStore& store, const HubState& state);
// A new mission from another page starts from a blank draft; clicking it again
// keeps what has been typed.
void setListSelection(HubState& state, const HubSelection& value);

// The team row's rename: a text that is not blank once trimmed renames the assistant.
void renameAssistant();

}  // namespace HubSidebar
