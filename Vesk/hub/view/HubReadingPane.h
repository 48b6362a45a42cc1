#pragma once
#include "hub/HubRoute.h"

#include <QWidget>

class AgentStore;
class HubState;
class People;
class QSplitter;

// The hub's right column: the page for the selection and, when asked for, the
// fleet chart beside it or in its place. A page is made anew only when its
// identity changes, so redraws of the same page keep its state.
class HubReadingPane : public QWidget {
    Q_OBJECT
public:
    HubReadingPane(AgentStore& store, HubState& state, People& people, QWidget* parent = nullptr);

    // Widths in the column: the least of the column, of the page beside the chart,
    // and the chart's least and the width it takes when there is room.
    static constexpr int columnLeast = 520;
    static constexpr int pageLeast = 340;
    static constexpr int chartLeast = 300;
    static constexpr int chartIdeal = 460;

    const HubRoute& route() const { return m_route; }
    QWidget* page() const { return m_page; }
    // The fleet chart; none until it is first shown.
    QWidget* chart() const { return m_chart; }

signals:
    // The column's least width changed: the window follows.
    void leastChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void showColumns();
    void fitLeast();
    void placeChart();
    void setSplit(int page, int chart);
    QWidget* makePage(const HubRoute& route);
    void makeChart();

    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    HubRoute m_route;
    QSplitter* m_split;
    QWidget* m_page = nullptr;
    QWidget* m_chart = nullptr;
    bool m_splitShown = false;  // page and chart side by side, as last shown
    bool m_placeChart = false;  // the chart stands beside the page at the width it is given, not dragged
    bool m_keepChart = false;   // a page just replaced the shown one: the chart stays as it was
};
