#pragma once
#include "agents/Run.h"

#include <QString>
#include <optional>

// Reads one run folder into a run; RunIndex keeps whole runs folders.
class RunReader {
public:
    // One run folder, or nothing when it holds no readable input.md.
    static std::optional<Run> readRun(const QString& id, const QString& dir);
    // The folder `name` of a runs folder (given with its closing slash); the run
    // shares both strings.
    static std::optional<Run> readRunIn(const QString& runsFolderSlash, const QString& name);
    // Whether `pid` is a live process that may be doing a run.
    static bool running(qint64 pid);
    // Whether a run may be served from the cache: its status is a word other than "working".
    static bool finished(const Run& run);
};
