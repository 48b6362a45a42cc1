/*
 * Turns each request it overrides into a short text in one public list, so a test can compare what
 * was asked for and in what order. An argument follows the words after a space, as in "settings "
 * and the pane's name. Beside the list it keeps whether the overlay shows, which a test can set at
 * the start.
 */
#pragma once
// A navigation that keeps what was asked of it, with a dock whose floating icon
// it holds (or no dock at all).
#include "app/LoggingNavigation.h"

#include <QStringList>

class RecordingNavigation final : public LoggingNavigation {
public:
    explicit RecordingNavigation(bool dock, bool shown = false) : m_dock(dock), m_shown(shown) {}

    QStringList calls;

    void openSettings() override { calls << "settings"; }
    void openSettingsAt(const QString& pane) override { calls << "settings " + pane; }
    void openMirelSetup() override { calls << "persona setup"; }
    void newMission() override { calls << "new mission"; }
    void missionForm(const QString& agent) override { calls << "mission form " + agent; }
    void openStatusSheet(const QString& agent) override { calls << "status sheet " + agent; }
    void openGroupNameSheet(const QString& chatId) override { calls << "group name sheet " + chatId; }
    void openFeedbackPage() override { calls << "feedback"; }
    bool overlayVisible() override { return m_dock && m_shown; }
    // The request is recorded even without a dock, but then changes nothing: overlayVisible()
    // stays false, also when `shown` was passed as true.
    void setOverlayVisible(bool on) override
    {
        calls << QStringLiteral("overlay ") + (on ? "on" : "off");
        if (m_dock) m_shown = on;
    }
    void toggleSettings() override { calls << "toggle settings"; }
    void confirmBotDisconnect() override { calls << "bot disconnect"; }
    void openLenses() override { calls << "lenses"; }
    void openWelcome() override { calls << "welcome"; }
    void openPairing() override { calls << "pairing"; }

private:
    bool m_dock;
    bool m_shown;
};
