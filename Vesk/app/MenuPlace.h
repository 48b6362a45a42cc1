#pragma once
#include <QString>

// Where a text sends the user to reach something from the menus, by edition.
namespace MenuPlace {
// Where the setup checklist is reopened: "Help › Setup Checklist…" in edition
// ostrilla's menu bar, "the tray menu › Setup Checklist…" in the editions that
// live in the tray and have no Help menu.
QString setupChecklist();
}  // namespace MenuPlace
