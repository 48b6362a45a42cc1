#pragma once
#include "platform/SettingKey.h"

#include <QString>
#include <QStringList>

// The team chat window's persisted settings. Every write goes through the
// state's setters; only `selected` is read elsewhere (the window's start).
namespace TeamChatSettings {
inline const SettingKey<QStringList> pins{"teamchat.pins", QStringList{QStringLiteral("mirel")}};
inline const SettingKey<QStringList> muted{"teamchat.muted", {}};
inline const SettingKey<QStringList> archived{"teamchat.archived", {}};
inline const SettingKey<QString> listStyle{"teamchat.listStyle", {}};
inline const SettingKey<QStringList> collapsed{"teamchat.collapsed", {}};
inline const SettingKey<QString> selected{"teamchat.selected", {}};
inline const SettingKey<QString> reactionStyle{"teamchat.reactionStyle", {}};
}  // namespace TeamChatSettings
