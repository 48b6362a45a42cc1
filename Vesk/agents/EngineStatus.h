#pragma once
#include <QString>
#include <optional>

// Whether the engine `<engine root>/bin/vesk` is there to be started: without it the
// agents, team chat, History and Usage have nothing to show, and each window that
// shows what the engine reads or does says so, with what to do. The log says why
// once, the first time the engine is found missing.
namespace EngineStatus {

// Nothing when the engine root is set and its program can run; else what the windows
// say, in the user's words: what is missing and what to do about it.
std::optional<QString> missing();
// The same reason in the log's words ("VESK_ROOT is not set", …); nothing when the
// engine is there.
std::optional<QString> why();

}  // namespace EngineStatus
