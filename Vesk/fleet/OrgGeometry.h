#pragma once
#include "fleet/FleetNode.h"

#include <QList>
#include <QSizeF>

// The sizes of the people chart: one column per mission, its lead above its
// members. Lengths in points; the defaults are the pane's.
struct OrgGeometry {
    QSizeF box{160, 56};  // a lead
    QSizeF sat{128, 50};  // a member
    double gap = 20;      // between mission columns
    double satGap = 10;   // between member boxes
    double level = 30;    // a band of connectors
    // Room the zoomable canvas adds around the chart, and the chart's own padding on each side.
    static constexpr double margin = 48;

    static int members(const FleetNode& node);  // 0 without a member list
    double band(int members) const;             // the members' row
    double columnWidth(const FleetNode& node) const;
    double total(const QList<FleetNode>& nodes) const;
    double tallest(const QList<FleetNode>& nodes) const;
    double centre(const QList<FleetNode>& nodes, int index) const;
    QList<double> memberCentres(int members) const;
    QSizeF canvas(const QList<FleetNode>& nodes) const;
};
