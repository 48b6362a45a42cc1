#pragma once
#include "platform/Alerts.h"
#include "agents/Agent.h"
#include "teamchat/ChatID.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <QWindow>
#include <optional>

class AgentStore;
class QLabel;
class TeamChatState;
class TeamChatView;
class TeamThread;

namespace TeamChatWindows {
void markSeen();
}

// The one team chat window of the process: made by the first open, hidden (never
// destroyed) when closed. It holds the chat list beside the detail pane, and
// moves the team chat on after every change of the runs.
class TeamChatWindow : public QWidget {
    Q_OBJECT
public:
    TeamChatWindow(AgentStore& store, TeamChatState& state);
    ~TeamChatWindow() override;
    static TeamChatWindow* existing();
    // Asked when the window closes with a call on: "End Call" (0) or "Cancel".
    static Alerts::Alert callCloseAlert();
    // The user can see it: shown, not minimized, exposed, and the application active.
    bool seenByUser() const;
    TeamChatView* view() const { return m_view; }
    // Marks the shown chat seen as soon as the user can see the window: now, or
    // when it is exposed (a new window is not yet, and no activation may follow).
    void markSeenWhenSeen();
    // Whether a call is on (whichever chat it is with).
    static bool onCall();
    // The shown thread; none while no chat is selected.
    TeamThread* thread() const;
    QLabel* emptyLabel() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend void TeamChatWindows::markSeen();
    void saveFrame();
    void callLostItsWindow();

    AgentStore& m_store;
    TeamChatState& m_state;
    TeamChatView* m_view;
    bool m_restored = false;
    bool m_markWhenSeen = false;
    bool m_asking = false;  // "End the call?" is up
    QPointer<QWindow> m_watched;  // the native window whose exposure is followed
};

// Where the rest of the program opens the team chat.
namespace TeamChatWindows {
// Selects the chat (or, without one and nothing selected, the starting chat)
// and brings the window forward, making it the first time.
void open(const std::optional<ChatID>& chat = std::nullopt);
// An agent's chat; in editions other than ostrilla the agent is shown in the hub
// (where the navigation has one).
void open(const Agent& agent);
// Opens the window on the new-chat pane with nothing picked (File › New Chat).
void newChat();
// The same, with these contacts picked ("person:<id>" …): a link that starts a chat.
void newTeamChat(const QStringList& picks);
// Hides a window the user can see; otherwise opens it.
void toggle();
// Marks the shown chat's finished replies as seen, when the user can see them.
void markSeen();
// The window's minimize: into the floating dock while the dock is shown.
void minimize();
}  // namespace TeamChatWindows
