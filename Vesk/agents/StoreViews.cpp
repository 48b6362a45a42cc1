#include "agents/StoreViews.h"

#include "base/Text.h"

#include "agents/FileStamp.h"
#include "base/Files.h"
#include "base/Json.h"

#include <QChar>
#include <QHash>
#include <QMutex>

#include <algorithm>

namespace {

const QString viewWorking = QStringLiteral("working");
const QString viewDone = QStringLiteral("done");

// Finished runs' folders as asked for their `satellite` file: whether each has one.
struct MemberReports {
    QMutex lock;
    QHash<QString, bool> known;
};

MemberReports& memberReports()
{
    static MemberReports reports;
    return reports;
}

// Whether a finished run is a member's report. The engine writes `satellite` as it makes
// the run's folder, so a finished run's answer stays: kept, each folder is asked once,
// not at every refresh of the dock for every unread run.
bool finishedMemberReport(const Run& run)
{
    MemberReports& reports = memberReports();
    const QString dir = run.dir();
    {
        QMutexLocker locked(&reports.lock);
        const auto it = reports.known.constFind(dir);
        if (it != reports.known.cend()) return *it;
    }
    const bool member = run.satellite().has_value();
    QMutexLocker locked(&reports.lock);
    reports.known.insert(dir, member);
    return member;
}

bool holdsMarker(const Agent& agent, const QString& marker)
{
    return FileStamp::of(agent.dir + QLatin1Char('/') + marker).has_value();
}

}  // namespace

std::optional<Agent> StoreViews::chatAgent() const
{
    for (const Agent& agent : m_agents)
        if (agent.name == QLatin1String("chat")) return agent;
    return std::nullopt;
}

QList<Agent> StoreViews::missions(bool featureOn) const
{
    QList<Agent> out;
    if (!featureOn) return out;
    for (const Agent& agent : m_agents)
        if (agent.mission) out << agent;
    return out;
}

StoreViews::InFlight StoreViews::inFlight() const
{
    InFlight flight;
    for (const Agent& agent : m_allMissions) {
        if (holdsMarker(agent, QStringLiteral("done"))) continue;
        ++flight.up;
        if (agent.mission && agent.mission->kind.value_or(QStringLiteral("orbit")) == QLatin1String("watch")) ++flight.watching;
    }
    return flight;
}

std::optional<Agent> StoreViews::agentNamed(const QString& name) const
{
    for (const QList<Agent>* list : {&m_agents, &m_allMissions, &m_archived})
        for (const Agent& agent : *list)
            if (agent.name == name) return agent;
    return std::nullopt;
}

bool StoreViews::working(const Agent& agent) const
{
    const QList<Run> runs = m_runs.value(agent.name);
    return std::any_of(runs.cbegin(), runs.cend(), [](const Run& run) { return run.status == viewWorking; });
}

bool StoreViews::waiting(const Agent& agent) const
{
    const QList<Run> runs = m_runs.value(agent.name);
    return std::any_of(runs.cbegin(), runs.cend(), [](const Run& run) { return run.status == viewDone && !run.seen; });
}

int StoreViews::unread(const Agent& agent) const
{
    const QList<Run> runs = m_runs.value(agent.name);
    return int(std::count_if(runs.cbegin(), runs.cend(), isUnread));
}

bool StoreViews::isUnread(const Run& run)
{
    // The satellite file is read only for the few runs that pass the cheap checks.
    return run.status == viewDone && !run.seen && !finishedMemberReport(run);
}

void StoreViews::askSatellitesAhead(const RunTable& runs)
{
    for (const QList<Run>& list : runs)
        for (const Run& run : list)
            if (run.status == viewDone && !run.seen) finishedMemberReport(run);
}

QList<StoreViews::Unread> StoreViews::unreadRuns() const
{
    QSet<QString> archived;
    for (const Agent& agent : m_archived) archived.insert(agent.name);
    QList<Unread> out;
    for (auto it = m_runs.cbegin(); it != m_runs.cend(); ++it) {
        if (archived.contains(it.key()) || m_tileless.contains(it.key())) continue;
        std::optional<QString> title;
        for (const Run& run : it.value()) {
            if (!isUnread(run)) continue;
            if (!title) {
                const auto agent = agentNamed(it.key());
                title = agent ? agent->title() : it.key();
            }
            out.append({it.key(), *title, run});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Unread& a, const Unread& b) { return a.run.id > b.run.id; });
    return out;
}

bool StoreViews::anyWorking() const
{
    for (const QList<Run>& runs : m_runs)
        for (const Run& run : runs)
            if (run.status == viewWorking) return true;
    return false;
}

QStringList StoreViews::circles() const
{
    QStringList out;
    for (const Agent& agent : m_allMissions)
        if (agent.mission && agent.mission->circle && !agent.mission->circle->isEmpty()) out << *agent.mission->circle;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QList<Conversation> StoreViews::conversations(const QString& name) const
{
    return conversationsOf(m_runs.value(name));
}

QList<Conversation> StoreViews::conversationsOf(const QList<Run>& runs)
{
    QList<Run> turns;
    for (const Run& run : runs)
        if (!run.isReport()) turns << run;
    std::stable_sort(turns.begin(), turns.end(), [](const Run& a, const Run& b) { return a.id < b.id; });

    // Only a turn that resumes nothing can root a thread; a later root of the
    // same session takes its place.
    QHash<QString, QString> roots;
    for (const Run& turn : std::as_const(turns))
        if (!turn.resume && turn.sessionID) roots.insert(*turn.sessionID, turn.id);

    QList<Conversation> out;
    QHash<QString, qsizetype> at;
    for (const Run& turn : std::as_const(turns)) {
        const QString key = turn.resume ? roots.value(*turn.resume, *turn.resume) : turn.id;
        const auto found = at.constFind(key);
        if (found != at.cend()) {
            out[*found].turns << turn;
        } else {
            at.insert(key, out.size());
            out.append({key, {turn}});
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Conversation& a, const Conversation& b) {
        return a.turns.last().id > b.turns.last().id;
    });
    return out;
}

QString StoreViews::slug(const QString& title)
{
    return QStringLiteral("mission-") + Text::slug(title);
}
