#pragma once
#include <QSize>
#include <QString>

class AgentStore;
class TeamChatState;

// The render mode's team chat family: a name such as
// "teamchat:first:profile:short:w=1400" opens a chat, sets a pane or an action
// and a few samples on the shared state, and says what to draw at what size.
namespace TeamChatScene {

struct Drawn {
    bool emoji = false;  // the emoji picker alone, else the window
    QSize size;
};

// Refreshes the store first, so the chat is chosen from the data on disk.
Drawn apply(const QString& base, AgentStore& store, TeamChatState& state);

// The window for the site's pictures: slack rows, parcel missions archived,
// a mission team open; "site-profile" with its profile and people shown.
QSize site(const QString& base, AgentStore& store, TeamChatState& state);

}  // namespace TeamChatScene
