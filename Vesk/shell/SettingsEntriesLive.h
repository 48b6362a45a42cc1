#pragma once

// Points the settings window's entries at the live dock, lens expander and
// screenshot keys (NotBuilt's until those parts land).
namespace SettingsEntriesLive {

void install();

}  // namespace SettingsEntriesLive
