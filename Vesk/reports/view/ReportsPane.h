#pragma once
#include "reports/ReportsList.h"
#include "ui/KeyedRows.h"
#include "reports/view/ListPane.h"

class QPushButton;
class ReportCard;

// The meeting room or Briefs: one card per conversation, newest first, with
// "Call a meeting" in the meeting room's header. Every run of the place is
// marked seen each time the pane is shown.
class ReportsPane : public ListPane {
    Q_OBJECT
public:
    ReportsPane(ReportsList::Place place, AgentStore& store, HubPaneState& state, QWidget* parent = nullptr);

    ReportCard* card(const QString& id) const { return m_cards.row(id); }
    // The cards in the order shown.
    QList<ReportCard*> cards() const { return m_order; }
    // "Call a meeting"; none in Briefs.
    QPushButton* callButton() const { return m_call; }

protected:
    QList<Conversation> source() const override;
    void place(const QList<Conversation>& shown, const QDateTime& now) override;
    void showEvent(QShowEvent* event) override;

private:
    ReportsList::Place m_place;
    QPushButton* m_call = nullptr;
    KeyedRows<ReportCard> m_cards;
    QList<ReportCard*> m_order;
};
