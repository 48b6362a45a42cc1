/*
 * Sorts missions into team columns and measures those columns from the inside out. groups() comes
 * first, as the widths, centres and canvas are computed from its result. Each width builds on the
 * one below it: member row, mission box, group, then total.
 */
#include "fleet/TeamsGeometry.h"

#include <QMap>
#include <algorithm>

QList<TeamGroup> TeamsGeometry::groups(const QList<FleetNode>& nodes, bool teams)
{
    QMap<QString, QList<FleetNode>> byTeam;  // ordered by name, plain string order
    QList<TeamGroup> alone;
    for (const FleetNode& n : nodes) {
        // A node without a mission, without a circle or with an empty one counts as having no
        // team.
        const std::optional<QString> circle = n.agent.mission ? n.agent.mission->circle : std::nullopt;
        if (teams && circle && !circle->isEmpty())
            byTeam[*circle] << n;
        else
            alone << TeamGroup{n.id, std::nullopt, {n}};
    }
    QList<TeamGroup> out;
    for (auto it = byTeam.cbegin(); it != byTeam.cend(); ++it)
        out << TeamGroup{QStringLiteral("team:") + it.key(), it.key(), it.value()};
    return out + alone;
}

double TeamsGeometry::row(const FleetNode& mission) const
{
    const int m = mission.children ? int(mission.children->size()) : 0;
    return m * agent.width() + std::max(m - 1, 0) * memberGap;
}

double TeamsGeometry::boxWidth(const FleetNode& mission) const
{
    // The lead's own width is the minimum: a mission with no member or one is 24 + 130 = 154 wide,
    // with two 24 + 270 = 294.
    return 2 * pad + std::max(agent.width(), row(mission));
}

double TeamsGeometry::groupWidth(const TeamGroup& group) const
{
    double width = gap * std::max(int(group.missions.size()) - 1, 0);
    for (const FleetNode& m : group.missions) width += boxWidth(m);
    // Only a team has an outer box to pad: two memberless missions take 18 + 2 * 154 + 24 = 350.
    if (group.team) width += 2 * pad;
    return width;
}

double TeamsGeometry::total(const QList<TeamGroup>& groups) const
{
    double sum = gap * std::max(int(groups.size()) - 1, 0);
    for (const TeamGroup& g : groups) sum += groupWidth(g);
    return std::max(sum, smallest);
}

double TeamsGeometry::centre(const QList<TeamGroup>& groups, int index) const
{
    // Measured from the first group's left edge; the minimum width in total() plays no part here.
    double x = gap * index;
    for (int i = 0; i < index; ++i) x += groupWidth(groups.at(i));
    return x + groupWidth(groups.at(index)) / 2;
}

QList<double> TeamsGeometry::memberCentres(int members) const
{
    QList<double> centres;
    for (int i = 0; i < members; ++i) centres << i * (agent.width() + memberGap) + agent.width() / 2;
    return centres;
}

QSizeF TeamsGeometry::canvas(const QList<TeamGroup>& groups) const
{
    // The height is the same for any groups: 174 + 48 + 92 + 52 = 366 by default.
    return {total(groups) + margin, heading + 4 * pad + 2 * agent.height() + 2 * level};
}
