#pragma once
#include "app/SettingsPane.h"

#include <functional>

class QWidget;

// The panes that other areas build (chats, support, and those to come): each
// area adds its pane's factory at start, so the settings window needs to know
// none of them. A pane without a factory shows an empty form under its title.
namespace SettingsPanes {

using Factory = std::function<QWidget*(QWidget* parent)>;

void add(SettingsPane pane, Factory factory);
// The pane's factory; empty when no area added one.
Factory factory(SettingsPane pane);

}  // namespace SettingsPanes
