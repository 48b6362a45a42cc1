#pragma once
#include "fleet/FleetNode.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <optional>

// One column of the org-by-team chart: a team's missions, or a mission of no team.
struct TeamGroup {
    QString id;                   // "team:<name>", or the mission's id
    std::optional<QString> team;  // none for a mission of no team
    QList<FleetNode> missions;
    bool operator==(const TeamGroup&) const = default;
};

// The sizes of the org-by-team chart. Lengths in points; the defaults are the pane's.
struct TeamsGeometry {
    QSizeF agent{130, 46};  // a lead or a member
    double gap = 18;        // between groups, and between missions of a team
    double pad = 12;        // inside team and mission boxes
    double level = 26;      // a band of connectors
    static constexpr double smallest = 300;
    static constexpr double memberGap = 10;
    static constexpr double margin = 48;
    static constexpr double heading = 174;  // the top box, the headings and the paddings

    // Teams by name, then the missions of no team in node order; every mission
    // alone when there are no teams (the ostrilla edition).
    static QList<TeamGroup> groups(const QList<FleetNode>& nodes, bool teams);

    double row(const FleetNode& mission) const;  // its members side by side
    double boxWidth(const FleetNode& mission) const;
    double groupWidth(const TeamGroup& group) const;
    double total(const QList<TeamGroup>& groups) const;
    double centre(const QList<TeamGroup>& groups, int index) const;
    QList<double> memberCentres(int members) const;
    QSizeF canvas(const QList<TeamGroup>& groups) const;
};
