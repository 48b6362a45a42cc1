#pragma once
#include "hub/HubSidebar.h"

#include <QTimer>
#include <QWidget>

class AgentStore;
class HubState;
class People;
class QListWidget;
class QListWidgetItem;
class QToolButton;

// The hub's left column: one selectable list of sections (the team, missions,
// people, reports, chats) and, with missions on, the filter menu and the way to
// recently deleted missions. While shown it raises the hub's clock tick every 30 s.
// Put away once shown (the hub's window closed), it only notes that it is behind
// and works its rows out once when it shows again.
class HubSidebarView : public QWidget {
    Q_OBJECT
public:
    HubSidebarView(AgentStore& store, HubState& state, People& people, QWidget* parent = nullptr);

    const QList<HubSidebar::Section>& sections() const { return m_sections; }
    QListWidget* list() const { return m_list; }
    QTimer& tickTimer() { return m_tick; }
    QToolButton* filterButton() const { return m_filter; }
    // The filter menu's items as they stand, for a look without opening it.
    QMenu* filterMenu() const;
    // How many times the rows have been worked out from the store.
    int rowsRead() const { return m_rowsRead; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void refresh();
    // What follows the selection alone: the trash button and the selected row.
    void followSelection();
    void showIcons();
    void syncSelection();
    void teamMenu(const QPoint& at);
    void fillFilterMenu();

    AgentStore& m_store;
    HubState& m_state;
    People& m_people;
    QList<HubSidebar::Section> m_sections;
    QListWidget* m_list;
    QWidget* m_bottom;
    QToolButton* m_filter;
    QToolButton* m_trash;
    QTimer m_tick;
    bool m_syncing = false;
    int m_rowsRead = 0;
    bool m_shown = false;   // shown at least once
    bool m_behind = false;  // something changed while put away
    QString m_iconsDrawn;  // what the filter and trash icons were drawn for
};
