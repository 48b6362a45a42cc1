#pragma once
#include "teamchat/ChatID.h"

#include <QString>
#include <QWidget>
#include <optional>

class AgentCardView;
class AgentStore;
class People;
class ProfileTabBlock;
class QAbstractButton;
class QScrollArea;
class TeamChatState;

// The profile beside a chat's thread: a header with the round Close (or Back)
// button and, in the assistant's chat, "Edit"; below it either the chat's
// profile (avatar, name, status, tiles, info card, tabs) or one contact's card.
// It keeps nothing of its own: what it shows is made again from the store, the
// roster and the window's state when they change (once per turn of the event
// loop), and only while the profile is the pane shown.
class ProfilePane : public QWidget {
    Q_OBJECT
public:
    ProfilePane(AgentStore& store, TeamChatState& state, People& people, QWidget* parent = nullptr);

    // The contact whose card shows for the chat: the state's card, else the one
    // member of a one-to-one chat, when it resolves.
    static std::optional<QString> cardContact(const ChatID& chat, const TeamChatState& state, const AgentStore& store);

    // The header button's action, also Esc: back from a card, else close.
    void escape();
    // Makes the content again now.
    void refresh();

    QAbstractButton* headerButton() const { return m_header; }
    QAbstractButton* editButton() const { return m_edit; }
    // The card shown, or the profile's tab block; null for the other face.
    AgentCardView* cardView() const { return m_card; }
    ProfileTabBlock* tabBlock() const { return m_tabs; }
    QWidget* content() const { return m_content; }

private:
    struct Key {
        std::optional<ChatID> chat;
        std::optional<QString> card;
        QString tab;
        int react = 0;
        bool operator==(const Key&) const = default;
    };
    Key key() const;
    bool shown() const;
    void storeChanged();
    void stateChanged();
    void schedule();
    QWidget* profile(const ChatID& chat);

    AgentStore& m_store;
    TeamChatState& m_state;
    People& m_people;
    QAbstractButton* m_header = nullptr;
    QAbstractButton* m_edit = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_content = nullptr;
    AgentCardView* m_card = nullptr;
    ProfileTabBlock* m_tabs = nullptr;
    std::optional<Key> m_built;  // what the content was made for; none: make it again
    bool m_posted = false;
};
