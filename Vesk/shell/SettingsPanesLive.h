#pragma once

// Gives the settings window the panes and rows other areas build.
namespace SettingsPanesLive {

void install();

}  // namespace SettingsPanesLive
