#pragma once
#include "platform/SettingKey.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Which lens sets the user switched off, by name. Names of sets no longer on
// disk stay in the list, so a set that comes back keeps its switch.
namespace LensSets {

inline const SettingKey<QStringList> offKey{"lens.sets.off", {}};

QSet<QString> off();
// Stores the names, sorted.
void setOff(const QSet<QString>& names);
bool isOn(const QString& set);
void setOn(const QString& set, bool on);

}  // namespace LensSets
