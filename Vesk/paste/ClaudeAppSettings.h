#pragma once
#include "platform/SettingKey.h"

// The stored settings of the paster, the screenshot keys and the dock, declared
// once here where their owners read them.
namespace ClaudeAppSettings {

// Where a capture or a lens button sends its result: "claude", "chat", "front" or "clipboard".
inline const SettingKey<QString> pasteTarget{"pasteTarget", QStringLiteral("claude")};
// Pictures pasted into Claude get a number, with that many blank lines between them.
inline const SettingKey<bool> numberPictures{"screenshots.number", true};
inline const SettingKey<qint64> pictureLines{"screenshots.lines", 1};
// The number of the last picture label given, and when, in seconds since 1970.
inline const SettingKey<qint64> pictureNumber{"pictures.n", 0};
inline const SettingKey<double> picturesAt{"pictures.at", 0.0};
// "area" or "draw".
inline const SettingKey<QString> captureMode{"captureMode", QStringLiteral("area")};
inline const SettingKey<bool> askAfterCapture{"askAfterCapture", false};
inline const SettingKey<bool> askWithVoice{"askWithVoice", false};
// The held keys that start a capture, as ModifierFlags bits: Control and Option.
inline const SettingKey<qint64> highlightKeys{"highlight.keys", 0xC0000};
inline const SettingKey<bool> finishOnKeys{"highlight.finishOnKeys", false};
// The dock follows Claude's window.
inline const SettingKey<bool> overlayPin{"overlay.pin", false};

}  // namespace ClaudeAppSettings
