#pragma once
#include "agents/Run.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <optional>

// One line of a thread, top to bottom: a day separator, a divider before a new
// conversation, the user's message of a run, or the reply of a run.
struct TeamLine {
    enum class Kind { day, divider, mine, theirs };

    Kind kind = Kind::day;
    QDateTime date;                     // day: the date of the line that follows
    QString conversation;               // divider: the conversation's id
    std::optional<QString> label;       // divider: its label; mine: the channel when not the Mac
    Run run;                            // mine and theirs
    std::optional<QString> sender;      // theirs: the name above the reply
    QColor color;                       // theirs: the sender's tint
    bool report = false;                // theirs: a report rather than a chat reply

    static TeamLine day(const QDateTime& date);
    static TeamLine divider(const QString& conversation, const QString& label);
    static TeamLine mine(const Run& run, const std::optional<QString>& label = std::nullopt);
    static TeamLine theirs(const Run& run, const std::optional<QString>& sender, const QColor& color, bool report);

    // Stable across rebuilds: "day-<seconds>", "div-<conversation>", "me-<run folder>", "them-<run folder>".
    QString id() const;

    bool operator==(const TeamLine&) const = default;
};
