#pragma once
#include <functional>

// Whether first-run setup is complete enough to talk to the engine. The setup
// checklist installs its test (which also brings its window forward when it
// answers no); until one is installed, setup counts as complete.
namespace SetupGate {
bool ready();
void install(std::function<bool()> test);  // empty: complete again
}  // namespace SetupGate
