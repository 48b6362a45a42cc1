#pragma once
#include "teamchat/ChatID.h"
#include "teamchat/TeamLine.h"

#include <QWidget>

class AgentStore;
class MineBubble;
class QLabel;
class TeamChatState;
class TheirsBubble;

// One line of a thread as its view: a day separator, a divider between
// conversations, the user's message or a reply. Made once per line id; the
// bubbles follow the store and the state themselves.
//
// A message or a reply made with `deferred` holds no bubble yet, only its
// place at an estimated height, until build(): the thread builds the rows in
// and near its view, so a long thread opens without laying out every bubble.
class TeamLineView : public QWidget {
    Q_OBJECT
public:
    static constexpr int estimatedHeight = 56;

    TeamLineView(const TeamLine& line, const ChatID& chat, AgentStore& store, TeamChatState& state, bool group,
                 QWidget* parent = nullptr, bool deferred = false);

    bool isBuilt() const { return m_built; }
    // Makes the bubble; nothing when it is made already.
    void build();

    // The day separator's text: the day label, one space, the time.
    static QString dayText(const QDateTime& date);

    const TeamLine& line() const { return m_line; }
    void setGroup(bool group);
    MineBubble* mine() const { return m_mine; }
    TheirsBubble* theirs() const { return m_theirs; }
    QLabel* label() const { return m_label; }

private:
    TeamLine m_line;
    ChatID m_chat;
    AgentStore& m_store;
    TeamChatState& m_state;
    bool m_group = false;
    bool m_built = false;
    MineBubble* m_mine = nullptr;
    TheirsBubble* m_theirs = nullptr;
    QLabel* m_label = nullptr;
};
