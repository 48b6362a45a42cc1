#pragma once

// Points the settings window's entries at the live dock, lens expander and
// screenshot keys, and gives it the panes
// other areas build.
namespace SettingsEntriesLive {

void install();

}  // namespace SettingsEntriesLive
