/*
 * Hands out one set of entries for the whole program, created on the first call.
 */
#include "settings/SettingsEntries.h"

SettingsEntries& SettingsEntries::shared()
{
    static SettingsEntries entries;
    return entries;
}
