#pragma once
#include "agents/StoreViews.h"
#include "claudeapp/DockTiles.h"

#include <QAbstractButton>
#include <QHash>
#include <QMap>
#include <QList>
#include <QWidget>
#include <functional>

class AgentButton;
class AgentStore;
class DockIcon;
class DragHandle;
class Highlighter;
class LensRow;
class Overlay;
class Permissions;
class ScreenshotButton;
class SessionButton;
class SquareTile;
class UnreadList;
class WideTile;
class QLabel;
class QMenu;
class QScrollArea;
class TeamChatList;
class TeamChatTile;
class Voice;
class VoiceAgent;
class VoiceTile;

// What the dock's view is wired to beyond its models; empty fields take the shared ones.
struct OverlayViewWiring {
    Highlighter* highlighter = nullptr;
    Permissions* permissions = nullptr;
    // Team chat's list, followed for its badge in the editions whose tab shows it;
    // none: the view makes its own over its store when first needed.
    TeamChatList* teamChat = nullptr;
};

// What the dock panel shows: collapsed, the tab (the program's icon with its
// unread badge, a click expands, a drag moves); expanded, a scrolling column of
// the header row, the unread list, the screenshot tile, the session row, the
// lens row, the section title, the Guide tile, the tool tiles, the voice tile,
// the agent grid with the team chat tile and the Board tile, each row present
// while its feature (and edition) allows it.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 176;

    using Wiring = OverlayViewWiring;

    OverlayView(Overlay& overlay, AgentStore& store, VoiceAgent& voiceAgent, Voice& voice, Wiring wiring = {},
                QWidget* parent = nullptr);

    // For the panel and tests.
    QWidget* tab() const;
    DockIcon* tabIcon() const { return m_icon; }
    QString tabHelp() const;
    QWidget* grid() const { return m_grid; }
    QAbstractButton* headerButton(const QString& name) const;  // "commands", "usage", "history", "pin", "settings"
    QLabel* sectionTitle() const { return m_section; }
    QLabel* title() const { return m_title; }
    VoiceTile* voiceTile() const { return m_voice; }
    // The agent tiles made so far, in the store's order: those in view and above,
    // the rest made as they scroll into view.
    QList<AgentButton*> agentTiles() const { return m_agentTiles; }
    // The agents' tiles the grid holds, made or not.
    qsizetype agentTileCount() const;
    TeamChatTile* teamChatTile() const { return m_teamChat; }
    // The rows shown now, top to bottom.
    QList<DockTiles::Row> shownRows() const;
    QWidget* row(DockTiles::Row which) const { return m_rows.value(which); }
    UnreadList* unreadList() const { return m_unread; }
    ScreenshotButton* screenshotButton() const { return m_shot; }
    QList<SessionButton*> sessionButtons() const { return m_sessions; }
    // The Window button's menu as it would open now; the caller owns it.
    QMenu* windowMenu(QWidget* parent) const;
    LensRow* lensRow() const { return m_lensRow; }
    WideTile* guideTile() const { return m_guide; }
    WideTile* boardTile() const { return m_board; }
    QList<SquareTile*> toolTiles() const { return m_tools; }
    int scrollHeight() const;

    void refresh();
    // Follows now the store's changes it would follow in the next turn.
    void catchUp();
    // How often its agents' tiles were rebuilt; for tests.
    int agentRebuilds() const { return m_agentRebuilds; }
    // The team chat badge the tab shows now (0 in editions whose tab counts runs).
    int teamChatBadge();

Q_SIGNALS:
    // The content's ideal size may have changed.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeSessions();
    QWidget* makeTools();
    // The store's agents or runs changed: one rebuild for all the changes of a turn.
    void agentsMayHaveChanged();
    void rebuildAgents();
    // Makes the tiles that come into the scroll area's view.
    void makeTilesInView();
    AgentButton* tileAt(qsizetype index, const Agent& agent);
    static QPoint tilePlace(qsizetype index);
    int headerWidth() const;  // the whole name and every header button shown
    void measure();
    void sizeMayHaveChanged();  // lays the column out again, then announceSize()
    void announceSize();        // emits resized() when the hint moved

    Overlay& m_overlay;
    AgentStore& m_store;
    VoiceAgent& m_voiceAgent;
    Wiring m_wiring;
    QMap<DockTiles::Row, QWidget*> m_rows;
    UnreadList* m_unread = nullptr;
    ScreenshotButton* m_shot = nullptr;
    QList<SessionButton*> m_sessions;
    LensRow* m_lensRow = nullptr;
    WideTile* m_guide = nullptr;
    QWidget* m_toolRow = nullptr;
    QList<SquareTile*> m_tools;
    WideTile* m_board = nullptr;
    DragHandle* m_tab = nullptr;
    DockIcon* m_icon = nullptr;
    QWidget* m_grid = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHash<QString, QAbstractButton*> m_buttons;
    QLabel* m_section = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_collapse = nullptr;
    VoiceTile* m_voice = nullptr;
    QWidget* m_agentsBox = nullptr;
    QList<AgentButton*> m_agentTiles;
    // Tiles of agents that moved past those made, kept for when they come into view.
    QHash<QString, AgentButton*> m_spareTiles;
    QHash<QString, int> m_unreadOf;
    TeamChatTile* m_teamChat = nullptr;
    // Read once per change of the store, not at each refresh: the unread runs ask a
    // file of each.
    QList<StoreViews::Unread> m_unreadRuns;
    bool m_anyWorking = false;  // over every run: taken once a store change, not at each refresh
    bool m_rebuildQueued = false;
    int m_agentRebuilds = 0;
    bool m_followsTeamChat = false;
    QSize m_lastHint;
};
