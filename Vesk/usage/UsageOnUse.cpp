#include "usage/UsageOnUse.h"

#include "base/ModuleOnUse.h"

void UsageOnUse::toggle()
{
    static ModuleOnUse module("vesk-usage.so");
    reinterpret_cast<decltype(&vesk_usage_toggle)>(module.function("vesk_usage_toggle"))();
}
