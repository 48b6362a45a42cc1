#pragma once
// The program as the user runs it, timed from outside: the starts to the dock painted,
// links and flags handed to a running program, a run's marks on the screen.
#include "ratios/Bench.h"

#include <QString>

namespace RatioBench {

// "screen" runs all three parts; "starts", "handovers" or "marks" one of them.
bool screenPart(const char* part);
void screenSection(const Desktop& desktop, const QString& self, const QString& app);

}  // namespace RatioBench
