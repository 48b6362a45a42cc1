#pragma once
#include "app/Navigation.h"

// The program's navigation: each call goes to the window that answers it, or to
// the stub of a part not built yet.
class ShellNavigation final : public Navigation {
public:
    void openSettings() override;
    void openSettingsAt(const QString& pane) override;
    void openMirelSetup() override;
    void newMission() override;
    void missionForm(const QString& agent) override;
    void openStatusSheet(const QString& agent) override;
    void openGroupNameSheet(const QString& chatId) override;
    void openFeedbackPage() override;
    bool overlayVisible() override;
    void setOverlayVisible(bool on) override;
    void toggleSettings() override;
    void confirmBotDisconnect() override;
    void openLenses() override;
    void openWelcome() override;
    void openPairing() override;
};
