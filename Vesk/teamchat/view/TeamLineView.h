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
class TeamLineView : public QWidget {
    Q_OBJECT
public:
    TeamLineView(const TeamLine& line, const ChatID& chat, AgentStore& store, TeamChatState& state, bool group,
                 QWidget* parent = nullptr);

    // The day separator's text: the day label, one space, the time.
    static QString dayText(const QDateTime& date);

    const TeamLine& line() const { return m_line; }
    void setGroup(bool group);
    // Its bubble fitted to the width it is to be laid out at.
    void fit(int width);
    MineBubble* mine() const { return m_mine; }
    TheirsBubble* theirs() const { return m_theirs; }
    QLabel* label() const { return m_label; }

private:
    TeamLine m_line;
    MineBubble* m_mine = nullptr;
    TheirsBubble* m_theirs = nullptr;
    QLabel* m_label = nullptr;
};
