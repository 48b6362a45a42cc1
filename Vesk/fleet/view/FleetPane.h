#pragma once
#include "fleet/FleetLayout.h"
#include "fleet/FleetNode.h"

#include <QHash>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class AgentStore;
class Defaults;
class FleetChart;
class HubPaneState;
class QLabel;
class QStackedWidget;
class QToolButton;

// The fleet chart pane: a small toolbar over one chart of every mission and
// its members, in the layout kept under "fleet.layout". Each layout's chart is
// made the first time it shows and then set anew in place whenever the store
// or the hub publishes, so its pop-overs and zoom stay. Hidden (a page in its
// place, the window closed), it only notes that it is behind and reads the
// store once when it shows again.
class FleetPane : public QWidget {
    Q_OBJECT
public:
    // `facts` makes the content of a mission's facts pop-over on the teams chart
    // (the hub hands down its own); without it the mission headings open none.
    using Facts = std::function<QWidget*(const Agent&)>;
    FleetPane(AgentStore& store, HubPaneState& state, Defaults& defaults, Facts facts = {}, QWidget* parent = nullptr);
    ~FleetPane() override;

    FleetLayout layout() const;
    // The mission the hub shows, whose name is every chart's focus.
    std::optional<Agent> shown() const;
    QString flight() const;
    // Every chart's open action: leaves the full-window chart and selects the node's mission.
    void pick(const FleetNode& node);

    // The chart of the current layout; none while there is no mission.
    FleetChart* chart() const;
    FleetChart* chart(FleetLayout layout) const { return m_charts.value(layout, nullptr); }
    QLabel* emptyLabel() const { return m_empty; }
    QLabel* flightLabel() const { return m_flight; }
    QToolButton* layoutMenu() const { return m_layoutMenu; }
    QToolButton* meetingMenu() const { return m_meeting; }
    QToolButton* fillButton() const { return m_fill; }
    QToolButton* hideButton() const { return m_hide; }

    // Reads the store again and sets the chart in place (what a publication does).
    void refresh();
    // How many times the pane has read the store and set its chart.
    int builds() const { return m_builds; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // False, and the pane marked behind, while it is hidden after its first build.
    bool current();
    void follow();
    void showLayout();
    void place();
    void showToggles();
    void showFlight();
    FleetChart* make(FleetLayout layout);

    AgentStore& m_store;
    HubPaneState& m_state;
    QPointer<HubPaneState> m_stateLives;  // the owner may end the state first
    Defaults& m_defaults;
    Facts m_facts;
    QLabel* m_flight;
    QString m_flightText;
    QToolButton* m_layoutMenu;
    QToolButton* m_meeting;
    QToolButton* m_fill;
    QToolButton* m_hide;
    QStackedWidget* m_stack;
    QLabel* m_empty;
    QHash<int, FleetChart*> m_charts;
    QList<FleetNode> m_nodes;
    int m_builds = 0;
    bool m_behind = false;  // something changed while hidden
};
