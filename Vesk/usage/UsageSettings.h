#pragma once
#include "platform/SettingKey.h"

#include <QString>

// The periods chosen in the Usage window, kept between launches.
namespace UsageSettings {
// Whatever the picker wrote ("today", "7", "30", "year", "all"); the engine is
// asked only for "today" or "7".
inline const SettingKey<QString> usagePeriod{"usagePeriod", QStringLiteral("7")};
// The Activity section's "all", "30" or "7", sent to the engine unchanged.
inline const SettingKey<QString> activityPeriod{"activity.period", QStringLiteral("all")};
}  // namespace UsageSettings
