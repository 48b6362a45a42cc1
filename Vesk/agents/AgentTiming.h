#pragma once
#include <QList>
#include <QString>

#include <functional>

// The developer check of how soon the prompt rewriter's agent "enhance"
// answers one stored request: started cold and noticed by the store's
// re-reading ("before"), started cold and noticed by the run-folder watcher
// ("cold"), and taken by a ready warm process ("warm"), six times each.
// Prints one line per trial and one summary line per mode to standard output.
// Runs on the main thread, spinning the main run loop while it waits. Every
// wait has a limit: a trial that starts no run, a warm process that is not
// ready in 60 s or an answer not seen in 120 s prints "<mode> failed: <why>",
// and that mode's trials (and summary line) end there.
void timeAgents();

namespace AgentTiming {

// The stored request: <data>/agents/enhance/runs/<sampleRun>/input.md and input.png.
inline constexpr char sampleRun[] = "20261003-081822";

// "warm   2.10s": the mode left-aligned in six columns, the seconds with two decimals.
QString trialLine(const QString& mode, double seconds);
// "cold   average 2.10s, best 1.90s, worst 2.40s" (the times must not be empty).
QString summaryLine(const QString& mode, const QList<double>& seconds);

// The check's pauses. The defaults are what the check measures with; a test
// shortens them, as the spins are there to let the machine settle, not to be
// checked themselves.
struct Pacing {
    int settleMs = 1000;  // after a warm process is ready, and after each trial
    int reReadMs = 1500;  // the store's re-reading beat that mode "before" waits on
    int lookMs = 200;     // how often mode "before" looks in the store
};

// timeAgents() with these pauses, each line handed to `print`.
void run(const Pacing& pacing, const std::function<void(const QString&)>& print);

}  // namespace AgentTiming
