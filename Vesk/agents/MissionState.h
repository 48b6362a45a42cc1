#pragma once
#include "agents/Agent.h"
#include "agents/RunTable.h"

#include <QDateTime>
#include <QString>
#include <optional>

// What a mission's folder and its report runs say about it: whether it is away,
// why it is stopped, and what it has been worth. Reads the runs the store holds.
class MissionState {
public:
    // What a mission has been worth so far.
    struct Worth {
        qint64 reports = 0;    // finished lead reports
        qint64 read = 0;       // of those, seen
        qint64 useful = 0;     // of those, rated "useful"
        qint64 notUseful = 0;  // of those, rated "not"
        double cost = 0;       // US dollars over all report runs
        qint64 tokens = 0;     // over all report runs
        bool operator==(const Worth&) const = default;
    };

    // An absence of a mission agent; no `until` means no end date.
    struct Away {
        std::optional<QDateTime> until;
        bool operator==(const Away&) const = default;
    };

    explicit MissionState(const RunTable& runs) : m_runs(runs) {}

    // The agent's report runs (kind "pull", "report" or "check"), newest first.
    QList<Run> pulls(const Agent& agent) const;
    // The agent's latest finished report, the lead's when the mission has members.
    std::optional<Run> latest(const Agent& agent) const;
    Worth worth(const Agent& agent) const;
    // Why a mission is stopped, or empty text when it is not.
    QString pausedReason(const Agent& agent) const;

    // From the `done` marker: "paused", "vacation" or "vacation until <time>".
    static std::optional<Away> away(const Agent& agent);
    static QString vacationLabel(const Away& away);

private:
    const RunTable& m_runs;
};
