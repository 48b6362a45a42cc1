#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// The highlighter's entry points for the tray, the settings window and the
// render scenes.
namespace ScreenshotKeys {

// Makes the shared highlighter with its dim layers and ask box, and puts its
// key monitor in once accessibility is granted.
void createHighlighter();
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

}  // namespace ScreenshotKeys
