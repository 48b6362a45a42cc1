#pragma once
#include "agents/Run.h"
#include "agents/RunTable.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <utility>

// The runs this program started, until each has counted as ended once. A run
// that is already finished when a refresh first reads it (a quick engine, or a
// status written before the run folder was printed) is never seen leaving
// "working"; it is taken here instead, so whoever waits for it is answered.
// Main thread only.
class StartedRuns {
public:
    using EndedRun = std::pair<QString, Run>;  // (agent folder name, run)

    // How many ended folders are remembered, the oldest going first, and for
    // how many refreshes an id that shows no run is kept (an answer that was no run).
    static constexpr int kept = 256;
    static constexpr int patience = 100;

    // A run id the engine gave back for a start of ours.
    void add(const QString& runId);

    // After a refresh: `ended` holds the runs the refresh saw leave "working".
    // Adds each started run of `runs` (agents in `hidden` left out) that is
    // finished and has not counted as ended yet; a started run still "working"
    // is left to the refresh, which sees it end. Each run counts once.
    void settle(const RunTable& runs, const QSet<QString>& hidden, QList<EndedRun>& ended);

    bool waiting() const { return !m_ids.isEmpty(); }

private:
    void remember(const QString& dir);

    QHash<QString, int> m_ids;  // started, not yet found: id → refreshes since
    QStringList m_ended;      // folders of runs that counted as ended, newest last
    QSet<QString> m_endedSet;
};
