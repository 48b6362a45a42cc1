#pragma once
#include "teamchat/TeamAvatar.h"

#include <QList>
#include <QString>
#include <QStringList>

class AgentStore;
class TeamChatState;

// The new-group pane without its widgets: a meeting of the picked agents with the
// assistant in the chair, started by one engine run of `board`. It keeps nothing
// of its own; the picks, the agenda and the problem text live in the state.
namespace NameGroup {

struct Row {
    TeamAvatar avatar;
    QString title;
    QString detail;
    bool operator==(const Row&) const = default;
};

// The refusal, for a meeting under way, one started within the minute, or no run.
QString refusal();
// The chair's row, then one per picked name that finds an agent.
Row chair();
QList<Row> members(const QStringList& picks, const AgentStore& store);
// "<n> MEMBERS": every pick, found or not, and two more.
QString heading(const QStringList& picks);
// The agenda field's placeholder: the found members' titles.
QString placeholder(const QStringList& picks, const AgentStore& store);
QString caption();
QString note();
QString createLabel(const TeamChatState& state);
bool canCreate(const TeamChatState& state);

// Starts the meeting; on the engine's run id the window opens its chat, without
// one it shows the refusal. Does nothing without picks or while one is starting.
void create(AgentStore& store, TeamChatState& state);

}  // namespace NameGroup
