#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"
#include "reports/ChatPage.h"

#include <QWidget>
#include <optional>

class AgentStore;
class Composer;
class HubPaneState;
class IconTile;
class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QVBoxLayout;
class SymbolMark;
class Transcript;
class Voice;

// The hub's reading pane for one conversation with the assistant, or a new
// chat: the meeting header (meetings), the back row to the channel's chats
// (ordinary chats), the transcript or the empty-state page, and the composer
// bound to the hub's message. Made anew by the hub for another conversation;
// it follows the store and the hub state in place.
class ChatPane : public QWidget {
    Q_OBJECT
public:
    // `chatId`: the assistant's conversation to show; empty for a new chat.
    ChatPane(const QString& chatId, AgentStore& store, HubPaneState& state, Voice& voice, QWidget* parent = nullptr);
    ChatPane(const QString& chatId, AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    const ChatPage& page() const { return m_page; }
    const std::optional<Conversation>& chat() const { return m_chat; }

    // --- parts, for tests ---
    QWidget* meetingHeader() const { return m_header; }
    QWidget* capsuleRow() const { return m_capsuleRow; }
    QLabel* aboutLabel() const { return m_about; }
    QAbstractButton* backRow() const { return m_back; }
    Transcript* transcript() const { return m_transcript; }
    QWidget* emptyPage() const { return m_empty; }
    Composer* composer() const { return m_composer; }

private:
    void refresh();
    void showHeader();
    void showBody();

    QString m_chatId;
    AgentStore& m_store;
    HubPaneState& m_state;
    std::optional<Agent> m_agent;
    std::optional<Conversation> m_chat;
    ChatPage m_page;
    bool m_drawn = false;

    QWidget* m_header;
    QWidget* m_capsuleRow;
    QHBoxLayout* m_capsules;
    QStringList m_shownCapsules;
    QWidget* m_headerRow;
    QLabel* m_about;
    QAbstractButton* m_back;
    IconTile* m_backTile;
    QLabel* m_backTitle;
    QVBoxLayout* m_body;
    Transcript* m_transcript = nullptr;
    QWidget* m_empty = nullptr;
    SymbolMark* m_emptySymbol = nullptr;
    QLabel* m_emptySummary = nullptr;
    Composer* m_composer;
};
