#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the menus, the tray and the capture diagnostic call in parts of the
// program that are not built yet. Each action logs "<what>: not built in" and
// does nothing else; each reading logs that once and answers what the missing
// part holds before it has started.
namespace MenusPending {

// Push-to-talk agent.
bool talkKeysOn();
void setTalkKeysOn(bool on);
// Screen guide, the commands window, the usage window, the settings window, feedback.
void startGuide();
void toggleCommands();
void toggleUsage();
void openSettings();
void composeFeedback();
// The floating dock.
bool overlayVisible();
void setOverlayVisible(bool on);
// Team chat with one agent; a new chat; the hub window.
void openAgentChat(const QString& agent);
void newChat();
void newMission();
void showHub();
// The lens expander and its store.
struct Lens {
    QString name;
    QString summary;
};
bool expanderTrusted();
void setExpanderTrusted(bool trusted);
bool expanderEnabled();
void setExpanderEnabled(bool on);
QList<Lens> activeLenses();
void openLenses();
// The screenshot keys.
bool canCapture();
void setCanCapture(bool can);
bool screenshotKeysOn();
void setScreenshotKeysOn(bool on);
bool askAfterCapture();
void setAskAfterCapture(bool on);
QString captureMode();  // "area" or "draw"
void setCaptureMode(const QString& mode);
QString keysLabel();
bool monitorsInstalled();
std::optional<QDateTime> keysSeenAt();
void installKeyMonitors();
// Setup and welcome windows, the maker's site.
void openSetupChecklist();
void openWelcome();
void openSite(const QString& path);
void openFeedbackPage();

}  // namespace MenusPending
