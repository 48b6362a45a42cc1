#pragma once
#include <QDateTime>
#include <QString>
#include <optional>

// One line of a live status panel: a tool step of the current turn, a task or a todo.
struct StatusRow {
    // In this order; `stopped` is only ever shown, never stored by the reader.
    enum class State { pending, working, stopped, done, failed };

    QString id;
    QString title;
    State state = State::pending;
    std::optional<QDateTime> started;
    std::optional<QDateTime> ended;  // finished, or last seen working

    // The running time, "2m 5s" or "59s": whole seconds from `started` to
    // `ended`, or to now while `ended` is missing; nothing without `started`.
    std::optional<QString> took() const;
    // The text for a span of whole seconds.
    static QString tookText(qint64 seconds);

    bool operator==(const StatusRow&) const = default;
};
