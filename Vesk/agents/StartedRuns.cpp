/*
 * Keeps the ids of started runs until a refresh finds them, and a bounded memory of ended run
 * folders so that settle does not report the same run twice.
 */
#include "agents/StartedRuns.h"

void StartedRuns::add(const QString& runId)
{
    if (!runId.isEmpty()) m_ids.insert(runId, 0);
}

void StartedRuns::remember(const QString& dir)
{
    if (m_endedSet.contains(dir)) return;
    m_ended.append(dir);
    m_endedSet.insert(dir);
    while (m_ended.size() > kept) m_endedSet.remove(m_ended.takeFirst());
}

void StartedRuns::settle(const RunTable& runs, const QSet<QString>& hidden, QList<EndedRun>& ended)
{
    // The refresh's own finds are remembered first, or the loop below could append them again.
    for (const EndedRun& pair : std::as_const(ended)) remember(pair.second.dir());
    if (m_ids.isEmpty()) return;
    for (auto it = runs.cbegin(); it != runs.cend() && !m_ids.isEmpty(); ++it) {
        for (const Run& run : *it) {
            // A found id is dropped even when its run is hidden or still working.
            if (!m_ids.remove(run.id)) continue;
            if (hidden.contains(it.key()) || run.status == QLatin1String("working")) continue;
            if (m_endedSet.contains(run.dir())) continue;
            remember(run.dir());
            ended.append({it.key(), run});
        }
    }
    for (auto it = m_ids.begin(); it != m_ids.end();) {
        if (++it.value() > patience) it = m_ids.erase(it);
        else ++it;
    }
}
