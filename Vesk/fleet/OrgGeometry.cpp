/*
 * Derives column widths, centres and the whole chart's size from the node list. total() and
 * centre() both add up columnWidth() and gap, so the positions they give agree.
 */
#include "fleet/OrgGeometry.h"

#include <algorithm>

int OrgGeometry::members(const FleetNode& node) { return node.children ? int(node.children->size()) : 0; }

double OrgGeometry::band(int members) const
{
    if (members <= 0) return 0;
    // Gaps lie only between boxes: by default 3 members take 3 * 128 + 2 * 10 = 404.
    return members * sat.width() + (members - 1) * satGap;
}

double OrgGeometry::columnWidth(const FleetNode& node) const { return std::max(box.width(), band(members(node))); }

double OrgGeometry::total(const QList<FleetNode>& nodes) const
{
    if (nodes.isEmpty()) return 0;
    double sum = gap * double(nodes.size() - 1);
    for (const FleetNode& n : nodes) sum += columnWidth(n);
    return sum;
}

double OrgGeometry::tallest(const QList<FleetNode>& nodes) const
{
    double height = 2 * box.height() + 2 * level;
    // One mission with members makes the whole chart taller: by default 172 becomes 172 + 30 + 50
    // = 252.
    if (std::any_of(nodes.begin(), nodes.end(), [](const FleetNode& n) { return members(n) > 0; }))
        height += level + sat.height();
    return height;
}

double OrgGeometry::centre(const QList<FleetNode>& nodes, int index) const
{
    // The index must be valid for the list. With two memberless columns, index 1 gives 20 + 160 +
    // 80 = 260.
    double x = gap * index;
    for (int i = 0; i < index; ++i) x += columnWidth(nodes.at(i));
    return x + columnWidth(nodes.at(index)) / 2;
}

QList<double> OrgGeometry::memberCentres(int members) const
{
    QList<double> centres;
    for (int j = 0; j < members; ++j) centres << sat.width() / 2 + j * (sat.width() + satGap);
    return centres;
}

QSizeF OrgGeometry::canvas(const QList<FleetNode>& nodes) const
{
    return {total(nodes) + margin, tallest(nodes) + margin};
}
