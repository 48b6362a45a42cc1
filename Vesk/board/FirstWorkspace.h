#pragma once
#include <QString>
#include <optional>
#include <utility>

// The user's first workspace, whose board the dock's board tile names and opens.
namespace FirstWorkspace {
// The name and folder of the first workspace (by name) in ~/.vesk/workspaces.json,
// read afresh every time; nothing without one.
std::optional<std::pair<QString, QString>> folder();
}  // namespace FirstWorkspace
