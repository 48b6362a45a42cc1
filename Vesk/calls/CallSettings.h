#pragma once
#include "platform/SettingKey.h"

namespace CallSettings {
// Cutting in on an answer, with echo cancellation; nothing in the program writes it.
inline const SettingKey<bool> bargeIn{"call.bargeIn", false};
}  // namespace CallSettings
