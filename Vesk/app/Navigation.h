#pragma once
#include <QString>
#include <memory>

// How one area opens another's window or page without knowing who draws it: a view
// opens another area's window only through here. The shell installs the program's
// navigation at start; until then, and in a test that installs none, every call
// logs "<what>: no navigation" and does nothing. A test double overrides what it
// records and leaves the rest to log.
class Navigation {
public:
    virtual ~Navigation() = default;

    virtual void openSettings();
    virtual void openSettingsAt(const QString& pane);  // "telegram" …
    virtual void toggleSettings();                     // closes the settings window when it is in front
    virtual void confirmBotDisconnect();               // asks, then disconnects the Telegram bot
    virtual void openMirelSetup();
    virtual void openWelcome();   // the permissions window
    virtual void openPairing();   // the phone pairing window
    virtual void openFeedbackPage();
    virtual void openLenses();

    // The hub.
    virtual void newMission();
    virtual void missionForm(const QString& agent);  // the form over a saved mission
    virtual void showMission(const QString& name);   // by folder or title; "shelf" the shelf
    virtual void showFleet();
    // The hub on an agent; false where there is no hub to show it.
    virtual bool showInHub(const QString& agent);

    // Team chat and its sheets.
    virtual void openTeamChat();  // the chat selected, else the starting one
    virtual void toggleTeamChat();
    // An agent's chat; outside edition ostrilla the agent in the hub.
    virtual void openAgentChat(const QString& agent);
    virtual void openStatusSheet(const QString& agent);  // of a mission's agent
    virtual void openGroupNameSheet(const QString& chatId);

    // The live dock and its floating icon; off, and nothing to switch, without a dock.
    virtual bool overlayVisible();
    virtual void setOverlayVisible(bool on);
    virtual void openDock();    // expands it when collapsed
    virtual void toggleDock();  // a reopen
    // Shown in its place beside the app: the team chat window minimizes into it.
    virtual bool dockShown();
    virtual void setDockChatOpen(bool open);  // the dock marks the team chat window open

    // Windows of their own.
    virtual void toggleUsage();
    virtual void toggleHistory();
    virtual void toggleCommands();
    virtual void openEnhance();
    virtual void newStatusPanel();  // one more live status panel
    virtual void openChecklist(const QString& repo);
    virtual void openMissionChecklist(const QString& mission, const QString& title);
    virtual void toggleWorkspaceChecklist();

    static Navigation& shared();
    // Replaces the shared navigation; the previous one is deleted. nullptr puts
    // back the one that only logs.
    static void install(std::unique_ptr<Navigation> navigation);
};
