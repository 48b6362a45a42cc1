/*
 * Builds the captions and marks of the sidebar's rows. Mission rows check marker files in the
 * agent's folder first and ask the store after that, while conversation rows work purely on the
 * list they are handed. Nothing is kept between calls, so each caption is as fresh as its call.
 */
#include "hub/SidebarRows.h"

#include "agents/AgentStore.h"
#include "app/RelativeDate.h"

#include <QFile>
#include <algorithm>

namespace TeamRow {

QString caption(int missions)
{
    if (missions == 0) return QStringLiteral("Your team. Add a mission and it joins");
    return QStringLiteral("Your team · ") + QString::number(missions) +
           (missions == 1 ? QStringLiteral(" mission") : QStringLiteral(" missions"));
}

}  // namespace TeamRow

namespace MissionRow {

// The marker's presence is enough; its content isn't read.
bool archived(const Agent& agent) { return QFile::exists(agent.dir + QStringLiteral("/archived")); }

// The order of the checks is the ranking: archived hides done, and either one hides the last run,
// schedule and team.
QString subtitle(const AgentStore& store, const Agent& agent, const QDateTime& now)
{
    if (archived(agent)) return QStringLiteral("archived");
    if (QFile::exists(agent.dir + QStringLiteral("/done"))) return store.missionState().pausedReason(agent).toLower();

    // This stays when there is no pull or the newest has no date. The later parts are still added,
    // as in "not yet run · every 4 hours · lead + 2".
    QString out = QStringLiteral("not yet run");
    const QList<Run> pulls = store.missionState().pulls(agent);
    if (!pulls.isEmpty())
        if (const std::optional<QDateTime> date = pulls.first().date()) {
            const bool watch = agent.mission && agent.mission->kind == QStringLiteral("watch");
            out = (watch ? QStringLiteral("checked ") : QStringLiteral("pulled ")) + RelativeDate::text(*date, now);
        }
    if (agent.mission && agent.mission->schedule) out += QStringLiteral(" · ") + agent.mission->schedule->label().toLower();
    if (agent.mission && agent.mission->satellites)
        out += QStringLiteral(" · lead + ") + QString::number(agent.mission->satellites->size());
    return out;
}

}  // namespace MissionRow

namespace PlaceRow {

bool working(const QList<Conversation>& chats)
{
    return std::any_of(chats.begin(), chats.end(), [](const Conversation& c) { return c.working(); });
}

// Looks at all turns and not just the last, so an older unseen answer still marks the row.
bool unread(const QList<Conversation>& chats)
{
    for (const Conversation& c : chats)
        for (const Run& turn : c.turns)
            if (turn.status == QLatin1String("done") && !turn.seen) return true;
    return false;
}

QString caption(const QList<Conversation>& chats, const QDateTime& now)
{
    QString latest;
    // Only the first conversation is asked for its date, so the caller must pass the list with the
    // latest one in front.
    if (!chats.isEmpty() && !chats.first().turns.isEmpty())
        if (const std::optional<QDateTime> date = chats.first().turns.last().date())
            latest = QStringLiteral("latest ") + RelativeDate::text(*date, now);
    return latest + QStringLiteral(" · ") + QString::number(chats.size());
}

}  // namespace PlaceRow
