#pragma once
#include "fleet/OrgGeometry.h"
#include "fleet/view/FleetChart.h"

class AgentStore;
class ChartPopovers;
class HubPaneState;
class Lines;
class OrgBox;
class Zoomable;

// The "People" layout: the assistant on top, one column per mission with its
// lead and, under the lead, its members; every box opens its agent's inspector
// under it, one pop-over at a time, kept in HubPaneState::inspect.
class FleetOrg : public FleetChart {
    Q_OBJECT
public:
    FleetOrg(AgentStore& store, HubPaneState& state, Open open, QWidget* parent = nullptr);

    const OrgGeometry& geometry() const { return m_geometry; }
    double total() const { return m_geometry.total(nodes()); }
    double tallest() const { return m_geometry.tallest(nodes()); }
    Zoomable* zoomable() const { return m_zoom; }
    QWidget* chart() const { return m_canvas; }
    OrgBox* top() const { return m_top; }
    Lines* topLines() const { return m_topLines; }
    OrgBox* lead(const QString& mission) const;
    OrgBox* member(const QString& memberId) const;
    Lines* memberLines(const QString& mission) const;
    ChartPopovers& popovers() const { return *m_pops; }

    bool shows(const QString& key) const;
    void setShows(const QString& key, bool on);

protected:
    void apply(bool reshaped) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Column {
        OrgBox* lead = nullptr;
        Lines* lines = nullptr;
        QList<OrgBox*> members;
    };
    void build();
    void place();
    void paint();

    AgentStore& m_store;
    HubPaneState& m_state;
    OrgGeometry m_geometry;
    Zoomable* m_zoom;
    QWidget* m_canvas;
    OrgBox* m_top;
    Lines* m_topLines;
    QList<Column> m_columns;
    ChartPopovers* m_pops;
};
