#pragma once
#include "reports/ReportsList.h"
#include "reports/view/ListItem.h"

class LinkButton;
class MarkdownView;
class QLabel;

// One conversation of the briefs or the meeting room as a card: when, how many
// messages, the agenda and who was in the room, and the result as Markdown (or
// "Writing…" while it is being written). "Open" shows the conversation.
class ReportCard : public ListItem {
    Q_OBJECT
public:
    ReportCard(AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    // Changes only what differs from the card shown.
    void setCard(const Conversation& chat, const ReportsList::Card& card);
    const ReportsList::Card& card() const { return m_card; }
    LinkButton* openButton() const { return m_open; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ReportsList::Card m_card;
    QLabel* m_when;
    QLabel* m_messages;
    LinkButton* m_open;
    QLabel* m_about;
    QLabel* m_room;
    QWidget* m_writing;
    MarkdownView* m_result;
};
