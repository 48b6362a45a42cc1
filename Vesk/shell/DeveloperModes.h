#pragma once
#include "app/DevMode.h"

#include <QList>
#include <QStringList>
#include <optional>

// The developer modes, tried in this order before the application comes up;
// the first that matches runs, and no other. The whole table, with each mode's
// flag, values and callee, is in DeveloperModes.cpp.
namespace DeveloperModes {

const QList<DevMode>& table();
// What a mode that takes values needs after its flag, as a mistake says it: "<scene> <file.png>".
QString usage(const QString& flag);

// Runs the first mode that matches `arguments` (the program's name left out)
// and answers its exit status (2 for a mode not built yet); nothing when no
// mode matches, and the application starts normally.
std::optional<int> run(const QStringList& arguments);

}  // namespace DeveloperModes
