#pragma once
#include <QString>
#include <functional>
#include <optional>

// A snapshot of the few files of one run folder <data>/agents/<agent>/runs/<id>/,
// for an asker that waits for one run to end without waiting for the store's
// refresh.
struct RunState {
    QString status;                  // `status`, trimmed; "working" while the run goes on
    std::optional<QString> result;   // `result.md`, trimmed; empty when the file is blank
    std::optional<QString> error;    // the last 600 characters of `stderr.txt`, trimmed; none when blank
    std::optional<QString> session;  // `session_id`, trimmed

    bool operator==(const RunState&) const = default;

    // The run folder under the edition's data folder; nothing while it has no
    // readable `status` file, and for an agent or id that would leave the runs folder.
    static std::optional<RunState> read(const QString& agent, const QString& id);
    static std::optional<RunState> read(const QString& dataFolder, const QString& agent, const QString& id);

    // Calls `done` exactly once on the main thread: with the first snapshot whose
    // status is not "working", or after 300 seconds without one with the
    // time-out snapshot. The first look is made at once, inside the call.
    static void watch(const QString& agent, const QString& id, std::function<void(const RunState&)> done);
    // What `done` gets when the run did not end in time.
    static RunState timedOut();

    static constexpr int limitSeconds = 300;
    // The pause between two looks: 100 ms, shorter in tests.
    static void setPollIntervalForTesting(int ms);
};
