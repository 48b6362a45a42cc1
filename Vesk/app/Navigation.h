#pragma once
#include <QString>
#include <memory>

// How one area opens another's window or page without knowing who draws it.
// The shell installs the program's navigation at start; until then, and in a test
// that installs none, every call logs "<what>: no navigation" and does nothing.
class Navigation {
public:
    virtual ~Navigation() = default;

    virtual void openSettings() = 0;
    virtual void openSettingsAt(const QString& pane) = 0;  // "telegram" …
    virtual void openMirelSetup() = 0;
    virtual void newMission() = 0;
    virtual void missionForm(const QString& agent) = 0;      // the form over a saved mission
    virtual void openStatusSheet(const QString& agent) = 0;  // of a mission's agent
    virtual void openGroupNameSheet(const QString& chatId) = 0;
    virtual void openFeedbackPage() = 0;
    // The live dock's floating icon; off, and nothing to switch, without a dock.
    virtual bool overlayVisible() = 0;
    virtual void setOverlayVisible(bool on) = 0;
    virtual void toggleSettings() = 0;        // closes the settings window when it is in front
    virtual void confirmBotDisconnect() = 0;  // asks, then disconnects the Telegram bot
    virtual void openLenses() = 0;
    virtual void openWelcome() = 0;           // the permissions window
    virtual void openPairing() = 0;           // the phone pairing window

    static Navigation& shared();
    // Replaces the shared navigation; the previous one is deleted. nullptr puts
    // back the one that only logs.
    static void install(std::unique_ptr<Navigation> navigation);
};
