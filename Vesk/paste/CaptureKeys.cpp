/*
 * Turns the stored capture keys into modifier flags and finds their label.
 */
#include "paste/CaptureKeys.h"

#include "paste/ClaudeAppSettings.h"
#include "platform/Defaults.h"
#include "platform/ModifierFlags.h"

namespace CaptureKeys {

quint64 from(qint64 stored)
{
    // The sign is tested before the cast, because a negative number becomes a huge unsigned one
    // whose bits could match the mask.
    if (stored < 0 || !(quint64(stored) & ModifierFlags::mask)) return ClaudeAppSettings::highlightKeys.fallback;
    return quint64(stored);
}

quint64 stored() { return from(Defaults::shared().get(ClaudeAppSettings::highlightKeys)); }

QString label(quint64 flags)
{
    for (const ModifierFlags::Trigger& t : ModifierFlags::triggers())
        if (t.flags == flags) return t.label;
    return ModifierFlags::shown(flags & ModifierFlags::mask);
}

}  // namespace CaptureKeys
