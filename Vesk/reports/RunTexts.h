#pragma once
#include "reports/RunSnapshot.h"

#include <QString>
#include <optional>

// The texts of the run views (transcript turns, step list, tool log), worked
// out from a run snapshot so tests can read them without a window.
namespace RunTexts {

// How a turn's reply side shows the run's status.
enum class Reply { Result, Nothing, Working, Interrupted, Failed };
Reply replyOf(const RunSnapshot& run);
// "Stopped unexpectedly" for a run that died, else "Something went wrong".
QString failureTitle(const QString& status);

// Under the question: the heard text and "<mode> mode", joined by " · "; none
// when the run has neither.
std::optional<QString> questionCaption(const RunSnapshot& run);
// Under a reply: the model id without "claude-", then " · 12.3 s" when the
// duration is known; none without a model.
std::optional<QString> modelCaption(const RunSnapshot& run);

// "1 step", "3 steps".
QString stepsTitle(qsizetype count);
// The step list redraws itself only while its run works.
bool ticks(const RunSnapshot& run);

// The tool log's summary line: model, status, turns, duration, exit code and
// fuel, joined by " · ".
QString summary(const RunSnapshot& run, bool inTokens);

}  // namespace RunTexts
