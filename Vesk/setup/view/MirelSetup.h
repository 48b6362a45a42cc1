#pragma once
#include "base/Later.h"
#include "platform/SettingKey.h"

class QWidget;

// The persona setup wizard's one window and its one-time offer.
namespace MirelSetup {

// Set once the wizard has been offered; never cleared.
inline const SettingKey<bool> offeredKey{"mirel.offered", false};
constexpr int offerDelayMs = 1500;

// Offers the wizard once per user, when the telegram feature is allowed and no
// bot is set up: the window opens a moment later.
void offer(const Later::Schedule& later = Later::mainQueue());
// Opens the window, made on first use with a new model, or brings it forward.
void show();
// The window once made.
QWidget* window();
// Forgets the window (tests).
void resetForTesting();

}  // namespace MirelSetup
