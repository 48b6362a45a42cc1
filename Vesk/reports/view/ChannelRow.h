#pragma once
#include "reports/ChannelList.h"
#include "reports/view/ListItem.h"

class ClampedText;
class QLabel;

// One conversation of a channel: the first question (semibold while an answer
// waits unseen), the latest answer as running text, and when. A click anywhere
// on it shows the conversation.
class ChannelRow : public ListItem {
    Q_OBJECT
public:
    ChannelRow(AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    // Changes only what differs from the row shown.
    void setRow(const Conversation& chat, const ChannelList::Row& row);
    const ChannelList::Row& row() const { return m_row; }
    // The question as drawn: the semibold one while waiting.
    ClampedText* question() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void recolour();

    ChannelList::Row m_row;
    ClampedText* m_question;
    ClampedText* m_waiting;
    ClampedText* m_answer;
    QLabel* m_when;
};
