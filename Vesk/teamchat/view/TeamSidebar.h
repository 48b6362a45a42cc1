#pragma once
#include "app/Flavor.h"

#include <QList>
#include <QString>
#include <QWidget>

class AgentStore;
class ChatListView;
class QLineEdit;
class QMenu;
class QToolButton;
class TeamChatList;
class TeamChatState;

// The team chat window's left column: the "Chats" title bar with the compose
// button, the search field, and the chat list filling the rest.
class TeamSidebar : public QWidget {
    Q_OBJECT
public:
    struct ComposeItem {
        QString title;
        QString symbol;
        bool operator==(const ComposeItem&) const = default;
    };
    // The compose menu of an edition: missions and agents only where the
    // edition's fixed features include missions.
    static QList<ComposeItem> composeItems(Flavor flavor);

    TeamSidebar(AgentStore& store, TeamChatState& state, TeamChatList& list, QWidget* parent = nullptr);

    ChatListView* list() const { return m_list; }
    QLineEdit* searchField() const { return m_search; }
    QToolButton* clearButton() const { return m_clear; }
    QToolButton* composeButton() const { return m_compose; }
    // The compose menu, built anew; the caller owns it.
    QMenu* composeMenu(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow();

    AgentStore& m_store;
    TeamChatState& m_state;
    QToolButton* m_compose;
    QLineEdit* m_search;
    QToolButton* m_clear;
    ChatListView* m_list;
};
