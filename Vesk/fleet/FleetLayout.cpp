/*
 * Converts layouts to stored text and menu titles, and stored text back. Reading back compares
 * against rawValue for each entry of all(), so a new layout belongs in the enum, that list and
 * both switches.
 */
#include "fleet/FleetLayout.h"

const QList<FleetLayout>& FleetLayout::all()
{
    static const QList<FleetLayout> layouts{outline, board, org, teams, radial, table};
    return layouts;
}

std::optional<FleetLayout> FleetLayout::fromRawValue(const QString& raw)
{
    for (const FleetLayout layout : all())
        if (layout.rawValue() == raw) return layout;
    return std::nullopt;
}

// The match is exact: "board" gives board, while "Board" or the title "Cards" falls back to
// outline.
FleetLayout FleetLayout::shown(const QString& raw) { return fromRawValue(raw).value_or(outline); }

QString FleetLayout::rawValue() const
{
    switch (m_value) {
    case outline: return QStringLiteral("outline");
    case board: return QStringLiteral("board");
    case org: return QStringLiteral("org");
    case teams: return QStringLiteral("teams");
    case radial: return QStringLiteral("radial");
    case table: return QStringLiteral("table");
    }
    // Answers for a value outside the enum.
    return QStringLiteral("outline");
}

QString FleetLayout::title() const
{
    switch (m_value) {
    case outline: return QStringLiteral("Outline");
    case board: return QStringLiteral("Cards");
    case org: return QStringLiteral("People");
    case teams: return QStringLiteral("Org by team");
    case radial: return QStringLiteral("Radial");
    case table: return QStringLiteral("Table");
    }
    return QStringLiteral("Outline");
}
