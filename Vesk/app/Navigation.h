#pragma once
#include <QString>
#include <memory>

// How one area opens another's window, page or sheet without knowing who draws it: a
// view opens another area's window only through here. Every entry is pure, so the
// shell's navigation that misses one does not build. The shell installs it at start;
// until then, and in a test that installs none, a LoggingNavigation answers: every
// call logs "<what>: no navigation" and does nothing. A test double derives from
// LoggingNavigation, overrides what it records and leaves the rest to log.
class Navigation {
public:
    virtual ~Navigation() = default;

    virtual void openSettings() = 0;
    virtual void openSettingsAt(const QString& pane) = 0;  // "telegram" …
    virtual void toggleSettings() = 0;                     // closes the settings window when it is in front
    virtual void confirmBotDisconnect() = 0;               // asks, then disconnects the Telegram bot
    virtual void openMirelSetup() = 0;
    virtual void openWelcome() = 0;   // the permissions window
    virtual void openPairing() = 0;   // the phone pairing window
    virtual void openFeedbackPage() = 0;
    virtual void openLenses() = 0;

    // The hub.
    virtual void newMission() = 0;
    virtual void missionForm(const QString& agent) = 0;  // the form over a saved mission
    virtual void showMission(const QString& name) = 0;   // by folder or title; "shelf" the shelf
    virtual void showFleet() = 0;
    // The hub on an agent; false where there is no hub to show it.
    virtual bool showInHub(const QString& agent) = 0;

    // Team chat and its sheets.
    virtual void openTeamChat() = 0;  // the chat selected, else the starting one
    virtual void toggleTeamChat() = 0;
    // An agent's chat; outside edition ostrilla the agent in the hub.
    virtual void openAgentChat(const QString& agent) = 0;
    virtual void openStatusSheet(const QString& agent) = 0;  // of a mission's agent
    virtual void openGroupNameSheet(const QString& chatId) = 0;

    // The live dock and its floating icon; off, and nothing to switch, without a dock.
    virtual bool overlayVisible() = 0;
    virtual void setOverlayVisible(bool on) = 0;
    virtual void openDock() = 0;    // shows it, and expands it when collapsed
    virtual void toggleDock() = 0;  // a reopen
    // Shown in its place beside the app: the team chat window minimizes into it.
    virtual bool dockShown() = 0;
    virtual void setDockChatOpen(bool open) = 0;  // the dock marks the team chat window open

    // Windows of their own.
    virtual void toggleUsage() = 0;
    virtual void toggleHistory() = 0;
    virtual void toggleCommands() = 0;
    virtual void openEnhance() = 0;
    virtual void newStatusPanel() = 0;  // one more live status panel
    virtual void openChecklist(const QString& repo) = 0;
    virtual void openMissionChecklist(const QString& mission, const QString& title) = 0;
    virtual void toggleWorkspaceChecklist() = 0;

    static Navigation& shared();
    // Replaces the shared navigation; the previous one is deleted. nullptr puts
    // back a LoggingNavigation.
    static void install(std::unique_ptr<Navigation> navigation);
};
