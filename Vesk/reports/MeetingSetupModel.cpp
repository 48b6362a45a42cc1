/*
 * Holds the picks and agenda of a meeting being set up and turns agents into rows grouped by team.
 * Picks are string keys, either an agent's name or "<agent>/<satellite>", and rows() builds the
 * same keys that setPicked() stores. Changes to the picks or agenda emit changed() only when the
 * value differs. start() passes the invite's team, the sorted keys and the trimmed agenda to the
 * store.
 */
#include "reports/MeetingSetupModel.h"

#include "agents/AgentStore.h"
#include "fleet/FleetModel.h"

#include <algorithm>

namespace {

// No team means every agent, while a team of "" would match only the agents without one.
QSet<QString> leadsOf(const QList<Agent>& agents, const std::optional<QString>& team)
{
    QSet<QString> out;
    for (const Agent& agent : agents)
        if (!team || MeetingSetupModel::teamOf(agent) == *team) out.insert(agent.name);
    return out;
}

}  // namespace

MeetingSetupModel::MeetingSetupModel(const MeetingInvite& invite, QObject* parent) : QObject(parent), m_invite(invite) {}

void MeetingSetupModel::setPicked(const QSet<QString>& keys)
{
    if (m_picked == keys) return;
    m_picked = keys;
    Q_EMIT changed();
}

void MeetingSetupModel::setPicked(const QString& key, bool on)
{
    QSet<QString> keys = m_picked;
    if (on)
        keys.insert(key);
    else
        keys.remove(key);
    // Goes through the set overload, so ticking a key that is already picked emits nothing.
    setPicked(keys);
}

void MeetingSetupModel::setAgenda(const QString& text)
{
    if (m_agenda == text) return;
    m_agenda = text;
    Q_EMIT changed();
}

QString MeetingSetupModel::teamOf(const Agent& agent)
{
    return agent.mission ? agent.mission->circle.value_or(QString()) : QString();
}

QStringList MeetingSetupModel::teams(const QList<Agent>& agents)
{
    QStringList out;
    for (const Agent& agent : agents)
        if (const QString team = teamOf(agent); !out.contains(team)) out << team;
    // The agents without a team come after the names in letters and digits.
    const auto sortKey = [](const QString& team) { return team.isEmpty() ? QStringLiteral("~") : team; };
    // "~" has a higher code than the ASCII letters and digits, so "alpha", "zeta" and "" sort in
    // that order.
    std::sort(out.begin(), out.end(), [&](const QString& a, const QString& b) { return sortKey(a) < sortKey(b); });
    return out;
}

QList<MeetingSetupModel::Team> MeetingSetupModel::rows(const QList<Agent>& agents)
{
    QList<Team> out;
    for (const QString& name : teams(agents)) {
        Team team{name, name.isEmpty() ? QStringLiteral("No team") : name, {}};
        for (const Agent& agent : agents) {
            if (teamOf(agent) != name) continue;
            const QString title = agent.title();
            team.rows << Row{agent.name, FleetModel::leadName(agent.mission), title, false};
            if (!agent.mission) continue;
            // A satellite's key carries its agent's name, so two missions can each have a "scout":
            // "news/scout" and "sport/scout" are ticked separately.
            for (const Mission::Satellite& sat : agent.mission->satellites.value_or(QList<Mission::Satellite>()))
                team.rows << Row{agent.name + QLatin1Char('/') + sat.name, sat.name, QStringLiteral("in ") + title, true};
        }
        out << team;
    }
    return out;
}

void MeetingSetupModel::pickDefaults(const QList<Agent>& agents)
{
    // An empty team must become nothing here, or leadsOf() would pick only the agents without a
    // team.
    setPicked(leadsOf(agents, m_invite.team.isEmpty() ? std::nullopt : std::optional(m_invite.team)));
}

void MeetingSetupModel::allLeads(const QList<Agent>& agents) { setPicked(leadsOf(agents, std::nullopt)); }

std::optional<QString> MeetingSetupModel::circle() const
{
    return m_invite.team.isEmpty() ? std::nullopt : std::optional(m_invite.team);
}

QStringList MeetingSetupModel::inviteKeys() const
{
    QStringList keys(m_picked.begin(), m_picked.end());
    // A QSet has no fixed order; sorting gives the same list for the same picks.
    std::sort(keys.begin(), keys.end());
    return keys;
}

bool MeetingSetupModel::start(AgentStore& store)
{
    return store.meetings().board(circle(), inviteKeys(), trimmedAgenda());
}
