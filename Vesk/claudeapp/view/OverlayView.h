#pragma once
#include <QAbstractButton>
#include <QList>
#include <QWidget>

class AgentButton;
class AgentStore;
class DockIcon;
class DragHandle;
class Overlay;
class QGridLayout;
class QLabel;
class QScrollArea;
class TeamChatTile;
class Voice;
class VoiceAgent;
class VoiceTile;

// What the dock panel shows: collapsed, the tab (the program's icon with its
// unread badge, a click expands, a drag moves); expanded, a scrolling column of
// the header row, the section title, the voice tile and the agent grid with the
// team chat tile, each row present while its feature is on.
class OverlayView : public QWidget {
    Q_OBJECT
public:
    static constexpr int columnWidth = 176;

    OverlayView(Overlay& overlay, AgentStore& store, VoiceAgent& voiceAgent, Voice& voice, QWidget* parent = nullptr);

    // For the panel and tests.
    QWidget* tab() const;
    DockIcon* tabIcon() const { return m_icon; }
    QString tabHelp() const;
    QWidget* grid() const { return m_grid; }
    QAbstractButton* headerButton(const QString& name) const;  // "commands", "usage", "history", "pin", "settings"
    QLabel* sectionTitle() const { return m_section; }
    VoiceTile* voiceTile() const { return m_voice; }
    QList<AgentButton*> agentTiles() const { return m_agentTiles; }
    TeamChatTile* teamChatTile() const { return m_teamChat; }
    int scrollHeight() const;

    void refresh();

Q_SIGNALS:
    // The content's ideal size may have changed.
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QWidget* makeHeader();
    void rebuildAgents();
    void measure();
    void sizeMayHaveChanged();

    Overlay& m_overlay;
    AgentStore& m_store;
    VoiceAgent& m_voiceAgent;
    DragHandle* m_tab = nullptr;
    DockIcon* m_icon = nullptr;
    QWidget* m_grid = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    QHash<QString, QAbstractButton*> m_buttons;
    QLabel* m_section = nullptr;
    VoiceTile* m_voice = nullptr;
    QWidget* m_agentsBox = nullptr;
    QGridLayout* m_agentGrid = nullptr;
    QList<AgentButton*> m_agentTiles;
    TeamChatTile* m_teamChat = nullptr;
    QSize m_lastHint;
};
