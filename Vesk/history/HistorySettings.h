#pragma once
#include "platform/SettingKey.h"

#include <QString>
#include <QStringList>

// The history model's persisted choices. Written by its setters on every
// assignment, read once when a model is made.
namespace HistorySettings {
inline const SettingKey<QStringList> collapsed{"history.collapsed", {}};
inline const SettingKey<QString> status{"history.status", QStringLiteral("active")};
inline const SettingKey<bool> notInApp{"history.notInApp", false};
inline const SettingKey<QString> group{"history.group", QStringLiteral("app")};
inline const SettingKey<QString> sort{"history.sort", QStringLiteral("app")};
// Absent means "none": the key is removed rather than stored empty.
inline const SettingKey<QString> appGroup{"history.appGroup", {}};
inline const SettingKey<QString> appSort{"history.appSort", {}};
// Whether the window opens with its sessions column; a value that is not a
// Boolean reads as on. Written by the settings window.
inline const SettingKey<bool> sessionsOpen{"history.sessionsOpen", true};
}  // namespace HistorySettings
