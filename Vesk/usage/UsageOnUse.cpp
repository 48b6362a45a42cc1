/*
 * Opens the usage module on the first toggle and calls its entry point by name, or posts an alert
 * when the entry can't be found.
 */
#include "usage/UsageOnUse.h"

#include "base/ModuleOnUse.h"
#include "platform/Alerts.h"

void UsageOnUse::toggle()
{
    // Static, so later toggles reuse the same module object.
    static ModuleOnUse module("vesk-usage.so", "the usage window");
    // decltype takes the pointer's type from the header's declaration, so the cast follows any
    // change made there.
    const auto entry = reinterpret_cast<decltype(&vesk_usage_toggle)>(module.function("vesk_usage_toggle"));
    if (!entry) {
        Alerts::shared().post({QStringLiteral("Usage is unavailable"),
                               QStringLiteral("Its part of the program (vesk-usage.so) or a library it needs could not be "
                                              "opened; the log says which. Reinstalling the package brings it back."),
                               {QStringLiteral("OK")}},
                              [](int) {});
        return;
    }
    entry();
}
