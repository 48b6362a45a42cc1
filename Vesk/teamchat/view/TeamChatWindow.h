#pragma once
#include "agents/Agent.h"
#include "teamchat/ChatID.h"

#include <QWidget>
#include <functional>
#include <optional>

class AgentStore;
class QLabel;
class QStackedLayout;
class TeamChatState;
class TeamThread;

// The one team chat window of the process: made by the first open, hidden (never
// destroyed) when closed. Until the chat list joins it, it shows the selected
// chat's thread, or asks for a chat to be selected.
class TeamChatWindow : public QWidget {
    Q_OBJECT
public:
    TeamChatWindow(AgentStore& store, TeamChatState& state);
    static TeamChatWindow* existing();
    // The user can see it: shown, not minimized, exposed, and the application active.
    bool seenByUser() const;
    // The shown thread; none while no chat is selected.
    TeamThread* thread() const { return m_thread; }
    QLabel* emptyLabel() const { return m_empty; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refill();
    void saveFrame();

    AgentStore& m_store;
    TeamChatState& m_state;
    QStackedLayout* m_stack;
    QLabel* m_empty;
    TeamThread* m_thread = nullptr;
    bool m_restored = false;
};

// Where the rest of the program opens the team chat.
namespace TeamChat {
// Selects the chat (or, without one and nothing selected, the starting chat)
// and brings the window forward, making it the first time.
void open(const std::optional<ChatID>& chat = std::nullopt);
// An agent's chat; in editions other than ostrilla the agent is shown in the hub.
void open(const Agent& agent);
// Hides a window the user can see; otherwise opens it.
void toggle();
// Marks the shown chat's finished replies as seen, when the user can see them.
void markSeen();
// The window's minimize: into the floating dock while the dock is shown.
void minimize();

// What the window needs of the floating dock and the hub, installed by them;
// until then there is no dock and agents open in their chats.
struct Neighbours {
    std::function<bool()> dockShown;
    std::function<void(bool)> setDockWindowOpen;
    std::function<void(const Agent&)> showInHub;
};
Neighbours& neighbours();
}  // namespace TeamChat
