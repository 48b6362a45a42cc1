#pragma once
#include "agents/Agent.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// One mission, or one member of a mission, as every fleet chart draws it.
// Plain data: equal when every field is, children included.
struct FleetNode {
    QString id;                           // the agent's name; "<agent>/<member>" for a member
    Agent agent;                          // the mission's agent, also for a member
    std::optional<QString> satellite;     // the member's name; none for a mission
    QString title;
    QString kind;                         // "Routine", "Watch", …; "Agent" for a member
    QString sources;                      // what it reads, or "lead + 3 agents"
    QString schedule;                     // the schedule's label, "manual"; empty for a member
    std::optional<QDateTime> last;        // start of the newest report run
    std::optional<QDateTime> next;        // FleetModel::nextRun; none for a member
    QString status;                       // one of the six status words
    std::optional<QList<FleetNode>> children;  // none when the mission lists no members

    bool operator==(const FleetNode&) const = default;

    // "never", or `last` said relative to now.
    QString lastLabel() const;
    // "complete", "manual" without a next run, "due" when it has passed, else
    // `next` said relative to now.
    QString nextLabel() const;
    // The colour of a status word.
    static QColor color(const QString& status);
};
