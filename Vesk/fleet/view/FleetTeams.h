#pragma once
#include "fleet/TeamsGeometry.h"
#include "fleet/view/FleetChart.h"

class AgentStore;
class ChartPopovers;
class HubPaneState;
class Lines;
class OrgBox;
class TeamsCanvas;
class Zoomable;

// The "Org by team" layout: the assistant on top, one dashed box per team
// (none in the ostrilla edition) and a box per mission holding its heading,
// its lead and its members. The heading opens the mission's facts, the boxes
// their agent's inspector, one pop-over at a time, kept in HubPaneState::inspect.
class FleetTeams : public FleetChart {
    Q_OBJECT
public:
    using Group = TeamGroup;

    // Makes the content of a mission heading's pop-over; none, no pop-over.
    using Facts = std::function<QWidget*(const Agent&)>;

    FleetTeams(AgentStore& store, HubPaneState& state, Open open, Facts facts = {}, QWidget* parent = nullptr);

    const TeamsGeometry& geometry() const { return m_geometry; }
    QList<Group> groups() const;
    double groupWidth(const Group& group) const { return m_geometry.groupWidth(group); }
    double total() const { return m_geometry.total(groups()); }
    Zoomable* zoomable() const { return m_zoom; }
    QWidget* chart() const;
    OrgBox* top() const { return m_top; }
    Lines* topLines() const { return m_topLines; }
    QWidget* heading(const QString& mission) const;
    OrgBox* lead(const QString& mission) const;
    OrgBox* member(const QString& memberId) const;
    Lines* memberLines(const QString& mission) const;
    // The mission's box and its group's box on the chart; an empty group box for a mission of no team.
    QRectF missionBox(const QString& mission) const;
    QRectF groupBox(const QString& group) const;
    ChartPopovers& popovers() const { return *m_pops; }

    bool shows(const QString& key) const;
    void setShows(const QString& key, bool on);

protected:
    void apply(bool reshaped) override;
    void hideEvent(QHideEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Box {
        QString id;
        QWidget* heading = nullptr;
        OrgBox* lead = nullptr;
        Lines* lines = nullptr;
        QList<OrgBox*> members;
    };
    void build();
    void place();
    void paint();
    const FleetNode* missionNode(const QString& id) const;

    AgentStore& m_store;
    HubPaneState& m_state;
    Facts m_facts;
    TeamsGeometry m_geometry;
    Zoomable* m_zoom;
    TeamsCanvas* m_canvas;
    OrgBox* m_top;
    Lines* m_topLines;
    QList<Box> m_boxes;
    ChartPopovers* m_pops;
};
