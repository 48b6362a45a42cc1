/*
 * Compares each new node list and focus with the last, does nothing if both are equal, and
 * otherwise stores them and tells apply whether widgets must be remade.
 */
#include "fleet/view/FleetChart.h"

#include <algorithm>

FleetChart::FleetChart(Open open, QWidget* parent) : QWidget(parent), m_open(std::move(open)) {}

QStringList FleetChart::shape(const QList<FleetNode>& nodes)
{
    QStringList ids;
    for (const FleetNode& n : nodes) {
        // The + tells an empty member list from none: node a in circle c with member b gives
        // "a+|c", "b".
        ids << n.id + (n.children ? QStringLiteral("+") : QString()) + QLatin1Char('|') + n.agent.mission.value_or(Mission()).circle.value_or(QString());
        if (n.children)
            for (const FleetNode& c : *n.children) ids << c.id;
    }
    return ids;
}

namespace {
bool same(const QList<FleetNode>& a, const QList<FleetNode>& b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const FleetNode& x, const FleetNode& y) { return x == y; });
}
}  // namespace

void FleetChart::setNodes(const QList<FleetNode>& nodes, const std::optional<QString>& focus)
{
    // m_set lets the first call through even with an empty list.
    if (m_set && same(nodes, m_nodes) && focus == m_focus) return;
    const bool reshaped = !m_set || shape(nodes) != shape(m_nodes);
    m_set = true;
    m_nodes = nodes;
    m_focus = focus;
    apply(reshaped);
}
