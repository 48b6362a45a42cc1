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

    const HubRoute& route() const { return m_route; }
    QWidget* page() const { return m_page; }
    QWidget* chart() const { return m_chart; }

private:
    void refresh();
    void showColumns();
    QWidget* makePage(const HubRoute& route);

    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    HubRoute m_route;
    QSplitter* m_split;
    QWidget* m_page = nullptr;
    QWidget* m_chart;
};
