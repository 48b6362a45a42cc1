#pragma once
#include <QJsonObject>
#include <QString>

struct Call;
struct Run;

// The answer "<root>/script.json" holds for this call of `sub`: "default"
// overlaid with the subcommand's own entry (for a list, the entry of this call's
// turn, the last one repeating). `scripted` tells whether the subcommand has an
// entry of its own. Read before the call is recorded.
QJsonObject answerFor(const QString& root, const QString& sub, bool* scripted);

// Waits the scripted delay, prints the scripted output ("{path}" and "{id}"
// standing for the run's folder and id; `defaultOut` when none is scripted)
// and answers the exit status.
int answer(const Call& call, const Run* run, const QString& defaultOut = {});
