#pragma once
#include "app/SettingsPane.h"
#include "settings/SettingsBindings.h"

#include <QHash>
#include <QList>
#include <QWidget>
#include <functional>
#include <optional>

class LabsState;
class QLabel;
class QListWidget;
class QStackedWidget;

// The settings window's content: the sidebar of the panes the edition offers
// beside the form of the selected pane (the general pane when none is), under
// the pane's title. Each pane's form is built the first time it shows and then
// kept, updated in place when the settings it shows change.
class SettingsView : public QWidget {
    Q_OBJECT
public:
    // `effects`: what the window's writes set off; `uvFound`: whether the speech runner is there.
    explicit SettingsView(SettingsBindings::Effects effects = SettingsBindings::live(),
                          std::function<bool()> uvFound = {}, QWidget* parent = nullptr);
    ~SettingsView() override;

    // Asks before the assistant's Telegram bot is disconnected; only "Disconnect" disconnects it.
    static void confirmDisconnect();

    static constexpr int sidebarMin = 215;
    static constexpr int sidebarIdeal = 225;
    static constexpr int sidebarMax = 280;

    // For tests and the render mode.
    QListWidget* sidebar() const { return m_sidebar; }
    QList<SettingsPane> sidebarPanes() const { return m_listed; }
    QString title() const;
    SettingsPane shownPane() const;
    // The shown pane's form; built on first use.
    QWidget* paneWidget(SettingsPane pane);
    LabsState& labs() const { return *m_labs; }
    SettingsBindings& bindings() { return m_bindings; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void followNav();
    void fillSidebar(bool force);
    void refresh();
    QWidget* build(SettingsPane pane);

    LabsState* m_labs;
    SettingsBindings m_bindings;
    std::function<bool()> m_uvFound;
    QListWidget* m_sidebar;
    QLabel* m_title;
    QStackedWidget* m_stack;
    QList<SettingsPane> m_listed;
    QHash<int, QWidget*> m_scrolls;  // pane → its scroll area in the stack
    QHash<int, QWidget*> m_forms;    // pane → its form
};
