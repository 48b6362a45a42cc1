#pragma once
#include "app/Navigation.h"

// A navigation that opens nothing: each call logs "<what>: no navigation". In place
// until the shell installs its own, and the base of the tests' doubles, which override
// what they record. The shell's navigation derives from Navigation itself, so an
// entry it misses does not build.
class LoggingNavigation : public Navigation {
public:
    void openSettings() override;
    void openSettingsAt(const QString& pane) override;
    void toggleSettings() override;
    void confirmBotDisconnect() override;
    void openMirelSetup() override;
    void openWelcome() override;
    void openPairing() override;
    void openFeedbackPage() override;
    void openLenses() override;
    void newMission() override;
    void missionForm(const QString& agent) override;
    void showMission(const QString& name) override;
    void showFleet() override;
    bool showInHub(const QString& agent) override;
    void openTeamChat() override;
    void toggleTeamChat() override;
    void openAgentChat(const QString& agent) override;
    void openStatusSheet(const QString& agent) override;
    void openGroupNameSheet(const QString& chatId) override;
    bool overlayVisible() override;
    void setOverlayVisible(bool on) override;
    void openDock() override;
    void toggleDock() override;
    bool dockShown() override;
    void setDockChatOpen(bool open) override;
    void toggleUsage() override;
    void toggleHistory() override;
    void toggleCommands() override;
    void openEnhance() override;
    void newStatusPanel() override;
    void openChecklist(const QString& repo) override;
    void openMissionChecklist(const QString& mission, const QString& title) override;
    void toggleWorkspaceChecklist() override;
};
