#pragma once
#include "agents/Agent.h"
#include "agents/MissionState.h"

#include <QColor>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class AgentStore;

// The "about this mission" panel and the mission's tags as data.
namespace MissionFacts {

struct Row {
    QString label;
    QString value;
    bool operator==(const Row&) const = default;
};

// The kind chip's text, "Routine" without a mission.
QString kindText(const std::optional<Mission>& mission);
// The team chip's text; empty when there is none.
QString teamText(const std::optional<Mission>& mission);
QString title(const Agent& agent);
QString worth(const MissionState::Worth& worth, bool inTokens);
// `objective`: the team objective of the mission's team as stored.
QList<Row> rows(const Agent& agent, const std::optional<QDateTime>& next, const MissionState::Worth& worth,
                const QString& teamObjective, bool inTokens);
// The same, read from the store, the team file and the program's settings.
QList<Row> rows(const Agent& agent, AgentStore& store);

}  // namespace MissionFacts
