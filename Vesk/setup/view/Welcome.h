#pragma once
#include "base/Later.h"
#include "platform/SettingKey.h"

#include <optional>

class QWidget;

// The permissions welcome window ("Welcome"): offered once per launch while a
// permission is missing, until the user chooses Later for this build.
namespace Welcome {

// The build version at the moment the user chose Later.
inline const SettingKey<QString> laterKey{"welcome.later", {}};

// The start-up decision: in edition ostrilla the setup checklist's offer;
// else the persona setup's offer, or this window while a permission is
// missing and Later was not chosen for this build. Decided once the desktop has
// answered whether accessibility is on (`later` bounds the wait).
void offer(const Later::Schedule& later = Later::mainQueue());
// Opens the window, made on first use, and brings it forward.
void open();
// Leaves the window: Later (done false) remembers this build; either way the
// persona setup is offered.
void finish(bool done);
// The build version as the bundle gives it: text, else nothing.
std::optional<QString> buildVersion();
QWidget* window();
void resetForTesting();

}  // namespace Welcome
