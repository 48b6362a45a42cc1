#pragma once
#include "teamchat/ChatID.h"

#include <QWidget>

class QLabel;
class RightClickMenu;
class TeamChatState;

// A message waiting for a busy chat: a faded accent bubble with a small clock
// and "Sends when … is done" under it. Its menu takes it back into the
// composer ("Edit") or drops it ("Don't Send").
class QueuedBubble : public QWidget {
    Q_OBJECT
public:
    QueuedBubble(const QString& text, const QString& who, int index, const ChatID& chat, TeamChatState& state,
                 QWidget* parent = nullptr);

    QWidget* bubble() const { return m_bubble; }
    QLabel* textLabel() const { return m_text; }
    QLabel* caption() const { return m_caption; }
    RightClickMenu* menu() const { return m_menu; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TeamChatState& m_state;
    QWidget* m_column;
    QWidget* m_bubble;
    QLabel* m_text;
    QLabel* m_caption;
    RightClickMenu* m_menu;
};
