#pragma once
#include "agents/Agent.h"
#include "hub/MissionPage.h"

#include <QColor>
#include <QPointer>
#include <QSet>
#include <QWidget>
#include <optional>

class AgentStore;
class ClampedLabel;
class FuelBar;
class HubState;
class IconTile;
class MissionQuickEdit;
class MissionRunList;
class MissionTags;
class Popover;
class QAbstractButton;
class QLabel;
class QMenu;
class QScrollArea;
class QSplitter;
class QToolButton;
class RunControl;

// The page of one mission: its header with identity, controls, status, value
// and spend lines, then its runs with the mission chat beside them, and a banner
// while it is archived. Built once; every store publication redraws the parts in
// place, or, while the page is put away once shown, once when it shows again.
// The open pop-overs live in the hub's state.
class MissionPane : public QWidget {
    Q_OBJECT
public:
    MissionPane(const QString& name, AgentStore& store, HubState& state, QWidget* parent = nullptr);

    QString name() const { return m_name; }
    std::optional<Agent> agent() const { return m_agent; }
    const MissionPage::Shown& shown() const { return m_shown; }

    QAbstractButton* titleButton() const { return m_titleButton; }
    QAbstractButton* statusButton() const { return m_statusButton; }
    ClampedLabel* statusLabel() const { return m_status; }
    QLabel* worthLabel() const { return m_worth; }
    FuelBar* fuelBar() const { return m_fuel; }
    QToolButton* chatButton() const { return m_chatButton; }
    QToolButton* actionsButton() const { return m_actions; }
    // The "…" menu, filled as it would be when opened.
    QMenu* actionsMenu();
    RunControl* runControl() const { return m_run; }
    MissionRunList* runList() const { return m_runs; }
    QWidget* banner() const { return m_banner; }
    // The mission chat; none until it is first opened.
    QWidget* chatPanel() const { return m_chat; }
    MissionQuickEdit* quickEdit() const;
    Popover* infoPopover() const;

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    void followToggles();
    void showChat();
    void followPopovers();
    void openQuickEdit();
    void openInfo();

    QString m_name;
    AgentStore& m_store;
    HubState& m_state;
    std::optional<Agent> m_agent;
    MissionPage::Shown m_shown;
    QSet<QString> m_shownToggled;  // the cards' open states the runs were drawn with
    bool m_drawn = false;
    bool m_ready = false;  // every part made
    bool m_shownOnce = false;
    QColor m_symbolsIn;  // the grey the header's symbols were drawn in
    bool m_behind = false;  // the store or the hub changed while the page was put away

    QAbstractButton* m_titleButton;
    IconTile* m_tile;
    ClampedLabel* m_title;
    QLabel* m_info;
    QLabel* m_chevron;
    MissionTags* m_tags;
    QToolButton* m_chatButton;
    QToolButton* m_actions;
    RunControl* m_run;
    QAbstractButton* m_statusButton;
    QLabel* m_dot;
    ClampedLabel* m_status;
    QLabel* m_worth;
    FuelBar* m_fuel;
    QLabel* m_brief;
    QLabel* m_until;
    QScrollArea* m_rosterScroll;
    QScrollArea* m_scroll;
    MissionRunList* m_runs;
    QSplitter* m_split;
    QWidget* m_chat = nullptr;
    QWidget* m_banner;
    QPointer<Popover> m_quickPop;
    QPointer<MissionQuickEdit> m_quick;
    QPointer<Popover> m_infoPop;
};
