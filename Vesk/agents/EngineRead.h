#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The engine's read-only subcommands (history, sessions, usage, the board):
// `<engine root>/bin/vesk` with the program's environment and PATH set, its whole
// standard output handed back on the calling (main) thread. Each caller decodes
// the bytes itself.
namespace EngineRead {

struct Answer {
    bool ran = false;      // the engine started and ended within its limit
    QByteArray out;        // standard output, whole
    QString err;           // standard error, when kept ("" when it was not UTF-8)
    int exitCode = -1;     // with `ran`: the exit status (-1: the engine crashed)
    bool timedOut = false; // started, but killed at the time limit
    QString failure;       // why there is no answer: "no engine root", "failed to start: …", "timed out"
};

struct Options {
    bool keepErr = false;
    int timeoutMs = 5 * 60 * 1000;  // generous: the engine may read a lot of transcripts
    bool logFailure = true;         // false: the caller words its own log line
};

using Done = std::function<void(const Answer&)>;

// Starts nothing without an engine root. `done` is always called once: with the
// output, or with the failure, which is also logged unless there was no root
// (or the caller logs it itself).
void run(const QStringList& args, Done done, const Options& options = {});

}  // namespace EngineRead
