/*
 * One process-wide test sits in a function-local static; ready() runs it afresh on each call.
 */
#include "app/SetupGate.h"

namespace SetupGate {
namespace {
std::function<bool()>& test()
{
    static std::function<bool()> installed;
    return installed;
}
}  // namespace

bool ready() { return !test() || test()(); }
void install(std::function<bool()> t) { test() = std::move(t); }
}  // namespace SetupGate
