#pragma once
#include "agents/Agent.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <optional>

// Sending mission agents on vacation and bringing them back. A vacation is the
// `done` marker of the agent's folder, so a mission away is never pulled.
class Vacations {
public:
    // The marker: "vacation" and a line feed, or "vacation until <time>" and a
    // line feed with the end as "yyyy-MM-dd'T'HH:mm:ss" in local time.
    static QByteArray marker(const std::optional<QDateTime>& until);
    // Writes the marker over any other; false when it could not be written.
    static bool send(const Agent& agent, const std::optional<QDateTime>& until);
    // Deletes the marker of every agent whose vacation ended by `now`; the
    // agents brought back. Agents away with no end stay away.
    static QList<Agent> end(const QList<Agent>& agents, const QDateTime& now);
};
