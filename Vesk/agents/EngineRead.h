#pragma once
#include "base/Proc.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

// The engine's read-only subcommands (history, sessions, usage, the board):
// `<engine root>/bin/vesk` with the program's environment and PATH set, its whole
// standard output handed back on the calling (main) thread. Each caller decodes
// the bytes itself; an answer that should be JSON and is not is logged here.
namespace EngineRead {

// Far above any real answer: an engine that writes on past it is ended.
inline constexpr qint64 outCap = ProcBound::outCap;

struct Answer {
    bool ran = false;      // the engine started and ended within its limits
    QByteArray out;        // standard output, whole
    QString err;           // standard error (its last part), when kept ("" when it was not UTF-8)
    int exitCode = -1;     // with `ran`: the exit status (-1: the engine crashed)
    bool timedOut = false; // started, but killed at the time limit
    bool over = false;     // started, but ended when its output passed the cap
    QString failure;       // why there is no answer: "no engine root", "failed to start: …", "timed out",
                           // "output over 64 MB"
};

struct Options {
    bool keepErr = false;
    int timeoutMs = 5 * 60 * 1000;  // generous: the engine may read a lot of transcripts
    bool logFailure = true;         // false: the caller words its own log line (output over the cap is always logged)
    bool json = true;               // the answer of a status 0 is JSON: log it when it does not decode
    qint64 outCap = EngineRead::outCap;
};

using Done = std::function<void(const Answer&)>;

// Starts nothing without an engine root. `done` is always called once: with the
// output, or with the failure, which is also logged unless there was no root
// (or the caller logs it itself).
void run(const QStringList& args, Done done, const Options& options = {});

// Why `bytes` are not one JSON text ("improper structure at offset 12"), or
// nothing when they are: the parser's error and where it stopped, when it says.
// Reads every value as the decoders do, builds no tree.
QString notJson(const QByteArray& bytes);
// Logs "vesk <subcommand>: answer not JSON: <reason>" when `out` is not JSON;
// answers whether it is.
bool checkJson(const QStringList& args, const QByteArray& out);
void logNotJson(const QStringList& args, const QString& reason);

}  // namespace EngineRead
