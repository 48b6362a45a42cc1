#pragma once
#include "agents/Agent.h"
#include "agents/Conversation.h"

#include <QList>
#include <QScrollArea>
#include <QStringList>

class QVBoxLayout;
class TurnView;

// A conversation's turns, one TurnView each, oldest first. It opens at the end
// and goes back there whenever a turn comes, goes, or changes its status.
class Transcript : public QScrollArea {
    Q_OBJECT
public:
    Transcript(const Conversation& chat, const Agent& agent, QWidget* parent = nullptr);

    // Takes the conversation anew, keeping the views of turns it still holds.
    void setChat(const Conversation& chat);
    QList<TurnView*> turns() const { return m_views; }
    bool atEnd() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void scrollToEnd();

    Conversation m_chat;
    Agent m_agent;
    QStringList m_statuses;
    QList<TurnView*> m_views;
    QVBoxLayout* m_stack = nullptr;
    bool m_shownOnce = false;
    bool m_pinned = false;
};
