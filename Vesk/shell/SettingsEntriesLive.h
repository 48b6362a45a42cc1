#pragma once

// Points the settings window's entries at the live dock, lens expander and
// screenshot keys (NotBuilt's until those parts land), and gives it the panes
// other areas build.
namespace SettingsEntriesLive {

void install();

}  // namespace SettingsEntriesLive
