#pragma once
#include <QByteArray>
#include <QStringList>
#include <functional>
#include <optional>

// The engine's statistics commands, "usage", "limits" and "stats", run through
// the one reader of the engine's read-only subcommands: only PATH added to the
// environment, standard error dropped, the whole standard output handed back
// on the main thread.
namespace StatsEngine {

using Done = std::function<void(std::optional<QByteArray>)>;

// "usage <word>" and "limits": `done` gets the output when the engine ended with
// status 0, else nothing. Without an engine root `done` is called before this
// returns. A non-zero status, and a run past the time limit, is logged as
// "vesk <first argument> failed"; an engine that cannot start is not logged.
void checked(const QStringList& args, Done done);

// "stats <period>": `done` gets whatever the engine printed, whatever its
// status; it is not called when nothing ran (no root, no start, the time limit).
void unchecked(const QStringList& args, Done done);

// The time limit of one run: generous (the engine reads a year of transcripts,
// "limits" starts Claude Code), but a run past it ends as failed, so a model
// waiting for it is never stuck busy.
int timeoutMs();
// A short limit for one command's runs alone, so the others cannot run out of
// time on a loaded machine; 0: the default again.
void setTimeoutForTesting(int ms, const QString& command);

}  // namespace StatsEngine
