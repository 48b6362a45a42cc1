#pragma once
#include "hub/MissionPage.h"

#include <QHash>
#include <QWidget>

class AgentStore;
class HubState;
class InFlightCard;
class QLabel;
class QScrollArea;
class QVBoxLayout;

// The mission's runs, newest first, inside the page's scroll area. Entries are
// made only as they scroll into reach and are kept by id, so a refresh updates
// them in place; batches in flight redraw about once a second while there are
// any and the page shows, on the shared ThinkingDotsClock.
class MissionRunList : public QWidget {
    Q_OBJECT
public:
    static constexpr int batch = 20;  // entries made at a time

    MissionRunList(AgentStore& store, HubState& state, QScrollArea* scroll, QWidget* parent = nullptr);

    void show(const MissionPage& page);
    const QList<MissionPage::Entry>& entries() const { return m_entries; }
    int built() const { return m_built; }
    QWidget* entryWidget(const QString& id) const { return m_widgets.value(id); }
    QWidget* emptyState() const { return m_empty; }
    // Whether batches in flight are ticking.
    bool ticking() const;
    // Makes more entries while the end of what is made is within reach of the view.
    void buildMore();
    // Redraws the batches in flight (the once-a-second work).
    void tick();

private:
    void place();

    AgentStore& m_store;
    HubState& m_state;
    QScrollArea* m_scroll;
    std::optional<MissionPage> m_page;
    QList<MissionPage::Entry> m_entries;
    QString m_mission;
    int m_built = 0;
    QHash<QString, QWidget*> m_widgets;  // by entry id
    QVBoxLayout* m_column;
    QWidget* m_empty;
    QLabel* m_emptyText;
};
